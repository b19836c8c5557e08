#pragma once

#include "framework/CUserDialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Stands in for message boxes, file dialogs, link opening and beeps: records what would have
// been shown, the kind of each file dialog included, and answers file dialogs from a queue (an
// empty queue answers as a cancelled dialog; an answer to the several-files dialog holds its
// names one a line), questions from their own queue (IDYES when it is empty) and links with
// openSucceeds. whileShown runs while a message box is open, as a user's slow answer would
// let the event loop run.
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
        if (whileShown)
            whileShown(messages.last());
        if ((type & 0x0F) != MB_YESNO)
            return IDOK;
        return replies.isEmpty() ? int(IDYES) : replies.takeFirst();
    }

    std::optional<QString> GetOpenFileName(QWidget*, const QString& initialName) override
    {
        return Answer(QStringLiteral("open"), initialName);
    }

    QStringList GetOpenFileNames(QWidget*, const QString& initialName) override
    {
        const std::optional<QString> answer = Answer(QStringLiteral("open several"), initialName);
        return answer ? answer->split(QLatin1Char('\n')) : QStringList();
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
    QList<int> replies; // IDYES or IDNO, one per question
    std::function<void(const Message&)> whileShown;
    QStringList openedUrls;
    bool openSucceeds = true;
    QList<unsigned> beeps;
    QStringList initialNames;
    QStringList dialogKinds; // "open", "open several" or "save", one per dialog shown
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
