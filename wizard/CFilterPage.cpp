#include "CFilterPage.h"

CFilterPage::CFilterPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_BROWSE, [this] { OnBrowse(); });
    KeepField(IDC_FILTER_FILE, QStringLiteral("filter/name"), Keep::Session);
}

void CFilterPage::OnBrowse()
{
    BrowseForField(IDC_FILTER_FILE, Browse::Open);
}

int CFilterPage::OnWizardNext()
{
    if (GetFilterFileName().trimmed().isEmpty()) {
        Refuse(IDC_FILTER_FILE, QStringLiteral("Please enter filename"), QStringLiteral("You forgot to enter filename"));
        return -1;
    }
    return CheckList(IDC_FILTER_FILE, GetFilterFileName()) ? 0 : -1;
}

QString CFilterPage::GetFilterFileName() const
{
    return GetDlgItemText(IDC_FILTER_FILE);
}
