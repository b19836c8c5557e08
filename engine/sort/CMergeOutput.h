#pragma once

#include "sort/CopyBytes.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

class CFile;
class IListObserver;

// The output of a merge: lines are copied into a buffer (they come from many runs' buffers, one
// at a time, and those are refilled under them) and the buffer is written when full, at the
// file's end or from a chosen offset onwards. Belongs to the thread that merges.
class CMergeOutput {
public:
    static constexpr std::uint64_t kAppend = ~std::uint64_t(0);

    // Writes to `file` at `offset` (kAppend: at the file's position); `name` names the file in
    // errors. `observer`, when given, sees every buffer before it is written (whole lines).
    CMergeOutput(CFile& file, std::string name, std::uint64_t offset = kAppend, IListObserver* observer = nullptr);
    CMergeOutput(const CMergeOutput&) = delete;
    CMergeOutput& operator=(const CMergeOutput&) = delete;

    // Copies `size` bytes (a line and its LF); returns where they lie until the next Add that
    // fills the buffer.
    const char* Add(const char* data, std::size_t size)
    {
        if (size > m_capacity - m_used)
            Make(size);
        char* at = m_buffer.get() + m_used;
        CopyBytes(at, data, size);
        m_used += size;
        return at;
    }
    // Copies a record of a numbered run: the email's `size` bytes, an LF, then `number`, 8 bytes
    // big-endian (what CRunCursor reads back with numbers).
    void AddNumbered(const char* email, std::size_t size, std::uint64_t number)
    {
        const std::size_t record = size + 1 + sizeof number;
        if (record > m_capacity - m_used)
            Make(record);
        char* at = m_buffer.get() + m_used;
        CopyBytes(at, email, size);
        at[size] = '\n';
        const std::uint64_t big = __builtin_bswap64(number);
        std::memcpy(at + size + 1, &big, sizeof big);
        m_used += record;
    }
    // Writes what the buffer holds; raises "failed to write data".
    void Flush();
    std::uint64_t BytesWritten() const { return m_written + m_used; }

private:
    static constexpr std::size_t kSize = std::size_t(1) << 20;

    // Room for `size` more bytes: flushes, and grows the buffer for a line longer than it.
    void Make(std::size_t size);

    CFile& m_file;
    std::string m_name;
    std::uint64_t m_offset;
    IListObserver* m_observer;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity;
    std::size_t m_used = 0;
    std::uint64_t m_written = 0;
};
