#include "CMessageQueue.h"

void CMessageQueue::Post(CStatusMessage message)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(std::move(message));
    }
    m_ready.notify_one();
}

void CMessageQueue::SetIndicatorLabel(int row, const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_labels[row] = text;
}

std::optional<CStatusMessage> CMessageQueue::Take(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_ready.wait_for(lock, timeout, [this] { return !m_messages.empty(); }))
        return std::nullopt;
    CStatusMessage message = std::move(m_messages.front());
    m_messages.pop_front();
    return message;
}

std::string CMessageQueue::Label(int row) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_labels.find(row);
    return it == m_labels.end() ? std::string() : it->second;
}
