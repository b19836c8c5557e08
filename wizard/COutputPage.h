#pragma once

#include "CInteriorPage.h"

class COutputPage : public CInteriorPage
{
public:
    enum : int { IDD = 116, IDC_OUTPUT_FILE = 1039, IDC_BROWSE = 1040, IDC_REPLACE_INPUT = 1038 };

    COutputPage();

    int OnWizardNext() override;
    void OnBrowse();
    void OnReplaceInput();

    bool IsReplaceInput() const;
    QString GetOutputFileName() const;
};
