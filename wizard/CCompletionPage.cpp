#include "CCompletionPage.h"

#include "CChooseItemsPage.h"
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
    return CPropertyPage::OnSetActive();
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
