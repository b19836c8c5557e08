#pragma once

#include "platform/CBlockMemory.h"
#include "platform/CFile.h"
#include "list/CLineArray.h"

#include <cstdint>
#include <string>

// Reads a list file in blocks and cuts each block into line entries that point into the block
// buffer. A line ends at LF; a CR before it stays in the line. A last line without LF is
// completed by an end mark in the file's delimiter style (CR LF when the first CR or LF of the
// first block is a CR, else LF). A line longer than the block comes in block-sized pieces.
// The reader owns its buffer, entries and file; entries stay valid until the next read or Open.
class CListReader {
public:
    CListReader();
    ~CListReader();
    CListReader(const CListReader&) = delete;
    CListReader& operator=(const CListReader&) = delete;

    // Raises "failed to open file" (with the name and the reason). Keeps the buffer when the
    // size is unchanged.
    void Open(const std::string& name, std::size_t blockSize);
    // The same for a file opened elsewhere, open for reading (a temporary file written earlier in
    // the run), read from its start; errors name `name`. Raises "failed to read file".
    void Open(CFile file, const std::string& name, std::size_t blockSize);
    void Close();
    // Next block cut into entries; false at end of file. Raises "failed to read file".
    bool NextBlock();
    // Next block as raw bytes (Data(), Filled()), with any incomplete line kept from NextBlock
    // in front; false at end of file.
    bool RawRead();

    CLineArray& Lines() { return m_lines; }
    const char* Data() const { return m_buffer.Data(); }
    std::size_t Filled() const { return m_filled; }
    std::size_t BlockSize() const { return m_blockSize; }
    const std::string& Name() const { return m_name; }
    // Bytes taken from the file so far, and its size when known (0 for a pipe): progress.
    std::uint64_t BytesRead() const { return m_bytesRead; }
    std::uint64_t FileSize() const { return m_fileSize; }
    // Where in the file the current block's first byte (Data()) lies.
    std::uint64_t BlockOffset() const { return m_blockOffset; }

private:
    void Start(const std::string& name, std::size_t blockSize);
    std::size_t ReadAfterCarry();
    // Adds the entries of [start, end) (end is the byte after the data; a LF follows it) and
    // returns where the incomplete last line begins.
    char* CutLines(char* start, char* end);

    CFile m_file;
    std::string m_name;
    CLineArray m_lines;
    bool m_styleKnown = false;
    bool m_crlf = false;
    std::uint64_t m_bytesRead = 0;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_blockOffset = 0;
    std::size_t m_blockSize = 0;
    CBlockMemory m_buffer; // blockSize + 2 bytes: room for the end mark behind a full block
    char* m_lineStart = nullptr;
    std::size_t m_carry = 0;
    std::size_t m_filled = 0;
};
