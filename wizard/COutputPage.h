#pragma once

#include "CInteriorPage.h"

class COutputPage : public CInteriorPage
{
public:
    enum : int {
        IDD = 116,
        IDC_OUTPUT_FILE = 1039,
        IDC_BROWSE = 1040,
        IDC_REPLACE_INPUT = 1038,
        IDC_REMOVED_LABEL = 1085,
        IDC_REMOVED_FILE = 1086,
        IDC_REMOVED_BROWSE = 1087,
    };

    COutputPage();

    bool OnInitDialog() override;
    int OnWizardNext() override;
    void OnBrowse();
    void OnBrowseRemoved();
    void OnReplaceInput();

    bool IsReplaceInput() const;
    QString GetOutputFileName() const;
    // Where the emails that the run removes are listed (trimmed); empty for no such record, and
    // always empty when the chosen actions remove no email (the field is then disabled).
    QString GetRemovedFileName() const;

private:
    // The record is offered only to a run that can remove emails: one that filters or drops
    // duplicates.
    bool OffersRemoved() const;
    bool CheckRemoved();
};
