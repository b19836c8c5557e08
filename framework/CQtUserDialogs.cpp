#include "CQtUserDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

int CQtUserDialogs::MessageBox(QWidget* owner, const QString& text, const QString& caption,
                               unsigned type)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & 0xF0) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    // Texts built with CR LF would otherwise show a stray character per line.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(icon, caption, shown, QMessageBox::Ok, owner);
    box.exec();
    return IDOK;
}

namespace {

std::optional<QString> RunFileDialog(QWidget* owner, const QString& initialName, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    // AnyFile: a name that does not exist yet is accepted. The desktop's own dialogs (GTK,
    // portals) offer a name field only in their save form, so outputs are named there.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!initialName.isEmpty()) {
        const QFileInfo info(initialName);
        if (info.isDir()) {
            dialog.setDirectory(info.absoluteFilePath());
        } else {
            if (info.dir().exists())
                dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

} // namespace

std::optional<QString> CQtUserDialogs::GetOpenFileName(QWidget* owner, const QString& initialName)
{
    return RunFileDialog(owner, initialName, QFileDialog::AcceptOpen);
}

std::optional<QString> CQtUserDialogs::GetSaveFileName(QWidget* owner, const QString& initialName)
{
    return RunFileDialog(owner, initialName, QFileDialog::AcceptSave);
}

bool CQtUserDialogs::OpenUrl(const QString& url)
{
    // Only the desktop's handler for the address's scheme: no command line is ever built.
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

void CQtUserDialogs::MessageBeep(unsigned)
{
    QApplication::beep();
}
