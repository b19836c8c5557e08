#pragma once

#include "CPropertyPage.h"
#include "CStatic.h"

// Last page: Finish ends the wizard, Back returns straight to the action choice page. Until
// processing exists it reports that nothing was processed.
class CCompletionPage : public CPropertyPage
{
public:
    enum : int { IDD = 108, IDC_TITLE = 1037 };

    CCompletionPage();

    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardBack() override;
    QBrush OnCtlColor(int controlId, const QBrush& defaultBrush) override;

    CStatic m_title;
};
