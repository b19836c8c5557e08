#include "CIncludePage.h"

#include "framework/CUserDialogs.h"
#include "engine/core/COptionRules.h"

CIncludePage::CIncludePage()
    : CInteriorPage(IDD)
{
}

QString CIncludePage::GetEmail() const
{
    return GetTrimmedText(IDC_EMAIL);
}

int CIncludePage::GetPeriod() const
{
    int period = 0;
    return ReadNumber(IDC_PERIOD, period) ? period : -1;
}

int CIncludePage::OnWizardNext()
{
    const unsigned type = CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION;
    const QString email = GetEmail();
    if (email.isEmpty() || !COptionRules::IsIncludeAddress(email.toStdString())) {
        MessageBox(QString::fromUtf8(email.isEmpty() ? COptionRules::kEnterEmail : COptionRules::kBadIncludeAddress),
                   QStringLiteral("Invalid email"), type);
        GotoDlgCtrl(IDC_EMAIL);
        return -1;
    }
    int period = 0;
    if (!ReadNumber(IDC_PERIOD, period)) {
        MessageBox(QString::fromUtf8(COptionRules::kBadPeriod), QStringLiteral("Invalid period"), type);
        GotoDlgCtrl(IDC_PERIOD);
        return -1;
    }
    return 0;
}
