#include "CWelcomePage.h"

#include "CTavroSheet.h"

CWelcomePage::CWelcomePage()
    : CPropertyPage(IDD)
{
}

void CWelcomePage::DoDataExchange()
{
    DDX_Control(IDC_TITLE, m_title);
}

bool CWelcomePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_title.SetFont(static_cast<CTavroSheet*>(GetSheet())->m_fontWelcomeTitle);
    return true;
}

bool CWelcomePage::OnSetActive()
{
    GetSheet()->SetWizardButtons(CPropertySheet::PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

QBrush CWelcomePage::OnCtlColor(int, const QBrush&)
{
    return static_cast<CTavroSheet*>(GetSheet())->m_brushWindow;
}
