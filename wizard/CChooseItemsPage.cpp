#include "CChooseItemsPage.h"

#include "CTavroSheet.h"
#include "framework/CUserDialogs.h"

CChooseItemsPage::CChooseItemsPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_SINGLE_LIST, [this] { OnSingleList(); });
    MapClick(IDC_MERGE_LISTS, [this] { OnMergeLists(); });
    MapClick(IDC_REARRANGE, [this] { OnRearrange(); });
}

bool CChooseItemsPage::OnInitDialog()
{
    CInteriorPage::OnInitDialog();
    CheckDlgButton(IDC_SINGLE_LIST, 1);
    return true;
}

bool CChooseItemsPage::OnSetActive()
{
    GetSheet()->SetWizardButtons(CPropertySheet::PSWIZB_BACK | CPropertySheet::PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

void CChooseItemsPage::OnSingleList()
{
    EnableActions(IsDlgButtonChecked(IDC_SINGLE_LIST) != 0);
}

void CChooseItemsPage::OnMergeLists()
{
    EnableActions(IsDlgButtonChecked(IDC_MERGE_LISTS) == 0);
}

void CChooseItemsPage::OnRearrange()
{
    EnableDlgItem(IDC_REMOVE_DUPLICATES, IsDlgButtonChecked(IDC_REARRANGE) != 0);
}

void CChooseItemsPage::EnableActions(bool enable)
{
    for (int id : {IDC_FILTER, IDC_REARRANGE, IDC_INCLUDE, IDC_EXTRACT, IDC_SPLIT})
        EnableDlgItem(id, enable);
    EnableDlgItem(IDC_REMOVE_DUPLICATES, enable && IsDlgButtonChecked(IDC_REARRANGE) != 0);
}

int CChooseItemsPage::OnWizardNext()
{
    if (IsDlgButtonChecked(IDC_SINGLE_LIST)) {
        // "Remove duplicates on sort" is no action of its own: it only qualifies a sort, so a
        // mark left on it after rearrange was cleared must not let an empty run through.
        bool anyAction = false;
        for (int id : {IDC_FILTER, IDC_REARRANGE, IDC_INCLUDE, IDC_EXTRACT, IDC_SPLIT})
            anyAction = anyAction || IsDlgButtonChecked(id) != 0;
        if (!anyAction) {
            MessageBox(QStringLiteral("Please choose at least one action to perform"),
                       QStringLiteral("No action checked"),
                       CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION);
            GotoDlgCtrl(IDC_FILTER);
            return -1;
        }
    }

    CTavroSheet* sheet = GetTavroSheet();
    while (sheet->GetPageCount() > 2)
        sheet->RemovePage(2);
    sheet->AddActionPages();
    return 0;
}
