#pragma once

#include "engine/core/CJobEvent.h"

#include <QEvent>

// One worker event on its way to the processing page. The event, texts included, belongs to
// this object and so to whoever receives it; one never delivered is freed by Qt.
class CWorkerEvent : public QEvent
{
public:
    explicit CWorkerEvent(CJobEvent event);

    static QEvent::Type EventType();

    const CJobEvent& Event() const { return m_event; }

private:
    CJobEvent m_event;
};
