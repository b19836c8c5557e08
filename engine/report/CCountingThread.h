#pragma once

#include "core/CEngineError.h"
#include "core/CListReport.h"
#include "core/IListObserver.h"
#include "report/CDomainCounter.h"

#include "platform/CWorkerThread.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The run's report, counted on a thread of its own: the bytes a step writes are copied into a
// few chunks, which that thread hands to a CDomainCounter, so that the step's threads pay a copy
// and the counting runs beside them; stretches of files a step has written (Written) are read
// there, later (IListObserver::Written, through a buffer of at most 1 MiB). Calls from several
// threads (a merge cut in two) are taken one whole call at a time, so that a call's bytes stay
// together. When no thread can be started, the calling thread counts. Memory: kChunks chunks of
// kChunkSize and that buffer besides the counter.
class CCountingThread : public IListObserver {
public:
    static constexpr std::size_t kChunks = 3;
    static constexpr std::size_t kChunkSize = std::size_t(512) << 10;

    // `inIdleTime`: the steps keep both cores busy themselves (a sort), so the count runs at the
    // least priority, in the time they leave idle; otherwise the count sets the run's pace and
    // runs as any thread of the process.
    CCountingThread(std::size_t tableSize, bool inIdleTime);
    ~CCountingThread() override;
    CCountingThread(const CCountingThread&) = delete;
    CCountingThread& operator=(const CCountingThread&) = delete;

    void Ranges(const iovec* ranges, std::size_t count) override;
    void Written(Reader read, const std::string& name, std::uint64_t begin, std::uint64_t end) override;
    // Waits until every byte given is counted; the figures. The last call. Raises "failed to
    // read file" when a stretch of a file could not be read.
    CListReport Report();

private:
    struct Chunk {
        std::unique_ptr<char[]> data;
        std::size_t used = 0;
    };
    // What the counting thread takes next: a filled chunk, or a stretch of a file to read.
    struct Work {
        Chunk* chunk = nullptr;
        Reader read;
        std::string name;
        std::uint64_t begin = 0, end = 0;
    };

    void Body();
    // A chunk the counting thread is done with (waits for one).
    Chunk* TakeFree();
    // Queues a filled chunk for the counting thread.
    void Hand(Chunk* chunk);
    // Lets the counting thread end once the queue is empty, and waits for it.
    void Finish();

    CDomainCounter m_counter; // the counting thread's, or the callers' when there is none
    std::mutex m_callMutex;   // one call at a time
    Chunk* m_current = nullptr; // being filled, under m_callMutex

    std::mutex m_mutex; // guards what follows, shared with the counting thread
    std::condition_variable m_changed;
    std::vector<Chunk> m_chunks;
    std::vector<Chunk*> m_free;
    std::deque<Work> m_full;
    bool m_finish = false;
    bool m_abandon = false; // the run ends without a report: what is queued is dropped
    std::unique_ptr<CEngineError> m_failure; // a read that failed, raised by Report


    bool m_inIdleTime;
    CWorkerThread m_thread;
    bool m_threaded = false;
};
