#pragma once

#include "engine/core/IJobEvents.h"

class QObject;

// The wizard's event sink. Post runs on the worker thread and only posts a CWorkerEvent to the
// receiver, which the user-interface thread owns and which outlives every worker.
class CWorkerEventSink : public IJobEvents
{
public:
    explicit CWorkerEventSink(QObject* receiver);

    void Post(CJobEvent event) override;

private:
    QObject* m_receiver;
};
