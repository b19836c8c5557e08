#include "CProcessingPage.h"

#include "CPropertySheet.h"

CProcessingPage::CProcessingPage()
    : CInteriorPage(IDD)
{
}

bool CProcessingPage::OnSetActive()
{
    GetSheet()->SetWizardButtons(CPropertySheet::PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}
