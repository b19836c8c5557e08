#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The one way pages show a message box or a file dialog, open a web address or beep. The application runs with the Qt
// implementation; tests install their own so that no modal window ever blocks them.
class CUserDialogs
{
public:
    enum : unsigned {
        MB_OK = 0x0,
        MB_YESNO = 0x4,
        MB_ICONERROR = 0x10,
        MB_ICONQUESTION = 0x20,
        MB_ICONEXCLAMATION = 0x30,
        MB_ICONINFORMATION = 0x40,
        // With MB_YESNO: No is the default button.
        MB_DEFBUTTON2 = 0x100,
    };
    enum : int { IDOK = 1, IDYES = 6, IDNO = 7 };

    virtual ~CUserDialogs() = default;

    // Waits for the answer: IDOK, or IDYES / IDNO for MB_YESNO. The event loop runs meanwhile.
    virtual int MessageBox(QWidget* owner, const QString& text, const QString& caption,
                           unsigned type) = 0;

    // File dialogs starting at initialName (a file, or a folder); each returns full paths, or
    // nothing when the user cancels. The open-type dialogs are for files to be read and take
    // existing files only (one, or several at once); the save-type dialog is for files to be
    // written, where a name that does not exist yet is typed, and asks before it names an
    // existing file. All offer text files first, then all files.
    virtual std::optional<QString> GetOpenFileName(QWidget* owner, const QString& initialName) = 0;
    virtual QStringList GetOpenFileNames(QWidget* owner, const QString& initialName) = 0;
    virtual std::optional<QString> GetSaveFileName(QWidget* owner, const QString& initialName) = 0;

    // Opens a web address (or a file:// folder) with the desktop's default handler; false when
    // it could not.
    virtual bool OpenUrl(const QString& url) = 0;
    // The system's alert sound for a message of this icon type.
    virtual void MessageBeep(unsigned type) = 0;

    // The instance in force; the Qt one unless a replacement was installed.
    static CUserDialogs& Current();
    // Installs a replacement (not owned) or, with nullptr, returns to the Qt one.
    static void Install(CUserDialogs* dialogs);
};
