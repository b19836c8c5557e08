#pragma once

#include "framework/CPropertyPage.h"
#include "framework/CStatic.h"

#include <QStringList>
#include <vector>

class CTavroSheet;

// Base of the pages with the white header band: title, subtitle and header image, coloured
// alike, plus the field rules (trimming, numbers, names checked before a run) that several pages
// share.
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
    // Asks before the wizard closes with what the pages hold.
    bool OnQueryCancel() override;
    // Keeps the kept fields' values in the sheet's choices.
    void OnKillActive() override;

    // Removes space, tab, LF, VT, FF and CR at both ends (the rule tavro-cli applies too).
    static QString TrimWhiteSpace(const QString& text);

    // The rule of every numeric field (shared with tavro-cli): 1 to 2147483647.
    bool ReadNumber(int id, int& value) const;

protected:
    // A field whose value the wizard keeps (a text field's text, a button's mark, a list's
    // entries) under `name`: for the session, or between sessions too. Registered by the page's
    // constructor; the window built for each pass shows the kept value.
    enum class Keep { Session, Lasting };
    void KeepField(int id, const QString& name, Keep keep);

    CTavroSheet* GetTavroSheet() const;
    QString GetTrimmedText(int id) const;
    enum class Browse { Open, Save };
    // Offers a file dialog starting at the field's text; a confirmed choice replaces it. Fields
    // that name a file to be written browse with a save-type dialog.
    void BrowseForField(int editId, Browse kind);

    // Says why the field's value is refused, then leaves the keyboard in the field with its
    // text selected, so that typing replaces it.
    void Refuse(int id, const QString& text, const QString& caption);
    // The checks a run would fail on, made before it starts (no file is opened); false after
    // refusing the field. A list must exist and be readable; a target's folder must exist and
    // be writable.
    bool CheckList(int id, const QString& name);
    bool CheckTarget(int id, const QString& name);
    // A typed name of an existing file: asks before the run replaces it. A name chosen in the
    // save dialog was asked about there.
    bool ConfirmReplace(int id, const QString& name);

    CStatic m_title;

private:
    struct KeptField {
        int id;
        QString name;
        Keep keep;
    };
    void RestoreFields();

    // The names chosen in a save dialog or confirmed, until the page's window goes.
    QStringList m_confirmedNames;
    std::vector<KeptField> m_kept;
};
