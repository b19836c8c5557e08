#pragma once

#include "CInteriorPage.h"

class CFilterPage : public CInteriorPage
{
public:
    enum : int { IDD = 111, IDC_FILTER_FILE = 1045, IDC_BROWSE = 1040 };

    CFilterPage();

    int OnWizardNext() override;
    void OnBrowse();

    // As typed: blanks around the name are kept.
    QString GetFilterFileName() const;
};
