#include "CQtUserDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QUrl>

namespace {

QMessageBox::Icon IconOf(unsigned type)
{
    switch (type & 0xF0) {
    case CUserDialogs::MB_ICONERROR: return QMessageBox::Critical;
    case CUserDialogs::MB_ICONQUESTION: return QMessageBox::Question;
    case CUserDialogs::MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case CUserDialogs::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Room for the caption in the title bar: its text in the application's font, and about three
// title-bar buttons and the window icon beside it. A narrow box would have it cut short.
int CaptionWidth(const QString& caption)
{
    const QFontMetrics metrics(QApplication::font());
    return metrics.horizontalAdvance(caption) + 4 * metrics.height() * 2;
}

} // namespace

std::unique_ptr<QMessageBox> CQtUserDialogs::MakeMessageBox(QWidget* owner, const QString& text,
                                                            const QString& caption, unsigned type)
{
    // Texts built with CR LF would otherwise show a stray character per line.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const bool yesNo = (type & 0x0F) == MB_YESNO;
    auto box = std::make_unique<QMessageBox>(IconOf(type), caption, shown,
                                             yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    if (yesNo)
        box->setDefaultButton((type & MB_DEFBUTTON2) ? QMessageBox::No : QMessageBox::Yes);
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(CaptionWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

int CQtUserDialogs::MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type)
{
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, text, caption, type);
    const int answer = box->exec();
    if ((type & 0x0F) != MB_YESNO)
        return IDOK;
    return answer == QMessageBox::Yes ? IDYES : IDNO;
}

QStringList CQtUserDialogs::NameFilters()
{
    return {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")};
}

std::unique_ptr<QFileDialog> CQtUserDialogs::MakeFileDialog(QWidget* owner, const QString& initialName,
                                                           FileKind kind)
{
    static const char* const titles[] = {"Open List", "Add Lists", "Save List As"};
    auto dialog = std::make_unique<QFileDialog>(owner, QString::fromLatin1(titles[int(kind)]));
    dialog->setAcceptMode(kind == FileKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Outputs are named in the save form, which takes a name that does not exist yet (the
    // desktop's own dialogs offer a name field only there); the open forms take existing files.
    dialog->setFileMode(kind == FileKind::Save          ? QFileDialog::AnyFile
                        : kind == FileKind::OpenSeveral ? QFileDialog::ExistingFiles
                                                        : QFileDialog::ExistingFile);
    dialog->setNameFilters(NameFilters());
    if (!initialName.isEmpty()) {
        const QFileInfo info(initialName);
        if (info.isDir()) {
            dialog->setDirectory(info.absoluteFilePath());
        } else {
            if (info.dir().exists())
                dialog->setDirectory(info.absolutePath());
            dialog->selectFile(info.fileName());
        }
    }
    return dialog;
}

namespace {

QStringList RunFileDialog(QWidget* owner, const QString& initialName, CQtUserDialogs::FileKind kind)
{
    const std::unique_ptr<QFileDialog> dialog = CQtUserDialogs::MakeFileDialog(owner, initialName, kind);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    QStringList chosen;
    for (const QString& file : dialog->selectedFiles())
        chosen.append(QFileInfo(file).absoluteFilePath());
    return chosen;
}

std::optional<QString> First(const QStringList& files)
{
    return files.isEmpty() ? std::nullopt : std::optional<QString>(files.constFirst());
}

} // namespace

std::optional<QString> CQtUserDialogs::GetOpenFileName(QWidget* owner, const QString& initialName)
{
    return First(RunFileDialog(owner, initialName, FileKind::Open));
}

QStringList CQtUserDialogs::GetOpenFileNames(QWidget* owner, const QString& initialName)
{
    return RunFileDialog(owner, initialName, FileKind::OpenSeveral);
}

std::optional<QString> CQtUserDialogs::GetSaveFileName(QWidget* owner, const QString& initialName)
{
    return First(RunFileDialog(owner, initialName, FileKind::Save));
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
