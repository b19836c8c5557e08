#include "CTavroSheet.h"

#include "CChooseItemsPage.h"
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

#include <QApplication>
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
} // namespace

CTavroSheet::CTavroSheet()
    : CPropertySheet(QStringLiteral("Veltra Tavro"), 0)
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

bool CTavroSheet::IsChoiceChecked(int id) const
{
    return m_pChooseItemsPage->IsDlgButtonChecked(id) == 1;
}

bool CTavroSheet::IsSingleListMode() const
{
    return IsChoiceChecked(CChooseItemsPage::IDC_SINGLE_LIST);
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
