#pragma once

#include "CInteriorPage.h"

class CSingleListPage : public CInteriorPage
{
public:
    enum : int { IDD = 110, IDC_INPUT_FILE = 1045, IDC_BROWSE = 1040 };

    CSingleListPage();

    int OnWizardNext() override;
    void OnBrowse();

    QString GetInputFileName() const;
};
