#include "CCompletionPage.h"

#include "CChooseItemsPage.h"
#include "CDomainChart.h"
#include "CPanelPicture.h"
#include "CTavroSheet.h"
#include "engine/core/CResultsText.h"
#include "framework/CUserDialogs.h"

#include <QFile>
#include <QUrl>

CCompletionPage::CCompletionPage()
    : CPropertyPage(IDD)
{
    MapSetFocus(IDC_RESULTS, [this] { OnResultsFocus(); });
    MapClick(IDC_OPEN_FOLDER, [this] { OnOpenFolder(); });
}

void CCompletionPage::DoDataExchange()
{
    DDX_Control(IDC_TITLE, m_title);
}

bool CCompletionPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_title.SetFont(static_cast<CTavroSheet*>(GetSheet())->WelcomeTitleFont());
    m_bmpPanel = CPanelPicture::Compose(GetDlgItemRect(IDC_PANEL).size(), GetPixelRatio());
    SetDlgItemImage(IDC_PANEL, m_bmpPanel);
    m_resultsRect = QRect(); // a new window: taken again from it
    return true;
}

QString CCompletionPage::BuildResultsText() const
{
    std::string text = m_outcome.results;
    if (m_outcome.end == CRunOutcome::End::Cancelled) {
        if (m_outcome.partsWritten.empty())
            return QStringLiteral("Processing was cancelled. No file was changed.\r\n");
        text = "Processing was cancelled. The split had written " + std::to_string(m_outcome.partsWritten.size())
             + " part(s):\n";
        for (const std::string& part : m_outcome.partsWritten)
            text += part + "\n";
        text += "No other file was changed.\n";
    }
    if (m_outcome.end == CRunOutcome::End::Done)
        text += "Processing has taken " + CResultsText::DurationPhrase(m_outcome.elapsedMs) + "\n";
    return CTavroSheet::WizardText(text);
}

bool CCompletionPage::OnSetActive()
{
    GetSheet()->SetWizardButtons(CPropertySheet::PSWIZB_BACK | CPropertySheet::PSWIZB_FINISH);
    SetDlgItemText(IDC_RESULTS, BuildResultsText());
    ShowChart();
    EnableDlgItem(IDC_OPEN_FOLDER, !m_outcome.folder.empty());
    return CPropertyPage::OnSetActive();
}

void CCompletionPage::OnOpenFolder()
{
    const QString folder = QFile::decodeName(QByteArray::fromStdString(m_outcome.folder));
    CUserDialogs& dialogs = CUserDialogs::Current();
    if (dialogs.OpenUrl(QUrl::fromLocalFile(folder).toString()))
        return;
    dialogs.MessageBeep(CUserDialogs::MB_ICONEXCLAMATION);
    MessageBox(QStringLiteral("Can't open folder:\n\n") + folder
                   + QStringLiteral("\n\nThe desktop has no program that shows folders."),
               QStringLiteral("Veltra Tavro"), CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION);
}

QWidget* CCompletionPage::CreateCustomControl(const CDialogTemplate::Item& item, QWidget* parent)
{
    if (item.id == IDC_DOMAIN_CHART) {
        // Reached by Tab, so that a screen reader reads its rows.
        auto* chart = new CDomainChart(parent);
        chart->setFocusPolicy(item.HasStyle("tabstop") ? Qt::StrongFocus : Qt::NoFocus);
        return chart;
    }
    return CPropertyPage::CreateCustomControl(item, parent);
}

void CCompletionPage::ShowChart()
{
    auto* chart = dynamic_cast<CDomainChart*>(GetDlgItem(IDC_DOMAIN_CHART));
    QWidget* results = GetDlgItem(IDC_RESULTS);
    if (!chart || !results)
        return;
    if (m_resultsRect.isNull())
        m_resultsRect = results->geometry();
    const bool shown = m_outcome.list.has_value();
    if (shown)
        chart->SetReport(*m_outcome.list);
    chart->setVisible(shown);
    GetDlgItem(IDC_CHART_LABEL)->setVisible(shown);
    QRect box = m_resultsRect;
    if (!shown)
        box.setRight(chart->geometry().right());
    results->setGeometry(box);
}

int CCompletionPage::OnWizardBack()
{
    return CChooseItemsPage::IDD;
}

void CCompletionPage::OnResultsFocus()
{
    // A focus that arrives by Tab would otherwise show the end of a long text, all selected.
    SetEditSelection(IDC_RESULTS, 0, 0);
}

QBrush CCompletionPage::OnCtlColor(int controlId, const QBrush& defaultBrush)
{
    switch (controlId) {
    case IDC_RESULTS:
    case IDC_DOMAIN_CHART:
    case IDC_CHART_LABEL:
    case IDC_TITLE:
    case IDC_RIGHT_AREA:
    case IDC_FINISH_HINT:
    case IDC_RESULTS_LABEL:
    case IDC_BACK_HINT:
        return static_cast<CTavroSheet*>(GetSheet())->WindowBrush();
    default:
        return defaultBrush;
    }
}
