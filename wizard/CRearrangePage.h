#pragma once

#include "CInteriorPage.h"
#include "engine/core/CJobOptions.h"

class CRearrangePage : public CInteriorPage
{
public:
    enum : int { IDD = 112, IDC_SORT_BY_EMAIL = 1028, IDC_SORT_BY_DOMAIN = 1029, IDC_RANDOMIZE = 1030 };

    CRearrangePage();

    // Neither true means randomize.
    bool IsSortByEmail() const;
    bool IsSortByDomain() const;
    // The chosen order: by email, by domain or random.
    ListOrder GetOrder() const;
};
