#pragma once

#include "CInteriorPage.h"

class CIncludePage : public CInteriorPage
{
public:
    enum : int { IDD = 113, IDC_EMAIL = 1018, IDC_PERIOD = 1053 };

    CIncludePage();

    int OnWizardNext() override;

    QString GetEmail() const;
    int GetPeriod() const; // -1 when the field holds no valid number
};
