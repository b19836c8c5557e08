#pragma once

#include "list/CTempFile.h"

#include <string>
#include <sys/uio.h>
#include <vector>

class CRunContext;
class IListObserver;

// The temporary output of an action. Kept lines are queued as byte ranges straight from the
// reader's block (adjacent ranges are joined) and written with gathered writes; Flush must run
// before the block changes. Lines an action changes are staged: written into a buffer of the
// writer's own (Stage) and queued in their place among the ranges. Until Commit succeeds,
// destroying the writer removes the file, so an action that fails or is cancelled leaves nothing
// behind.
class CListWriter {
public:
    // Creates the temporary file in the run's temporary directory; raises "not enough free disk
    // space for temporary files (need N MB, M MB free)" when a list of the input's size would
    // not fit on the target's filesystem. What it writes goes to the run's report as well when
    // it is the run's result (CRunContext::ResultObserver).
    explicit CListWriter(CRunContext& context);
    // Creates it in `directory` instead: a list that an action reads again (TakeFile), or, with
    // the context's ResultObserver as `observer`, the result of a step's last pass.
    CListWriter(CRunContext& context, const std::string& directory, IListObserver* observer = nullptr);
    CListWriter(const CListWriter&) = delete;
    CListWriter& operator=(const CListWriter&) = delete;

    void Add(const char* data, std::size_t size)
    {
        if (size == 0)
            return;
        if (!m_ranges.empty()) {
            iovec& last = m_ranges.back();
            if (static_cast<const char*>(last.iov_base) + last.iov_len == data) {
                last.iov_len += size;
                m_pending += size;
                return;
            }
        }
        if (m_ranges.size() == kMaxRanges)
            Flush();
        m_ranges.push_back({const_cast<char*>(data), size});
        m_pending += size;
    }
    // Room for `size` bytes that the caller fills before anything else is added, queued at once
    // after what is queued so far. The staging buffer is made on the first call and reused after
    // each Flush (it is as large as the largest staged piece, at least kStagingSize).
    char* Stage(std::size_t size)
    {
        // A Flush inside Add would free the room before it is queued.
        if (m_staging.size() - m_staged < size || m_ranges.size() == kMaxRanges)
            MakeRoom(size);
        char* room = m_staging.data() + m_staged;
        m_staged += size;
        Add(room, size);
        return room;
    }
    // Writes the queued ranges; raises "failed to write data".
    void Flush();
    // Writes what is queued and hands the complete list to the run as its result (the next
    // step's input, placed on the target when the run ends).
    void Commit();
    // Flushes and hands over the open file, positioned at its start to be read back. It is removed all
    // the same when the writer goes; the descriptor keeps its data readable until closed.
    CFile TakeFile();
    std::uint64_t BytesWritten() const { return m_written; }

private:
    static constexpr std::size_t kMaxRanges = 1024;
    static constexpr std::size_t kStagingSize = 65536;

    // Flushes, so that the whole staging buffer is free and the queue empty, and grows the
    // buffer for `size` bytes.
    void MakeRoom(std::size_t size);

    CRunContext& m_context;
    IListObserver* m_observer;
    CTempFile m_temp;
    std::vector<iovec> m_ranges;
    std::vector<char> m_staging;
    std::size_t m_staged = 0; // bytes of m_staging queued since the last Flush
    std::size_t m_pending = 0;
    std::uint64_t m_written = 0;
};
