#pragma once

#include "core/IStatusSink.h"

#include <QEvent>

// One worker message on its way to the processing page. The message, text included, belongs to
// the event and so to whoever receives it; an event never delivered is freed by Qt.
class CJobEvent : public QEvent
{
public:
    explicit CJobEvent(CStatusMessage message);

    static QEvent::Type EventType();

    CStatusMessage& Message() { return m_message; }

private:
    CStatusMessage m_message;
};
