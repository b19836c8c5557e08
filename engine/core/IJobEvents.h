#pragma once

#include "core/CJobEvent.h"

// The engine's only way to reach a front end. Post is called on the worker thread and must not
// block for long; the front end receives the events in posting order on its own thread, and an
// event (texts included) belongs to the receiver once posted.
class IJobEvents {
public:
    virtual ~IJobEvents() = default;
    virtual void Post(CJobEvent event) = 0;
};
