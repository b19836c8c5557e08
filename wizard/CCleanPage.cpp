#include "CCleanPage.h"

CCleanPage::CCleanPage()
    : CInteriorPage(IDD)
{
    KeepField(IDC_LOWERCASE_USERS, QStringLiteral("clean/lowercase"), Keep::Lasting);
}

bool CCleanPage::IsLowerCaseUsers() const
{
    return IsDlgButtonChecked(IDC_LOWERCASE_USERS) == 1;
}
