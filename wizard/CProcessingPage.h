#pragma once

#include "CInteriorPage.h"

// Stands where the processing page will run the job. It runs nothing: it says so and lets the
// user go on to the last page.
class CProcessingPage : public CInteriorPage
{
public:
    enum : int { IDD = 119 };

    CProcessingPage();

    bool OnSetActive() override;
};
