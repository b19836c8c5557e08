#pragma once

#include "CInteriorPage.h"

// Single-list mode with any set of actions, or merge mode. Its Next rebuilds the page
// sequence behind it. The choices are kept between sessions.
class CChooseItemsPage : public CInteriorPage
{
public:
    enum : int {
        IDD = 109,
        IDC_SINGLE_LIST = 1011,
        IDC_MERGE_LISTS = 1012,
        IDC_CLEAN = 1090,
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
    void EnableActions(bool enable);

    // The boxes of the single-list actions, the first in the page's keyboard order first.
    // Duplicate removal is one of them: alone it keeps the list's order, with Randomize it comes
    // first, with a sort it works on the sort.
    static constexpr int kActions[] = {IDC_CLEAN,   IDC_FILTER,  IDC_REARRANGE, IDC_REMOVE_DUPLICATES,
                                       IDC_INCLUDE, IDC_EXTRACT, IDC_SPLIT};
};
