#include "CSingleListPage.h"


CSingleListPage::CSingleListPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_BROWSE, [this] { OnBrowse(); });
    KeepField(IDC_INPUT_FILE, QStringLiteral("input/name"), Keep::Session);
}

void CSingleListPage::OnBrowse()
{
    BrowseForField(IDC_INPUT_FILE, Browse::Open);
}

QString CSingleListPage::GetInputFileName() const
{
    return GetTrimmedText(IDC_INPUT_FILE);
}

int CSingleListPage::OnWizardNext()
{
    if (GetInputFileName().isEmpty()) {
        Refuse(IDC_INPUT_FILE, QStringLiteral("Please enter filename"), QStringLiteral("You forgot to enter filename"));
        return -1;
    }
    return CheckList(IDC_INPUT_FILE, GetInputFileName()) ? 0 : -1;
}
