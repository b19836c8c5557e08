#pragma once

#include "engine/core/IJobEvents.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// tavro-cli's event sink: the worker posts, the main thread takes the events in order.
class CMessageQueue : public IJobEvents {
public:
    void Post(CJobEvent event) override;

    // Waits up to `timeout` for the next event.
    std::optional<CJobEvent> Take(std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<CJobEvent> m_events;
};
