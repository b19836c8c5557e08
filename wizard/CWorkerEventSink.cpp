#include "CWorkerEventSink.h"

#include "CWorkerEvent.h"

#include <QCoreApplication>

CWorkerEventSink::CWorkerEventSink(QObject* receiver)
    : m_receiver(receiver)
{
}

void CWorkerEventSink::Post(CJobEvent event)
{
    // postEvent is safe from any thread and takes the event over, even when it cannot deliver.
    QCoreApplication::postEvent(m_receiver, new CWorkerEvent(std::move(event)));
}
