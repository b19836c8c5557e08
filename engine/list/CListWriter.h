#pragma once

#include "list/CTempFile.h"

#include <string>
#include <sys/uio.h>
#include <vector>

class CRunContext;
class IListObserver;

// The temporary output of an action. Kept lines are queued as byte ranges straight from the
// reader's block (adjacent ranges are joined) and written with gathered writes; Flush must run
// before the block changes. Until Commit succeeds, destroying the writer removes the file, so an
// action that fails or is cancelled leaves nothing behind.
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
    // Writes the queued ranges; raises "failed to write data".
    void Flush();
    // Writes what is queued and hands the complete list to the run as its result (the next
    // step's input, placed on the target when the run ends).
    void Commit();
    // Flushes and hands over the open file, to be read back from its start. It is removed all
    // the same when the writer goes; the descriptor keeps its data readable until closed.
    CFile TakeFile();
    std::uint64_t BytesWritten() const { return m_written; }

private:
    static constexpr std::size_t kMaxRanges = 1024;

    CRunContext& m_context;
    IListObserver* m_observer;
    CTempFile m_temp;
    std::vector<iovec> m_ranges;
    std::size_t m_pending = 0;
    std::uint64_t m_written = 0;
};
