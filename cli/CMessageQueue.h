#pragma once

#include "core/IStatusSink.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

// The CLI's status sink: the worker posts, the main thread takes the messages in order.
class CMessageQueue : public IStatusSink {
public:
    void Post(CStatusMessage message) override;
    void SetIndicatorLabel(int row, const std::string& text) override;

    // Waits up to `timeout` for the next message.
    std::optional<CStatusMessage> Take(std::chrono::milliseconds timeout);
    std::string Label(int row) const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<CStatusMessage> m_messages;
    std::map<int, std::string> m_labels;
};
