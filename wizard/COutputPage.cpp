#include "COutputPage.h"

#include "framework/CUserDialogs.h"

COutputPage::COutputPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_REPLACE_INPUT, [this] { OnReplaceInput(); });
    MapClick(IDC_BROWSE, [this] { OnBrowse(); });
}

void COutputPage::OnBrowse()
{
    BrowseForField(IDC_OUTPUT_FILE, Browse::Save);
}

void COutputPage::OnReplaceInput()
{
    const bool replace = IsDlgButtonChecked(IDC_REPLACE_INPUT) != 0;
    EnableDlgItem(IDC_OUTPUT_FILE, !replace);
    EnableDlgItem(IDC_BROWSE, !replace);
}

bool COutputPage::IsReplaceInput() const
{
    return IsDlgButtonChecked(IDC_REPLACE_INPUT) == 1;
}

QString COutputPage::GetOutputFileName() const
{
    return GetTrimmedText(IDC_OUTPUT_FILE);
}

int COutputPage::OnWizardNext()
{
    if (!IsReplaceInput() && GetOutputFileName().isEmpty()) {
        MessageBox(QStringLiteral("Please enter filename"), QStringLiteral("You forgot to enter filename"),
                   CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION);
        GotoDlgCtrl(IDC_OUTPUT_FILE);
        return -1;
    }
    return 0;
}
