#include "list/CListReader.h"

#include "core/CEngineError.h"
#include "list/CListSource.h"
#include "list/EmailText.h"

#include "platform/CSystemError.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

CListReader::CListReader() = default;

CListReader::~CListReader() = default;

void CListReader::Open(const std::string& name, std::size_t blockSize)
{
    m_file.Close();
    if (!CListSource::OpenFile(name, m_file))
        throw CEngineError("failed to open file", name, CSystemError::Last());
    Start(name, blockSize);
}

void CListReader::Open(CFile file, const std::string& name, std::size_t blockSize)
{
    m_file = std::move(file);
    Start(name, blockSize);
}

void CListReader::Start(const std::string& name, std::size_t blockSize)
{
    m_name = name;
    m_bytesRead = 0;
    std::int64_t size = m_file.IsRegularFile() ? m_file.Size() : 0;
    m_fileSize = size > 0 ? std::uint64_t(size) : 0;
    m_styleKnown = false;
    m_crlf = false;
    if (blockSize != m_blockSize || !m_buffer.Data()) {
        m_blockSize = blockSize;
        if (!m_buffer.Allocate(blockSize + 2)) {
            m_blockSize = 0;
            throw CEngineError("failed to allocate memory", name, CSystemError::Last());
        }
    }
    m_lineStart = m_buffer.Data();
    m_carry = 0;
    m_filled = 0;
    m_linesEnd = 0;
    m_endMark = 0;
    m_blockOffset = 0;
    m_linesBefore = 0;
    m_emptyLines = 0;
    m_lines.Clear();
}

void CListReader::Close()
{
    m_file.Close();
    m_styleKnown = false;
    m_crlf = false;
    m_lineStart = m_buffer.Data();
    m_carry = 0;
    m_lines.Clear();
    m_linesEnd = 0;
    m_endMark = 0;
}

std::size_t CListReader::ReadAfterCarry()
{
    char* buffer = m_buffer.Data();
    if (m_carry > 0 && m_lineStart != buffer)
        std::memmove(buffer, m_lineStart, m_carry);
    // A line that fills the block may still end right behind it: its LF goes into the room
    // kept for the end mark. Any other byte there makes the line longer than a block.
    const std::size_t room = m_carry < m_blockSize ? m_blockSize - m_carry : 1;
    const std::int64_t got = m_file.Read(buffer + m_carry, room);
    if (got < 0)
        throw CEngineError(m_readFailure, m_name, CSystemError::Last());
    if (m_carry == m_blockSize && got == 1 && buffer[m_blockSize] != '\n')
        BadLine(buffer);
    m_bytesRead += std::uint64_t(got);
    return std::size_t(got);
}

void CListReader::DecideStyle()
{
    const char* buffer = m_buffer.Data();
    for (std::size_t i = 0; i < m_filled; ++i) {
        if (buffer[i] == '\r' || buffer[i] == '\n') {
            m_crlf = buffer[i] == '\r';
            break;
        }
    }
    m_styleKnown = true;
}

bool CListReader::NextBlock()
{
    char* buffer = m_buffer.Data();
    // What the previous block consumed: its lines, and the bytes before its incomplete line.
    m_linesBefore += m_lines.Count() + m_emptyLines;
    m_blockOffset += std::uint64_t(m_lineStart - buffer);
    m_lines.Clear();
    m_emptyLines = 0;
    m_linesEnd = 0;
    m_endMark = 0;
    if (!m_file.IsOpen())
        return false;
    const std::size_t got = ReadAfterCarry();
    if (got == 0 && m_carry == 0)
        return false;
    m_filled = got + m_carry;
    if (!m_styleKnown)
        DecideStyle();
    if (got == 0) {
        // The end of the file completes its last line; a CR there is the mark's own.
        if (buffer[m_filled - 1] == '\r' || !m_crlf) {
            buffer[m_filled] = '\n';
            m_endMark = 1;
        } else {
            buffer[m_filled] = '\r';
            buffer[m_filled + 1] = '\n';
            m_endMark = 2;
        }
        m_filled += m_endMark;
    }

    m_carry = 0;
    char* end = buffer + m_filled;
    char* start = CutLines(buffer, end);
    m_carry = std::size_t(end - start);
    m_lineStart = start;
    m_linesEnd = std::size_t(start - buffer);
    return true;
}

char* CListReader::CutLines(char* start, char* end)
{
    CLineArray& lines = m_lines;
    std::size_t empty = 0;
    auto add = [&](char* lf) {
        if (emailtext::IsEmail(start, std::size_t(lf - start)))
            lines.Add(start, std::int32_t(lf - start));
        else
            ++empty;
        start = lf + 1;
    };
#ifdef __SSE2__
    // Sixty-four bytes at a time: four compares give one mask with every LF of the chunk, so a
    // short line costs a bit scan instead of a call, and the loop over the mask ends (and
    // mispredicts) once per chunk rather than once per line. A CR is in order when the next bit
    // of the LF mask is set; only the others are looked at one by one.
    const __m128i lf16 = _mm_set1_epi8('\n');
    const __m128i cr16 = _mm_set1_epi8('\r');
    auto mask16 = [](const char* q, __m128i byte) {
        return std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), byte))));
    };
    auto mask64 = [&](const char* q, __m128i byte) {
        return mask16(q, byte) | mask16(q + 16, byte) << 16 | mask16(q + 32, byte) << 32 | mask16(q + 48, byte) << 48;
    };
    char* p = start;
    while (p + 64 <= end) {
        std::uint64_t mask = mask64(p, lf16);
        if (const std::uint64_t crs = mask64(p, cr16) & ~(mask >> 1))
            CheckCrs(p, crs, end);
        while (mask) {
            add(p + __builtin_ctzll(mask));
            mask &= mask - 1;
        }
        p += 64;
    }
    for (; p < end; p += 64) {
        const std::size_t n = std::min<std::size_t>(64, std::size_t(end - p));
        std::uint64_t mask = 0;
        std::uint64_t crs = 0;
        for (std::size_t i = 0; i < n; ++i) {
            mask |= std::uint64_t(p[i] == '\n') << i;
            crs |= std::uint64_t(p[i] == '\r') << i;
        }
        if (crs & ~(mask >> 1))
            CheckCrs(p, crs & ~(mask >> 1), end);
        for (; mask; mask &= mask - 1)
            add(p + __builtin_ctzll(mask));
    }
#else
    for (const char* cr = start; (cr = static_cast<const char*>(std::memchr(cr, '\r', std::size_t(end - cr)))); ++cr)
        CheckCrs(cr, 1, end);
    for (char* lf; start < end && (lf = static_cast<char*>(std::memchr(start, '\n', std::size_t(end - start))));)
        add(lf);
#endif
    m_emptyLines = empty;
    return start;
}

void CListReader::CheckCrs(const char* chunk, std::uint64_t crs, const char* end) const
{
    for (; crs; crs &= crs - 1) {
        const char* cr = chunk + __builtin_ctzll(crs);
        if (cr + 1 < end && cr[1] != '\n')
            BadLine(cr);
    }
}

void CListReader::BadLine(const char* at) const
{
    const char* buffer = m_buffer.Data();
    const std::uint64_t line = m_linesBefore + std::uint64_t(std::count(buffer, at, '\n')) + 1;
    const std::uint64_t byte = m_blockOffset + std::uint64_t(at - buffer) + 1;
    throw CEngineError(kBadLineText, m_name, "line " + std::to_string(line) + ", byte " + std::to_string(byte));
}
