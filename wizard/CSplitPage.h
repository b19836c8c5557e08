#pragma once

#include "CInteriorPage.h"

class CSplitPage : public CInteriorPage
{
public:
    enum : int {
        IDD = 115,
        IDC_BY_COUNT = 1033,
        IDC_BY_SIZE = 1032,
        IDC_COUNT = 1035,
        IDC_KILOBYTES = 1036,
    };

    CSplitPage();

    bool OnInitDialog() override;
    int OnWizardNext() override;
    QWidget* GetFirstField() const override;
    void OnSplitMode();

    bool IsSplitByCount() const;
    // Emails per part, or bytes per part (kilobytes entered times 1024); -1 when invalid.
    int GetPartSize() const;
};
