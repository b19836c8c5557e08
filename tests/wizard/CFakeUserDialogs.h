#pragma once

#include "framework/CUserDialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

// Stands in for message boxes, file dialogs, link opening and beeps: records what would have
// been shown, the kind of each file dialog included, and answers file dialogs from a queue (an
// empty queue answers as a cancelled dialog) and links with openSucceeds.
class CFakeUserDialogs : public CUserDialogs
{
public:
    struct Message
    {
        QString text;
        QString caption;
        unsigned type = 0;
    };

    CFakeUserDialogs() { CUserDialogs::Install(this); }
    ~CFakeUserDialogs() override { CUserDialogs::Install(nullptr); }

    int MessageBox(QWidget*, const QString& text, const QString& caption, unsigned type) override
    {
        messages.append({text, caption, type});
        return IDOK;
    }

    std::optional<QString> GetOpenFileName(QWidget*, const QString& initialName) override
    {
        return Answer(QStringLiteral("open"), initialName);
    }

    std::optional<QString> GetSaveFileName(QWidget*, const QString& initialName) override
    {
        return Answer(QStringLiteral("save"), initialName);
    }

    bool OpenUrl(const QString& url) override
    {
        openedUrls.append(url);
        return openSucceeds;
    }

    void MessageBeep(unsigned type) override { beeps.append(type); }

    QList<Message> messages;
    QStringList openedUrls;
    bool openSucceeds = true;
    QList<unsigned> beeps;
    QStringList initialNames;
    QStringList dialogKinds; // "open" or "save", one per dialog shown
    QStringList answers;

private:
    std::optional<QString> Answer(const QString& kind, const QString& initialName)
    {
        dialogKinds.append(kind);
        initialNames.append(initialName);
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
};
