#pragma once

#include <QString>
#include <optional>

class QWidget;

// The one way pages show a message box or a file dialog, open a web address or beep. The application runs with the Qt
// implementation; tests install their own so that no modal window ever blocks them.
class CUserDialogs
{
public:
    enum : unsigned {
        MB_OK = 0x0,
        MB_ICONERROR = 0x10,
        MB_ICONEXCLAMATION = 0x30,
        MB_ICONINFORMATION = 0x40,
    };
    enum : int { IDOK = 1 };

    virtual ~CUserDialogs() = default;

    virtual int MessageBox(QWidget* owner, const QString& text, const QString& caption,
                           unsigned type) = 0;

    // File dialogs with no type filter, starting at initialName; each returns the chosen full
    // path, or nothing when the user cancels. The open-type dialog is for files to be read; the
    // save-type dialog for files to be written, where a name that does not exist yet is typed.
    virtual std::optional<QString> GetOpenFileName(QWidget* owner, const QString& initialName) = 0;
    virtual std::optional<QString> GetSaveFileName(QWidget* owner, const QString& initialName) = 0;

    // Opens a web address with the desktop's default handler; false when it could not.
    virtual bool OpenUrl(const QString& url) = 0;
    // The system's alert sound for a message of this icon type.
    virtual void MessageBeep(unsigned type) = 0;

    // The instance in force; the Qt one unless a replacement was installed.
    static CUserDialogs& Current();
    // Installs a replacement (not owned) or, with nullptr, returns to the Qt one.
    static void Install(CUserDialogs* dialogs);
};
