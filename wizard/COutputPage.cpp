#include "COutputPage.h"

#include "CTavroSheet.h"

COutputPage::COutputPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_REPLACE_INPUT, [this] { OnReplaceInput(); });
    MapClick(IDC_BROWSE, [this] { OnBrowse(); });
    // "replace input file" is not kept: each run starts with it off.
    KeepField(IDC_OUTPUT_FILE, QStringLiteral("output/name"), Keep::Session);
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
    if (IsReplaceInput())
        return CheckTarget(IDC_REPLACE_INPUT, GetTavroSheet()->InputFileName()) ? 0 : -1;
    const QString name = GetOutputFileName();
    if (name.isEmpty()) {
        Refuse(IDC_OUTPUT_FILE, QStringLiteral("Please enter filename"), QStringLiteral("You forgot to enter filename"));
        return -1;
    }
    return CheckTarget(IDC_OUTPUT_FILE, name) && ConfirmReplace(IDC_OUTPUT_FILE, name) ? 0 : -1;
}
