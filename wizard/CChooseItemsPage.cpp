#include "CChooseItemsPage.h"

#include "CTavroSheet.h"
#include "framework/CUserDialogs.h"

CChooseItemsPage::CChooseItemsPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_SINGLE_LIST, [this] { OnSingleList(); });
    MapClick(IDC_MERGE_LISTS, [this] { OnMergeLists(); });
    const std::pair<int, const char*> fields[] = {
        {IDC_SINGLE_LIST, "mode/single"}, {IDC_MERGE_LISTS, "mode/merge"},  {IDC_CLEAN, "actions/clean"},
        {IDC_FILTER, "actions/filter"},
        {IDC_REARRANGE, "actions/rearrange"}, {IDC_REMOVE_DUPLICATES, "actions/dedupe"},
        {IDC_INCLUDE, "actions/include"}, {IDC_EXTRACT, "actions/extract"}, {IDC_SPLIT, "actions/split"},
    };
    for (const auto& [id, name] : fields)
        KeepField(id, QString::fromLatin1(name), Keep::Lasting);
}

bool CChooseItemsPage::OnInitDialog()
{
    CInteriorPage::OnInitDialog();
    EnableActions(IsDlgButtonChecked(IDC_SINGLE_LIST) != 0);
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

void CChooseItemsPage::EnableActions(bool enable)
{
    for (int id : kActions)
        EnableDlgItem(id, enable);
}

int CChooseItemsPage::OnWizardNext()
{
    if (IsDlgButtonChecked(IDC_SINGLE_LIST)) {
        bool anyAction = false;
        for (int id : kActions)
            anyAction = anyAction || IsDlgButtonChecked(id) != 0;
        if (!anyAction) {
            MessageBox(QStringLiteral("Please choose at least one action to perform"),
                       QStringLiteral("No action checked"),
                       CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION);
            GotoDlgCtrl(kActions[0]);
            return -1;
        }
    }

    CTavroSheet* sheet = GetTavroSheet();
    while (sheet->GetPageCount() > 2)
        sheet->RemovePage(2);
    sheet->AddActionPages();
    return 0;
}
