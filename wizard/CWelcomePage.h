#pragma once

#include "CPropertyPage.h"
#include "CStatic.h"

// First page of the wizard. For now only a title and a line of text on a white page; it offers
// Next only.
class CWelcomePage : public CPropertyPage
{
public:
    enum : int { IDD = 107, IDC_BACKGROUND = 1027, IDC_TITLE = 1025 };

    CWelcomePage();

    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    QBrush OnCtlColor(int controlId, const QBrush& defaultBrush) override;

    CStatic m_title;
};
