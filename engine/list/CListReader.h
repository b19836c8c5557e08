#pragma once

#include "platform/CBlockMemory.h"
#include "platform/CFile.h"
#include "list/CLineArray.h"

#include <cstdint>
#include <string>

// Reads a list file in blocks and cuts each block into line entries that point into the block
// buffer. A line ends at LF; a CR before it stays in the entry (emailtext: it is the line's end,
// no part of the email). A line that is empty without its line end (a lone CR too) is no entry:
// an empty line, skipped and not counted. A last line without LF is completed by an end mark in
// the file's delimiter style (CR LF when the first CR or LF of the first block is a CR, else LF;
// only the LF when the line already ends with a CR).
// The reader checks every line as it cuts it: a line that holds a CR anywhere but right before
// its LF (or as the file's last byte), or whose bytes (without the LF) do not fit in a block,
// cannot be an address, and cutting it would corrupt the list; NextBlock raises
// "line too long or not ended by a line feed" naming the file, the line and the byte.
// The reader owns its buffer, entries and file; entries stay valid until the next read or Open.
class CListReader {
public:
    static constexpr const char* kBadLineText = "line too long or not ended by a line feed";

    CListReader();
    ~CListReader();
    CListReader(const CListReader&) = delete;
    CListReader& operator=(const CListReader&) = delete;

    // Opens the list as CListSource::OpenFile does (standard input through its descriptor, a
    // FIFO once its writer has come); raises "failed to open file" (with the name and the
    // reason). Keeps the buffer when the size is unchanged.
    void Open(const std::string& name, std::size_t blockSize);
    // The same for a file opened elsewhere, read from where it stands; errors name `name`.
    void Open(CFile file, const std::string& name, std::size_t blockSize);
    void Close();
    // Next block cut into entries; false at end of file. Raises the read failure text ("failed
    // to read file" unless set otherwise) and the bad line text.
    bool NextBlock();
    // The text a failed read raises from now on (a string literal).
    void SetReadFailureText(const char* text) { m_readFailure = text; }

    CLineArray& Lines() { return m_lines; }
    const CLineArray& Lines() const { return m_lines; }
    const char* Data() const { return m_buffer.Data(); }
    // The end of the buffer the entries lie in: the bytes up to it may be read (beyond
    // LinesEnd() they are no lines of the block).
    const char* BufferEnd() const { return m_buffer.Data() + m_buffer.Size(); }
    // The bytes at Data() that hold the current block's complete lines, empty lines included:
    // what the file holds there, plus the end mark when the block completes a last line.
    std::size_t LinesEnd() const { return m_linesEnd; }
    // The bytes at the end of LinesEnd() that are the reader's end mark, not the file's (0 to 2).
    std::size_t EndMark() const { return m_endMark; }
    // Empty lines (a lone CR too) in the current block: without any, its entries lie side by
    // side.
    std::size_t EmptyLines() const { return m_emptyLines; }
    // The list's line end, from the first CR or LF of its first block: CR LF or LF.
    bool CrLf() const { return m_crlf; }
    std::size_t BlockSize() const { return m_blockSize; }
    const std::string& Name() const { return m_name; }
    // Bytes taken from the file so far, and its size when known (0 for a pipe): progress.
    std::uint64_t BytesRead() const { return m_bytesRead; }
    std::uint64_t FileSize() const { return m_fileSize; }
    // Where in the file the current block's first byte (Data()) lies.
    std::uint64_t BlockOffset() const { return m_blockOffset; }

private:
    void Start(const std::string& name, std::size_t blockSize);
    // Moves the incomplete line to the buffer's start and reads behind it; when that line fills
    // the whole block, reads the one byte that may still end it. Returns the bytes read.
    std::size_t ReadAfterCarry();
    void DecideStyle();
    // Adds the entries of [start, end) and returns where the incomplete last line begins.
    char* CutLines(char* start, char* end);
    // Raises the bad line text unless each CR of the 64 bytes at `chunk` whose bit is set in
    // `crs` is followed by a LF or is the last byte before `end` (whose follower is not read yet).
    void CheckCrs(const char* chunk, std::uint64_t crs, const char* end) const;
    // The bad line text for the byte at `at` of the buffer, or for the line that starts there.
    [[noreturn]] void BadLine(const char* at) const;

    CFile m_file;
    std::string m_name;
    const char* m_readFailure = "failed to read file";
    CLineArray m_lines;
    bool m_styleKnown = false;
    bool m_crlf = false;
    std::uint64_t m_bytesRead = 0;
    std::uint64_t m_fileSize = 0;
    std::size_t m_blockSize = 0;
    CBlockMemory m_buffer; // blockSize + 2 bytes: room for the end mark behind a full block
    char* m_lineStart = nullptr;
    std::size_t m_carry = 0;
    std::size_t m_filled = 0;
    std::size_t m_linesEnd = 0;
    std::size_t m_endMark = 0;
    // Where the buffer's first byte lies in what was read, and the lines (LFs) before it: the
    // place a bad line is reported at.
    std::uint64_t m_blockOffset = 0;
    std::uint64_t m_linesBefore = 0;
    std::size_t m_emptyLines = 0; // in the current block
};
