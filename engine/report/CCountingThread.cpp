#include "report/CCountingThread.h"

#include <algorithm>
#include <cstring>

CCountingThread::CCountingThread(std::size_t tableSize) : m_counter(tableSize), m_chunks(kChunks)
{
    for (Chunk& chunk : m_chunks) {
        chunk.data.reset(new char[kChunkSize]);
        m_free.push_back(&chunk);
    }
    m_threaded = m_thread.Start([this] { Body(); });
}

CCountingThread::~CCountingThread()
{
    Finish();
}

void CCountingThread::Body()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_full.empty() || m_finish; });
        if (m_full.empty())
            return;
        Chunk* chunk = m_full.front();
        m_full.pop_front();
        lock.unlock();
        m_counter.Bytes(chunk->data.get(), chunk->used);
        lock.lock();
        chunk->used = 0;
        m_free.push_back(chunk);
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
        m_full.push_back(chunk);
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
    return m_counter.Report();
}
