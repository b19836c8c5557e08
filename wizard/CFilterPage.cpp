#include "CFilterPage.h"

CFilterPage::CFilterPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_BROWSE, [this] { OnBrowse(); });
}

void CFilterPage::OnBrowse()
{
    BrowseForField(IDC_FILTER_FILE, Browse::Open);
}

QString CFilterPage::GetFilterFileName() const
{
    return GetDlgItemText(IDC_FILTER_FILE);
}
