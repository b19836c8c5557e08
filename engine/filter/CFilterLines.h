#pragma once

#include "list/CListReader.h"
#include "list/CListSource.h"

#include <cstdint>
#include <string>

class CRunContext;

// The filter file, line by line: the one place that reads it. Each line comes with its text
// as written (without its line end, open to be prepared in place) and where it lies in the file,
// so that a line can be shown again as written (TextAt) and named by its number (LineNumberAt).
// Empty lines are passed over.
class CFilterLines {
public:
    struct Line {
        char* text;
        std::size_t length;
        std::uint64_t position; // the offset of its first byte in the file
    };

    // Read through a CListSource: a FIFO or standard input is kept in a file first.
    CFilterLines(CRunContext& context, const std::string& name, std::size_t blockSize);
    ~CFilterLines();
    // From the first line (again). Raises "failed to open file" naming the file; false when
    // the run was stopped while a FIFO had no writer.
    bool Rewind();
    // Counts the line ends of the whole file (a quick bound of its lines), then rewinds.
    // Raises "failed to read file".
    std::uint64_t CountLineEnds();
    // The next line; false at the end. Raises "failed to read file".
    bool Next(Line& line);

    const std::string& Name() const { return m_name; }
    std::uint64_t FileSize() const { return m_reader.FileSize(); }
    std::uint64_t BytesRead() const { return m_reader.BytesRead(); }
    // The line at `position` as written, without its line end. Raises "failed to read file".
    std::string TextAt(std::uint64_t position);
    // The number of the line at `position`, the first line being 1.
    std::uint64_t LineNumberAt(std::uint64_t position);

private:
    std::string m_name;
    std::size_t m_blockSize;
    CListSource m_source;
    CListReader m_reader;
    std::size_t m_next = 0; // entry of the current block
    CFile m_lookup;         // for TextAt and LineNumberAt, opened on first use
    std::uint64_t m_lastPosition = ~std::uint64_t(0);
    std::string m_lastText;
};
