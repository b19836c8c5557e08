#include "report/CCountingThread.h"

#include <algorithm>
#include <cstring>

CCountingThread::CCountingThread(std::size_t tableSize, bool inIdleTime)
    : m_counter(tableSize), m_chunks(kChunks), m_inIdleTime(inIdleTime)
{
    for (Chunk& chunk : m_chunks) {
        chunk.data.reset(new char[kChunkSize]);
        m_free.push_back(&chunk);
    }
    m_threaded = m_thread.Start([this] { Body(); });
}

CCountingThread::~CCountingThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_abandon = true;
    }
    Finish();
}

void CCountingThread::Body()
{
    // The steps keep their cores: a step that waits for a free chunk leaves its core to this
    // thread, and the run waits for the count only at its end. Not where the count sets the
    // pace: another busy program would then hold it back.
    if (m_inIdleTime)
        CWorkerThread::RunInIdleTime();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_full.empty() || m_finish; });
        if (m_full.empty())
            return;
        Work work = std::move(m_full.front());
        m_full.pop_front();
        const bool count = !m_abandon && !m_failure;
        lock.unlock();
        if (work.chunk && count) {
            m_counter.Bytes(work.chunk->data.get(), work.chunk->used);
        } else if (!work.chunk && count) {
            try {
                m_counter.Written(work.read, work.name, work.begin, work.end);
            } catch (const CEngineError& e) {
                lock.lock();
                m_failure = std::make_unique<CEngineError>(e);
                lock.unlock();
            }
        }
        // The file is let go on this thread, outside the lock.
        work.read = nullptr;
        lock.lock();
        if (work.chunk) {
            work.chunk->used = 0;
            m_free.push_back(work.chunk);
        }
        m_changed.notify_all();
    }
}

CCountingThread::Chunk* CCountingThread::TakeFree()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_free.empty(); });
    Chunk* chunk = m_free.back();
    m_free.pop_back();
    return chunk;
}

void CCountingThread::Hand(Chunk* chunk)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Work work;
        work.chunk = chunk;
        m_full.push_back(std::move(work));
    }
    m_changed.notify_all();
}

void CCountingThread::Ranges(const iovec* ranges, std::size_t count)
{
    std::lock_guard<std::mutex> call(m_callMutex);
    if (!m_threaded) {
        m_counter.Ranges(ranges, count);
        return;
    }
    for (std::size_t r = 0; r < count; ++r) {
        const char* data = static_cast<const char*>(ranges[r].iov_base);
        std::size_t size = ranges[r].iov_len;
        while (size > 0) {
            if (!m_current)
                m_current = TakeFree();
            const std::size_t n = std::min(size, kChunkSize - m_current->used);
            std::memcpy(m_current->data.get() + m_current->used, data, n);
            m_current->used += n;
            data += n;
            size -= n;
            if (m_current->used == kChunkSize) {
                Hand(m_current);
                m_current = nullptr;
            }
        }
    }
}

void CCountingThread::Written(Reader read, const std::string& name, std::uint64_t begin, std::uint64_t end)
{
    std::lock_guard<std::mutex> call(m_callMutex);
    if (!m_threaded) {
        m_counter.Written(std::move(read), name, begin, end);
        return;
    }
    // Bytes copied before it go first, so that the counter sees the list in order.
    if (m_current && m_current->used > 0) {
        Hand(m_current);
        m_current = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Work work;
        work.read = std::move(read);
        work.name = name;
        work.begin = begin;
        work.end = end;
        m_full.push_back(std::move(work));
    }
    m_changed.notify_all();
}

void CCountingThread::Finish()
{
    if (!m_threaded)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finish = true;
    }
    m_changed.notify_all();
    m_thread.Join();
    m_threaded = false;
}

CListReport CCountingThread::Report()
{
    std::lock_guard<std::mutex> call(m_callMutex);
    if (m_current && m_current->used > 0)
        Hand(m_current);
    m_current = nullptr;
    Finish();
    if (m_failure)
        throw *m_failure;
    return m_counter.Report();
}
