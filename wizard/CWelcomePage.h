#pragma once

#include "CHyperLink.h"
#include "framework/CPropertyPage.h"
#include "framework/CStatic.h"

#include <QPixmap>

// First page of the wizard: the picture panel, what the program does and a link to the
// maker's web site. It offers Next only.
class CWelcomePage : public CPropertyPage
{
public:
    enum : int {
        IDD = 107,
        IDC_TITLE = 1001,
        IDC_PANEL = 1050,
        IDC_RIGHT_AREA = 1051,
        IDC_DESCRIPTION = 1052,
        IDC_LINK = 1055,
        IDC_LINK_LEAD = 1056,
    };

    // The maker's site: the link shows the host name and opens the full address.
    static const char* const kMakerSite;

    CWelcomePage();

    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnQueryCancel() override;
    QBrush OnCtlColor(int controlId, const QBrush& defaultBrush) override;

    CStatic m_title;
    QPixmap m_bmpPanel;
    CHyperLink m_link;
};
