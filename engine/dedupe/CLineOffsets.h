#pragma once

#include "list/CTempFile.h"

#include <cstdint>
#include <string>
#include <vector>

class CFile;

// Where each line of a list begins, written to a file in the run directory while the
// order-keeping duplicate removal first reads the list, so that a line kept earlier can be read
// again by its number when a later copy of it is dropped (for the record of removed emails).
// Eight bytes a line on disk, a fixed buffer in memory. Worker thread only.
class CLineOffsets {
public:
    explicit CLineOffsets(const std::string& directory);
    // The next line begins at `offset`. Raises "failed to write data".
    void Add(std::uint64_t offset)
    {
        m_buffer.push_back(offset);
        if (m_buffer.size() == kBuffered)
            Flush();
    }
    // The text of line `ordinal` in `list`, without its line end; it is about `length` bytes
    // long (the same once letter case is folded as the line that repeats it). Raises "failed to
    // read file".
    std::string TextOf(std::uint64_t ordinal, CFile& list, std::size_t length);

private:
    static constexpr std::size_t kBuffered = 8192;
    void Flush();

    std::string m_directory;
    CTempFile m_file;
    std::vector<std::uint64_t> m_buffer;
    std::uint64_t m_written = 0; // offsets in the file
};
