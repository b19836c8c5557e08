#pragma once

#include "CFakeUserDialogs.h"
#include "CTavroSheet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>

class CPropertyPage;

// Runs a real wizard window (offscreen) and works it the way a user would: clicks, typing,
// Back and Next. Message boxes and file dialogs go to the fake. The wizard checks names on
// Next, so it works in a folder of its own (the working directory while the driver lives) that
// holds the lists in.txt, a.txt and b.txt and the filter f.txt. The wizard's remembered
// choices go to a settings file of the driver's own, or to `settingsFile` (to see what a later
// session finds).
class CWizardDriver
{
public:
    explicit CWizardDriver(const QString& settingsFile = QString());
    ~CWizardDriver();

private:
    QTemporaryDir m_folder; // made before the sheet, removed after it
    QString m_previousFolder;

public:
    CFakeUserDialogs dialogs; // installed before the sheet exists
    CTavroSheet sheet;

    // Writes a file into the driver's folder and returns its full path.
    QString File(const QString& name, const QByteArray& bytes = "a@example.org\nb@example.org\n") const;

    void Next();
    void Back();
    void Click(CPropertyPage* page, int id);
    void SetText(CPropertyPage* page, int id, const QString& text);
    QString Text(CPropertyPage* page, int id) const;

    // From the welcome or the action choice page: picks single-list mode, checks the boxes in
    // the given order, and presses Next.
    void ChooseSingle(std::initializer_list<int> boxes);
    // Picks merge mode and presses Next.
    void ChooseMerge();
    void GoToChoicePage();

    QList<int> Sequence() const; // template ids in page order
    int ActiveId() const;

    // A page of the wizard by its type, in the sequence or not.
    template <class TPage>
    TPage* Page() const
    {
        return static_cast<TPage*>(sheet.FindPage(TPage::IDD));
    }
};
