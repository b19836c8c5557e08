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
    if (GetEmail().isEmpty()) {
        Refuse(IDC_EMAIL, QStringLiteral("Please enter email"), QStringLiteral("Invalid email"));
        return -1;
    }
    // The rule tavro-cli applies to --include, with its message.
    if (const std::optional<std::string> wrong = COptionRules::CheckIncludeEmail(GetEmail().toStdString())) {
        Refuse(IDC_EMAIL, QString::fromStdString(*wrong), QStringLiteral("Invalid email"));
        return -1;
    }
    int period = 0;
    if (!ReadNumber(IDC_PERIOD, period)) {
        Refuse(IDC_PERIOD, QStringLiteral("Please enter correct period (number of messages)"),
               QStringLiteral("Invalid period"));
        return -1;
    }
    return 0;
}
