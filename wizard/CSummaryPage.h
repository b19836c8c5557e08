#pragma once

#include "CInteriorPage.h"

class CSummaryPage : public CInteriorPage
{
public:
    enum : int { IDD = 118, IDC_SUMMARY = 1046 };

    CSummaryPage();

    bool OnSetActive() override;
    void OnSummaryFocus();

    // Built afresh from the other pages' accessors; lines end with CR LF.
    QString BuildSummaryText() const;
};
