#pragma once

#include "CInteriorPage.h"

// Single-list mode with any set of actions, or merge mode. Its Next rebuilds the page
// sequence behind it.
class CChooseItemsPage : public CInteriorPage
{
public:
    enum : int {
        IDD = 109,
        IDC_SINGLE_LIST = 1011,
        IDC_MERGE_LISTS = 1012,
        IDC_FILTER = 1006,
        IDC_REARRANGE = 1005,
        IDC_REMOVE_DUPLICATES = 1062,
        IDC_INCLUDE = 1007,
        IDC_EXTRACT = 1008,
        IDC_SPLIT = 1009,
    };

    CChooseItemsPage();

    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardNext() override;

    void OnSingleList();
    void OnMergeLists();
    void OnRearrange();
    void EnableActions(bool enable);
};
