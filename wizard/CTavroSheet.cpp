#include "CTavroSheet.h"

#include "CChooseItemsPage.h"
#include "CCleanPage.h"
#include "CCompletionPage.h"
#include "CExtractPage.h"
#include "CFilterPage.h"
#include "CIncludePage.h"
#include "CMergePage.h"
#include "COutputPage.h"
#include "CProcessingPage.h"
#include "CRearrangePage.h"
#include "CSingleListPage.h"
#include "CSplitPage.h"
#include "CSummaryPage.h"
#include "CWelcomePage.h"
#include "CPicture.h"
#include "framework/CUserDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QPalette>

namespace {
// A bold font of the dialog font's family, scaled from the dialog font's character height: the
// titles were drawn 10 and 12 pixels high beside a dialog font of 11.
QFont MakeTitleFont(const QFont& dialogFont, int elevenths)
{
    QFont font = dialogFont;
    if (dialogFont.pointSizeF() > 0)
        font.setPointSizeF(dialogFont.pointSizeF() * elevenths / 11.0);
    else
        font.setPixelSize(qMax(1, dialogFont.pixelSize() * elevenths / 11));
    font.setBold(true);
    return font;
}

std::string FileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}
} // namespace

namespace {
std::unique_ptr<QSettings> OpenSettings(const QString& file)
{
    if (file.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Veltra"), QStringLiteral("Tavro"));
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}
} // namespace

CTavroSheet::CTavroSheet(const QString& settingsFile)
    : CPropertySheet(QStringLiteral("Veltra Tavro"), 0)
    , m_choices(OpenSettings(settingsFile))
{
    m_brushWindow = QApplication::palette().brush(QPalette::Active, QPalette::Base);
    m_fontTitle = MakeTitleFont(GetDialogFont(), 10);
    m_fontWelcomeTitle = MakeTitleFont(GetDialogFont(), 12);

    m_pWelcomePage = new CWelcomePage;
    AddPage(m_pWelcomePage);
    m_pChooseItemsPage = new CChooseItemsPage;
    AddPage(m_pChooseItemsPage);
    m_pSingleListPage = new CSingleListPage;
    m_pMergePage = new CMergePage;
    m_pCleanPage = new CCleanPage;
    m_pFilterPage = new CFilterPage;
    m_pRearrangePage = new CRearrangePage;
    m_pIncludePage = new CIncludePage;
    m_pExtractPage = new CExtractPage;
    m_pSplitPage = new CSplitPage;
    m_pOutputPage = new COutputPage;
    m_pSummaryPage = new CSummaryPage;
    m_pProcessingPage = new CProcessingPage;
    m_pCompletionPage = new CCompletionPage;
}

CTavroSheet::~CTavroSheet()
{
    RemoveAllPages();
    delete m_pCompletionPage;
    delete m_pProcessingPage;
    delete m_pSummaryPage;
    delete m_pOutputPage;
    delete m_pSplitPage;
    delete m_pExtractPage;
    delete m_pIncludePage;
    delete m_pRearrangePage;
    delete m_pFilterPage;
    delete m_pCleanPage;
    delete m_pMergePage;
    delete m_pSingleListPage;
    delete m_pChooseItemsPage;
    delete m_pWelcomePage;
}

void CTavroSheet::AddActionPages()
{
    if (IsSingleListMode()) {
        AddPage(m_pSingleListPage);
        AddPage(m_pOutputPage);
        if (IsCleanChecked())
            AddPage(m_pCleanPage);
        if (IsFilterChecked())
            AddPage(m_pFilterPage);
        if (IsRearrangeChecked())
            AddPage(m_pRearrangePage);
        if (IsIncludeChecked())
            AddPage(m_pIncludePage);
        if (IsExtractChecked())
            AddPage(m_pExtractPage);
        if (IsSplitChecked())
            AddPage(m_pSplitPage);
    } else {
        AddPage(m_pMergePage);
    }
    AddPage(m_pSummaryPage);
    AddPage(m_pProcessingPage);
    AddPage(m_pCompletionPage);
}

CPropertyPage* CTavroSheet::FindPage(int templateId) const
{
    for (CPropertyPage* page :
         std::initializer_list<CPropertyPage*>{m_pWelcomePage, m_pChooseItemsPage, m_pSingleListPage, m_pMergePage,
                                               m_pCleanPage, m_pFilterPage, m_pRearrangePage, m_pIncludePage, m_pExtractPage,
                                               m_pSplitPage, m_pOutputPage, m_pSummaryPage, m_pProcessingPage,
                                               m_pCompletionPage})
        if (page->GetTemplateId() == templateId)
            return page;
    return nullptr;
}

CJobOptions CTavroSheet::MakeOptions() const
{
    CJobOptions options;
    options.tuning = m_tuning;
    // The completion page always charts the list's largest domains.
    options.report = true;
    if (!IsSingleListMode()) {
        options.merge = true;
        options.outputFile = FileName(m_pMergePage->GetOutputFileName());
        QStringList files;
        m_pMergePage->GetFilesToMerge(files);
        for (const QString& file : files)
            options.mergeFiles.push_back(FileName(file));
        return options;
    }

    options.inputFile = FileName(m_pSingleListPage->GetInputFileName());
    options.replaceInput = m_pOutputPage->IsReplaceInput();
    if (!options.replaceInput)
        options.outputFile = FileName(m_pOutputPage->GetOutputFileName());
    options.clean = IsCleanChecked();
    options.lowerCaseUsers = options.clean && m_pCleanPage->IsLowerCaseUsers();
    if (IsFilterChecked()) {
        options.filterFile = FileName(m_pFilterPage->GetFilterFileName());
        options.filterMatch = m_pFilterPage->GetMatch();
        options.keepMatching = m_pFilterPage->IsKeepMatching();
    }
    if (const QString removed = m_pOutputPage->GetRemovedFileName(); !removed.isEmpty())
        options.removedFile = FileName(removed);
    if (IsRearrangeChecked())
        options.order = m_pRearrangePage->GetOrder();
    // With a sort it drops neighbours alike; without, later copies, before any shuffle.
    options.removeDuplicates = IsRemoveDuplicatesChecked();
    if (IsIncludeChecked())
        options.include = CJobOptions::Include{m_pIncludePage->GetEmail().toStdString(),
                                               std::uint64_t(m_pIncludePage->GetPeriod())};
    if (IsExtractChecked())
        options.extractCount = std::uint64_t(m_pExtractPage->GetCount());
    if (IsSplitChecked())
        options.split = CJobOptions::Split{m_pSplitPage->IsSplitByCount() ? SplitMode::ByEmails : SplitMode::BySize,
                                           std::uint64_t(m_pSplitPage->GetPartSize())};
    return options;
}

void CTavroSheet::RememberChoices(const CJobOptions& options)
{
    const auto folderOf = [](const std::string& name) {
        return QFileInfo(QFile::decodeName(QByteArray::fromStdString(name))).absolutePath();
    };
    const std::string& list = options.merge ? options.mergeFiles.front() : options.inputFile;
    m_choices.SetFolder(QStringLiteral("open"), folderOf(list));
    m_choices.SetFolder(QStringLiteral("save"), folderOf(options.replaceInput ? options.inputFile : options.outputFile));
    m_choices.Save();
}

QString CTavroSheet::InputFileName() const
{
    return m_pSingleListPage->GetInputFileName();
}

bool CTavroSheet::ConfirmClose()
{
    bool holdsInput = false;
    for (int i = 0; i < GetPageCount(); ++i)
        holdsInput = holdsInput || GetPage(i)->HoldsInput();
    if (!holdsInput)
        return true;
    return CUserDialogs::Current().MessageBox(GetWindow(), QStringLiteral("Close the wizard?"),
                                              QStringLiteral("Veltra Tavro"),
                                              CUserDialogs::MB_YESNO | CUserDialogs::MB_ICONQUESTION
                                                  | CUserDialogs::MB_DEFBUTTON2) == CUserDialogs::IDYES;
}

void CTavroSheet::ShowOutcome(const CRunOutcome& outcome)
{
    m_pCompletionPage->SetOutcome(outcome);
    SetActivePage(m_pCompletionPage);
}

void CTavroSheet::DropCompletionPage()
{
    RemovePage(GetPageIndex(m_pCompletionPage));
}

QString CTavroSheet::WizardText(const std::string& text)
{
    return QString::fromStdString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

const QPixmap& CTavroSheet::HeaderPicture(const QSize& size, qreal pixelRatio)
{
    // The whole picture stretched over the control, drawn at the screen's pixel ratio.
    if (m_bmpHeader.isNull() || m_bmpHeader.deviceIndependentSize() != QSizeF(size)
        || m_bmpHeader.devicePixelRatio() != pixelRatio)
        m_bmpHeader = CPicture::Render(QStringLiteral(":/pictures/header.svg"), size, pixelRatio);
    return m_bmpHeader;
}

bool CTavroSheet::IsChoiceChecked(int id) const
{
    return m_pChooseItemsPage->IsDlgButtonChecked(id) == 1;
}

bool CTavroSheet::IsSingleListMode() const
{
    return IsChoiceChecked(CChooseItemsPage::IDC_SINGLE_LIST);
}

bool CTavroSheet::IsCleanChecked() const
{
    return IsChoiceChecked(CChooseItemsPage::IDC_CLEAN);
}

bool CTavroSheet::IsFilterChecked() const
{
    return IsChoiceChecked(CChooseItemsPage::IDC_FILTER);
}

bool CTavroSheet::IsRemoveDuplicatesChecked() const
{
    return IsChoiceChecked(CChooseItemsPage::IDC_REMOVE_DUPLICATES);
}

bool CTavroSheet::IsRearrangeChecked() const
{
    return IsChoiceChecked(CChooseItemsPage::IDC_REARRANGE);
}

bool CTavroSheet::IsIncludeChecked() const
{
    return IsChoiceChecked(CChooseItemsPage::IDC_INCLUDE);
}

bool CTavroSheet::IsExtractChecked() const
{
    return IsChoiceChecked(CChooseItemsPage::IDC_EXTRACT);
}

bool CTavroSheet::IsSplitChecked() const
{
    return IsChoiceChecked(CChooseItemsPage::IDC_SPLIT);
}

void CTavroSheet::ColourHeader(int controlId, QBrush& brush) const
{
    switch (controlId) {
    case 1025:
    case 1026:
    case 1027:
        brush = m_brushWindow;
        break;
    default:
        break;
    }
}
