#include "list/CListReader.h"

#include "core/CEngineError.h"

#include "platform/CSystemError.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <new>

CListReader::CListReader() = default;

CListReader::~CListReader() = default;

void CListReader::Open(const std::string& name, std::size_t blockSize)
{
    m_file.Close();
    if (!m_file.OpenRead(name))
        throw CEngineError("failed to open file", name, CSystemError::Last());
    Start(name, blockSize);
}

void CListReader::Open(CFile file, const std::string& name, std::size_t blockSize)
{
    m_file = std::move(file);
    if (!m_file.Seek(0))
        throw CEngineError("failed to read file", name, CSystemError::Last());
    Start(name, blockSize);
}

void CListReader::Start(const std::string& name, std::size_t blockSize)
{
    m_name = name;
    m_bytesRead = 0;
    m_blockOffset = 0;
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
}

void CListReader::Close()
{
    m_file.Close();
    m_styleKnown = false;
    m_crlf = false;
    m_lineStart = m_buffer.Data();
    m_carry = 0;
}

std::size_t CListReader::ReadAfterCarry()
{
    char* buffer = m_buffer.Data();
    if (m_carry > 0 && m_lineStart != buffer)
        std::memmove(buffer, m_lineStart, m_carry);
    std::int64_t got = 0;
    if (m_carry < m_blockSize) {
        got = m_file.Read(buffer + m_carry, m_blockSize - m_carry);
        if (got < 0)
            throw CEngineError("failed to read file", m_name, CSystemError::Last());
    }
    m_bytesRead += std::uint64_t(got);
    return std::size_t(got);
}

bool CListReader::NextBlock()
{
    m_lines.Clear();
    if (!m_file.IsOpen())
        return false;
    m_blockOffset = m_bytesRead - m_carry;
    std::size_t got = ReadAfterCarry();
    if (got == 0 && m_carry == 0)
        return false;
    char* buffer = m_buffer.Data();
    m_filled = got + m_carry;

    if (!m_styleKnown) {
        for (std::size_t i = 0; i < m_filled; ++i) {
            if (buffer[i] == '\r' || buffer[i] == '\n') {
                m_crlf = buffer[i] == '\r';
                break;
            }
        }
        m_styleKnown = true;
    }
    if (m_crlf) {
        buffer[m_filled] = '\r';
        buffer[m_filled + 1] = '\n';
    } else {
        buffer[m_filled] = '\n';
    }
    if (got == 0)
        m_filled += m_crlf ? 2 : 1; // completes a last line that has no LF

    m_carry = 0;
    char* end = buffer + m_filled;
    char* start = CutLines(buffer, end);
    if (start < end)
        m_carry = std::size_t(end - start);
    m_lineStart = start;
    return true;
}

char* CListReader::CutLines(char* start, char* end)
{
    CLineArray& lines = m_lines;
    auto add = [&](char* lf) {
        if (lf > start)
            lines.Add(start, std::int32_t(lf - start));
        start = lf + 1;
    };
#ifdef __SSE2__
    // Sixty-four bytes at a time: four compares give one mask with every LF of the chunk, so a
    // short line costs a bit scan instead of a call, and the loop over the mask ends (and
    // mispredicts) once per chunk rather than once per line.
    const __m128i lf16 = _mm_set1_epi8('\n');
    auto mask16 = [&](const char* q) {
        return std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), lf16))));
    };
    char* p = start;
    while (p + 64 <= end) {
        std::uint64_t mask = mask16(p) | mask16(p + 16) << 16 | mask16(p + 32) << 32 | mask16(p + 48) << 48;
        while (mask) {
            add(p + __builtin_ctzll(mask));
            mask &= mask - 1;
        }
        p += 64;
    }
    for (; p < end; ++p)
        if (*p == '\n')
            add(p);
#else
    for (char* lf; start < end && (lf = static_cast<char*>(std::memchr(start, '\n', std::size_t(end - start))));)
        add(lf);
#endif
    return start;
}

bool CListReader::RawRead()
{
    if (!m_file.IsOpen())
        return false;
    m_blockOffset = m_bytesRead - m_carry;
    std::size_t got = ReadAfterCarry();
    if (got == 0 && m_carry == 0)
        return false;
    m_filled = got + m_carry;
    m_carry = 0;
    m_lineStart = m_buffer.Data();
    return true;
}
