#pragma once

#include "CInteriorPage.h"
#include "engine/core/CJobOptions.h"

class CFilterPage : public CInteriorPage
{
public:
    enum : int {
        IDD = 111,
        IDC_FILTER_FILE = 1045,
        IDC_BROWSE = 1040,
        IDC_MATCH_SUBSTRING = 1080,
        IDC_MATCH_ADDRESS = 1081,
        IDC_MATCH_DOMAIN = 1082,
        IDC_MATCH_USER = 1083,
        IDC_KEEP_MATCHING = 1084,
    };

    CFilterPage();

    int OnWizardNext() override;
    void OnBrowse();

    // As typed: blanks around the name are kept.
    QString GetFilterFileName() const;
    // What a filter line is compared with; any part of the email until the page is shown.
    FilterMatch GetMatch() const;
    bool IsKeepMatching() const;
};
