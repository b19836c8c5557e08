#include "CWelcomePage.h"

#include "CPanelPicture.h"
#include "CTavroSheet.h"

const char* const CWelcomePage::kMakerSite = "https://www.veltra.example/";

CWelcomePage::CWelcomePage()
    : CPropertyPage(IDD)
{
}

void CWelcomePage::DoDataExchange()
{
    DDX_Control(IDC_TITLE, m_title);
    DDX_Control(IDC_LINK, m_link);
}

bool CWelcomePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_title.SetFont(static_cast<CTavroSheet*>(GetSheet())->WelcomeTitleFont());
    m_bmpPanel = CPanelPicture::Compose(GetDlgItemRect(IDC_PANEL).size(), GetPixelRatio());
    SetDlgItemImage(IDC_PANEL, m_bmpPanel);
    m_link.SetLinkTarget(QString::fromLatin1(kMakerSite));
    return true;
}

bool CWelcomePage::OnSetActive()
{
    GetSheet()->SetWizardButtons(CPropertySheet::PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

bool CWelcomePage::OnQueryCancel()
{
    // Back on the first page, later pages may still hold what the user typed.
    return static_cast<CTavroSheet*>(GetSheet())->ConfirmClose();
}

QBrush CWelcomePage::OnCtlColor(int controlId, const QBrush& defaultBrush)
{
    switch (controlId) {
    case IDC_TITLE:
    case IDC_RIGHT_AREA:
    case IDC_DESCRIPTION:
    case IDC_LINK_LEAD:
        return static_cast<CTavroSheet*>(GetSheet())->WindowBrush();
    default:
        return defaultBrush;
    }
}
