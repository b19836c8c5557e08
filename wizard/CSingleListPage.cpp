#include "CSingleListPage.h"

#include "framework/CUserDialogs.h"

CSingleListPage::CSingleListPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_BROWSE, [this] { OnBrowse(); });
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
        MessageBox(QStringLiteral("Please enter filename"), QStringLiteral("You forgot to enter filename"),
                   CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION);
        GotoDlgCtrl(IDC_INPUT_FILE);
        return -1;
    }
    return 0;
}
