#pragma once

#include "CInteriorPage.h"
#include "engine/core/CJobOptions.h"

// What the run will do, in words, before it starts.
class CSummaryPage : public CInteriorPage
{
public:
    enum : int { IDD = 118, IDC_SUMMARY = 1046 };

    CSummaryPage();

    bool OnSetActive() override;
    void OnSummaryFocus();

    // The files, then a paragraph for each step of the run's plan in the plan's order (as the
    // action table words it), each paragraph followed by an empty line; lines end with CR LF.
    static QString BuildSummaryText(const CJobOptions& options);
};
