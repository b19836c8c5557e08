#pragma once

#include "framework/CPropertyPage.h"
#include "framework/CStatic.h"

class CTavroSheet;

// Base of the pages with the white header band: title, subtitle and header image, coloured
// alike, plus the field rules (trimming, numbers) that several pages share.
class CInteriorPage : public CPropertyPage
{
public:
    enum : int {
        IDC_HEADER_IMAGE = 1024,
        IDC_TITLE = 1025,
        IDC_SUBTITLE = 1026,
        IDC_HEADER_BAND = 1027,
    };

    explicit CInteriorPage(int templateId);

    void DoDataExchange() override;
    bool OnInitDialog() override;
    QBrush OnCtlColor(int controlId, const QBrush& defaultBrush) override;

    // Removes space, tab, LF, VT, FF and CR at both ends (the rule tavro-cli applies too).
    static QString TrimWhiteSpace(const QString& text);

    // The rule of every numeric field (shared with tavro-cli): 1 to 2147483647.
    bool ReadNumber(int id, int& value) const;

protected:
    CTavroSheet* GetTavroSheet() const;
    QString GetTrimmedText(int id) const;
    enum class Browse { Open, Save };
    // Offers a file dialog starting at the field's text; a confirmed choice replaces it. Fields
    // that name a file to be written browse with a save-type dialog.
    void BrowseForField(int editId, Browse kind);

    CStatic m_title;
};
