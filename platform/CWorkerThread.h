#pragma once

#include <cstddef>
#include <functional>
#include <pthread.h>

// One background thread with an explicit stack size. Start runs the body; Join waits for it.
// The owner must Join before destroying a started thread (the destructor joins as a last resort).
class CWorkerThread {
public:
    static constexpr std::size_t kStackSize = 1048576;

    CWorkerThread() = default;
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    bool Start(std::function<void()> body, std::size_t stackSize = kStackSize);
    void Join();
    // Lowers the calling thread's priority to the least (nice 19), so that it runs on what the
    // process's other threads leave idle. For work beside a job that may wait for it at its end.
    static void RunInIdleTime();
    bool IsStarted() const { return m_started; }

private:
    static void* Entry(void* self);

    pthread_t m_thread{};
    bool m_started = false;
    std::function<void()> m_body;
};
