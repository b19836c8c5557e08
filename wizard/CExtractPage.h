#pragma once

#include "CInteriorPage.h"

class CExtractPage : public CInteriorPage
{
public:
    enum : int { IDD = 114, IDC_COUNT = 1031 };

    CExtractPage();

    int OnWizardNext() override;

    int GetCount() const; // -1 when the field holds no valid number
};
