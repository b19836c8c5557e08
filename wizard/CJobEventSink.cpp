#include "CJobEventSink.h"

#include "CJobEvent.h"

#include <QCoreApplication>

CJobEventSink::CJobEventSink(QObject* receiver, std::function<void(int, const QString&)> setLabel)
    : m_receiver(receiver)
    , m_setLabel(std::move(setLabel))
{
}

void CJobEventSink::Post(CStatusMessage message)
{
    // postEvent is safe from any thread and takes the event over, even when it cannot deliver.
    QCoreApplication::postEvent(m_receiver, new CJobEvent(std::move(message)));
}

void CJobEventSink::SetIndicatorLabel(int row, const std::string& text)
{
    m_setLabel(row, QString::fromStdString(text));
}
