#pragma once

#include <atomic>

// A flag that stays set until reset: the worker polls it without waiting, the front end clears
// it to ask for a stop. Safe to use from any thread.
class CManualResetEvent {
public:
    explicit CManualResetEvent(bool initiallySet) : m_set(initiallySet) {}
    void Set();
    void Reset();
    bool IsSet() const;

private:
    std::atomic<bool> m_set;
};
