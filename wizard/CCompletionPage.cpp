#include "CCompletionPage.h"

#include "CChooseItemsPage.h"
#include "CDomainChart.h"
#include "CPanelPicture.h"
#include "engine/core/CResultsText.h"
#include "CTavroSheet.h"

CCompletionPage::CCompletionPage()
    : CPropertyPage(IDD)
{
    MapSetFocus(IDC_RESULTS, [this] { OnResultsFocus(); });
}

void CCompletionPage::DoDataExchange()
{
    DDX_Control(IDC_TITLE, m_title);
}

bool CCompletionPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_title.SetFont(static_cast<CTavroSheet*>(GetSheet())->m_fontWelcomeTitle);
    m_bmpPanel = CPanelPicture::Compose(GetDlgItemRect(IDC_PANEL).size(), GetPixelRatio());
    SetDlgItemImage(IDC_PANEL, m_bmpPanel);
    m_resultsRect = QRect(); // a new window: taken again from it
    return true;
}

QString CCompletionPage::BuildResultsText() const
{
    const CTavroSheet* sheet = static_cast<const CTavroSheet*>(GetSheet());
    QString text = sheet->m_strResults;
    if (!sheet->m_bError) {
        text += QStringLiteral("Processing has taken ")
              + QString::fromStdString(CResultsText::DurationPhrase(sheet->m_dwElapsed))
              + QStringLiteral("\r\n");
    }
    return text;
}

bool CCompletionPage::OnSetActive()
{
    GetSheet()->SetWizardButtons(CPropertySheet::PSWIZB_BACK | CPropertySheet::PSWIZB_FINISH);
    SetDlgItemText(IDC_RESULTS, BuildResultsText());
    ShowChart();
    return CPropertyPage::OnSetActive();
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
    const CTavroSheet* sheet = static_cast<const CTavroSheet*>(GetSheet());
    const bool shown = sheet->m_listReport.has_value();
    if (shown)
        chart->SetReport(*sheet->m_listReport);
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
        return static_cast<CTavroSheet*>(GetSheet())->m_brushWindow;
    default:
        return defaultBrush;
    }
}
