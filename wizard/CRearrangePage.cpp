#include "CRearrangePage.h"

CRearrangePage::CRearrangePage()
    : CInteriorPage(IDD)
{
}

bool CRearrangePage::OnInitDialog()
{
    CInteriorPage::OnInitDialog();
    CheckDlgButton(IDC_SORT_BY_EMAIL, 1);
    return true;
}

bool CRearrangePage::IsSortByEmail() const
{
    return IsDlgButtonChecked(IDC_SORT_BY_EMAIL) == 1;
}

ListOrder CRearrangePage::GetOrder() const
{
    return IsSortByEmail() ? ListOrder::ByEmail : IsSortByDomain() ? ListOrder::ByDomain : ListOrder::Random;
}

bool CRearrangePage::IsSortByDomain() const
{
    return IsDlgButtonChecked(IDC_SORT_BY_DOMAIN) == 1;
}
