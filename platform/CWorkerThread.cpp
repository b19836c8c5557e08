#include "CWorkerThread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <utility>

CWorkerThread::~CWorkerThread()
{
    Join();
}

bool CWorkerThread::Start(std::function<void()> body, std::size_t stackSize)
{
    if (m_started)
        return false;
    m_body = std::move(body);
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setstacksize(&attr, stackSize);
    m_started = pthread_create(&m_thread, &attr, &CWorkerThread::Entry, this) == 0;
    pthread_attr_destroy(&attr);
    return m_started;
}

void CWorkerThread::RunInIdleTime()
{
    // On Linux a nice value belongs to each thread: the thread's own id names it.
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), 19);
}

void CWorkerThread::Join()
{
    if (!m_started)
        return;
    pthread_join(m_thread, nullptr);
    m_started = false;
}

void* CWorkerThread::Entry(void* self)
{
    static_cast<CWorkerThread*>(self)->m_body();
    return nullptr;
}
