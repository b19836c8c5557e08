#include "CRearrangePage.h"

CRearrangePage::CRearrangePage()
    : CInteriorPage(IDD)
{
    KeepField(IDC_SORT_BY_EMAIL, QStringLiteral("rearrange/email"), Keep::Lasting);
    KeepField(IDC_SORT_BY_DOMAIN, QStringLiteral("rearrange/domain"), Keep::Lasting);
    KeepField(IDC_RANDOMIZE, QStringLiteral("rearrange/random"), Keep::Lasting);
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
