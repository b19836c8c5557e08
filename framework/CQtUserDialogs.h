#pragma once

#include "CUserDialogs.h"

#include <memory>

class QFileDialog;
class QMessageBox;

class CQtUserDialogs : public CUserDialogs
{
public:
    int MessageBox(QWidget* owner, const QString& text, const QString& caption,
                   unsigned type) override;
    std::optional<QString> GetOpenFileName(QWidget* owner, const QString& initialName) override;
    QStringList GetOpenFileNames(QWidget* owner, const QString& initialName) override;
    std::optional<QString> GetSaveFileName(QWidget* owner, const QString& initialName) override;
    bool OpenUrl(const QString& url) override;
    void MessageBeep(unsigned type) override;

    enum class FileKind { Open, OpenSeveral, Save };
    // The boxes as MessageBox and the file dialogs show them, built but not yet shown.
    static std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text, const QString& caption,
                                                       unsigned type);
    static std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* owner, const QString& initialName, FileKind kind);
    // The filters every file dialog offers, the first chosen.
    static QStringList NameFilters();
};
