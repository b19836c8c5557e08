#include "CWorkerEvent.h"

CWorkerEvent::CWorkerEvent(CJobEvent event)
    : QEvent(EventType())
    , m_event(std::move(event))
{
}

QEvent::Type CWorkerEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
