#pragma once

#include <QObject>
#include <functional>

class QEvent;

// Hands the events of one object to a handler: the events sent or posted to the hook itself
// (posted messages, timers) and, once installed as a filter, those of a watched widget. The
// handler answers true when it has dealt with the event.
class CEventHook : public QObject
{
public:
    explicit CEventHook(std::function<bool(QEvent*)> handler, QObject* parent = nullptr);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QEvent*)> m_handler;
};
