#pragma once

#include "CUserDialogs.h"

class CQtUserDialogs : public CUserDialogs
{
public:
    int MessageBox(QWidget* owner, const QString& text, const QString& caption,
                   unsigned type) override;
    std::optional<QString> GetOpenFileName(QWidget* owner, const QString& initialName) override;
    std::optional<QString> GetSaveFileName(QWidget* owner, const QString& initialName) override;
    bool OpenUrl(const QString& url) override;
    void MessageBeep(unsigned type) override;
};
