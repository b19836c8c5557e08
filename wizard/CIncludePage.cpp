#include "CIncludePage.h"

#include "engine/core/COptionRules.h"

CIncludePage::CIncludePage()
    : CInteriorPage(IDD)
{
    KeepField(IDC_EMAIL, QStringLiteral("include/email"), Keep::Session);
    KeepField(IDC_PERIOD, QStringLiteral("include/period"), Keep::Lasting);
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
    const QString email = GetEmail();
    if (email.isEmpty() || !COptionRules::IsIncludeAddress(email.toStdString())) {
        // The rule tavro-cli applies to --include, with its message.
        Refuse(IDC_EMAIL, QString::fromUtf8(email.isEmpty() ? COptionRules::kEnterEmail : COptionRules::kBadIncludeAddress),
               QStringLiteral("Invalid email"));
        return -1;
    }
    int period = 0;
    if (!ReadNumber(IDC_PERIOD, period)) {
        Refuse(IDC_PERIOD, QString::fromUtf8(COptionRules::kBadPeriod), QStringLiteral("Invalid period"));
        return -1;
    }
    return 0;
}
