#include "CSplitPage.h"

#include "framework/CUserDialogs.h"
#include "engine/core/COptionRules.h"

CSplitPage::CSplitPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_BY_COUNT, [this] { OnSplitMode(); });
    MapClick(IDC_BY_SIZE, [this] { OnSplitMode(); });
}

bool CSplitPage::OnInitDialog()
{
    CInteriorPage::OnInitDialog();
    CheckDlgButton(IDC_BY_COUNT, 1);
    EnableDlgItem(IDC_KILOBYTES, false);
    return true;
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
    const unsigned type = CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION;
    if (IsSplitByCount()) {
        MessageBox(QString::fromUtf8(COptionRules::kBadPartEmails), QStringLiteral("Invalid number of emails"), type);
        GotoDlgCtrl(IDC_COUNT);
    } else {
        MessageBox(QString::fromUtf8(COptionRules::kBadPartBytes), QStringLiteral("Invalid number of bytes"), type);
        GotoDlgCtrl(IDC_KILOBYTES);
    }
    return -1;
}
