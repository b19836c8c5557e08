#pragma once

#include "core/CJobOptions.h"
#include "sort/CSortKey.h"

#include "platform/CBlockMemory.h"

#include <cstdint>
#include <string>

class CFile;

// Reads a byte range of a run line by line through a buffer of its own (grown only for a line
// longer than it), giving each line its sort key. The current line stays valid until Refill.
// Several cursors may read one file at once (positional reads); each belongs to one thread.
class CRunCursor {
public:
    // order Random: lines without keys (a key's text and length are the whole line's but its LF).
    // With `numbered`, each line's LF is followed by the line's number in its list, 8 bytes
    // big-endian (CRunBuilder's numbered runs).
    CRunCursor(ListOrder order, std::size_t bufferSize, bool numbered = false);
    CRunCursor(const CRunCursor&) = delete;
    CRunCursor& operator=(const CRunCursor&) = delete;

    // Reads bytes `begin` to `end` of `file` (which outlives the cursor); `name` for errors.
    void Open(CFile& file, const std::string& name, std::uint64_t begin, std::uint64_t end);
    bool HasLine() const { return m_has; }
    const SortKey& Key() const { return m_key; }
    // The current line's key as a merge compares it: SortKey, or NumberedKey (numbered runs).
    template <class Key>
    const Key& Current() const
    {
        return m_key;
    }
    // Moves past the current line to the next one in the buffer, if the buffer holds it whole.
    void Advance()
    {
        m_has = Parse();
        if (!m_has && m_left == 0 && m_pos == m_end)
            m_done = true;
    }
    // No line parsed from the buffer any more, and the range has more: Refill is due.
    bool NeedsRefill() const { return !m_has && !m_done; }
    // Keeps the incomplete line, reads on and parses the first line. Raises "failed to read file".
    void Refill();

private:
    bool Parse();

    ListOrder m_order;
    std::size_t m_trailer; // bytes behind each LF
    std::size_t m_capacity;
    // Mapped straight from the kernel, so that it goes back whole when the merge ends (a merge
    // holds up to 128 MiB of these; the next step must not find them kept by the heap).
    CBlockMemory m_buffer;
    CFile* m_file = nullptr;
    const std::string* m_name = nullptr;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    std::uint64_t m_offset = 0; // next byte to read
    std::uint64_t m_left = 0;   // bytes of the range not read yet
    bool m_has = false;
    bool m_done = true;
    NumberedKey m_key{}; // its number stays 0 in a run without numbers
};
