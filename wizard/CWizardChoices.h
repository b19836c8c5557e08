#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// What the user chose on the pages, by name ("split/kilobytes"), so that Back and a new pass
// through the pages show it again (a page's window, and with it its controls, is rebuilt on
// each pass). The lasting choices (actions, sort order, numbers) and the folders the file
// dialogs last used are also kept between sessions in the settings; names of lists, what they
// hold and whether the input is replaced never are.
class CWizardChoices
{
public:
    // Reads the lasting choices of earlier sessions from `settings`.
    explicit CWizardChoices(std::unique_ptr<QSettings> settings);
    ~CWizardChoices();
    CWizardChoices(const CWizardChoices&) = delete;
    CWizardChoices& operator=(const CWizardChoices&) = delete;

    // An invalid value when nothing was chosen yet.
    QVariant Value(const QString& name) const;
    void SetValue(const QString& name, const QVariant& value, bool lasting);
    // Writes the lasting choices to the settings: a run starts with them.
    void Save();

    // The folder a file dialog of this kind ("open", "save") last ended in; empty for none.
    QString Folder(const QString& kind) const;
    // Remembered at once, in the settings too.
    void SetFolder(const QString& kind, const QString& folder);

private:
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QVariant> m_values;
    QSet<QString> m_lasting;
};
