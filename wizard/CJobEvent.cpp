#include "CJobEvent.h"

CJobEvent::CJobEvent(CStatusMessage message)
    : QEvent(EventType())
    , m_message(std::move(message))
{
}

QEvent::Type CJobEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
