#include "CCompletionPage.h"

#include "CChooseItemsPage.h"
#include "CTavroSheet.h"

CCompletionPage::CCompletionPage()
    : CPropertyPage(IDD)
{
}

void CCompletionPage::DoDataExchange()
{
    DDX_Control(IDC_TITLE, m_title);
}

bool CCompletionPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_title.SetFont(static_cast<CTavroSheet*>(GetSheet())->m_fontWelcomeTitle);
    return true;
}

bool CCompletionPage::OnSetActive()
{
    GetSheet()->SetWizardButtons(CPropertySheet::PSWIZB_BACK | CPropertySheet::PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

int CCompletionPage::OnWizardBack()
{
    return CChooseItemsPage::IDD;
}

QBrush CCompletionPage::OnCtlColor(int, const QBrush&)
{
    return static_cast<CTavroSheet*>(GetSheet())->m_brushWindow;
}
