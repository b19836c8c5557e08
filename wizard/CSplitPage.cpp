#include "CSplitPage.h"

#include "engine/core/COptionRules.h"

CSplitPage::CSplitPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_BY_COUNT, [this] { OnSplitMode(); });
    MapClick(IDC_BY_SIZE, [this] { OnSplitMode(); });
    KeepField(IDC_BY_COUNT, QStringLiteral("split/bycount"), Keep::Lasting);
    KeepField(IDC_BY_SIZE, QStringLiteral("split/bysize"), Keep::Lasting);
    KeepField(IDC_COUNT, QStringLiteral("split/count"), Keep::Lasting);
    KeepField(IDC_KILOBYTES, QStringLiteral("split/kilobytes"), Keep::Lasting);
}

bool CSplitPage::OnInitDialog()
{
    CInteriorPage::OnInitDialog();
    OnSplitMode();
    return true;
}

QWidget* CSplitPage::GetFirstField() const
{
    // The number, not the mode: a number typed at once is not lost.
    return GetDlgItem(IsSplitByCount() ? IDC_COUNT : IDC_KILOBYTES);
}

void CSplitPage::OnSplitMode()
{
    const bool byCount = IsDlgButtonChecked(IDC_BY_COUNT) != 0;
    EnableDlgItem(IDC_COUNT, byCount);
    EnableDlgItem(IDC_KILOBYTES, !byCount);
}

bool CSplitPage::IsSplitByCount() const
{
    return IsDlgButtonChecked(IDC_BY_COUNT) == 1;
}

int CSplitPage::GetPartSize() const
{
    int number = 0;
    if (IsSplitByCount())
        return ReadNumber(IDC_COUNT, number) ? number : -1;
    const std::optional<std::uint64_t> kilobytes =
        COptionRules::ReadPartKilobytes(GetDlgItemText(IDC_KILOBYTES).toStdString());
    return kilobytes ? static_cast<int>(*kilobytes * 1024) : -1;
}

int CSplitPage::OnWizardNext()
{
    if (GetPartSize() != -1)
        return 0;
    if (IsSplitByCount())
        Refuse(IDC_COUNT, QString::fromUtf8(COptionRules::kBadPartEmails), QStringLiteral("Invalid number of emails"));
    else
        Refuse(IDC_KILOBYTES, QString::fromUtf8(COptionRules::kBadPartBytes), QStringLiteral("Invalid number of bytes"));
    return -1;
}
