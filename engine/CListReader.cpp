#include "CListReader.h"

#include "CDomainLineArray.h"
#include "CEngineError.h"
#include "CRandomLineArray.h"

#include <cstring>
#include <new>

CListReader::CListReader(int kind, CRandomGenerator* random) : m_kind(kind)
{
    if (kind == 1)
        m_lines = std::make_unique<CDomainLineArray>();
    else if (kind == 2 && random)
        m_lines = std::make_unique<CRandomLineArray>(*random);
    else
        m_lines = std::make_unique<CLineArray>();
}

CListReader::~CListReader() = default;

void CListReader::Open(const std::string& name, std::size_t blockSize)
{
    m_file.Close();
    if (!m_file.OpenRead(name))
        throw CEngineError("failed to open file");
    m_styleKnown = false;
    m_crlf = false;
    if (blockSize != m_blockSize || !m_buffer) {
        m_buffer.reset();
        m_blockSize = blockSize;
        // Two spare bytes hold the end mark behind a full block.
        m_buffer.reset(new (std::nothrow) char[blockSize + 2]);
        if (!m_buffer) {
            m_blockSize = 0;
            throw CEngineError("failed to allocate memory");
        }
    }
    m_lineStart = m_buffer.get();
    m_carry = 0;
    m_filled = 0;
}

void CListReader::Close()
{
    m_file.Close();
    m_styleKnown = false;
    m_crlf = false;
    m_lineStart = m_buffer.get();
    m_carry = 0;
}

std::size_t CListReader::ReadAfterCarry()
{
    char* buffer = m_buffer.get();
    if (m_carry > 0 && m_lineStart != buffer)
        std::memmove(buffer, m_lineStart, m_carry);
    std::int64_t got = 0;
    if (m_carry < m_blockSize) {
        got = m_file.Read(buffer + m_carry, m_blockSize - m_carry);
        if (got < 0)
            throw CEngineError("failed to read file");
    }
    return std::size_t(got);
}

bool CListReader::NextBlock()
{
    m_lines->Clear();
    if (!m_file.IsOpen())
        return false;
    std::size_t got = ReadAfterCarry();
    if (got == 0 && m_carry == 0)
        return false;
    char* buffer = m_buffer.get();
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
    char* start = buffer;
    CLineArray& lines = *m_lines;
    while (start < end) {
        // The end mark guarantees a LF within the buffer.
        auto* lf = static_cast<char*>(std::memchr(start, '\n', std::size_t(end - start) + 2));
        if (lf >= end) {
            m_carry = std::size_t(end - start);
            break;
        }
        if (lf > start)
            lines.Add(start, std::int32_t(lf - start));
        start = lf + 1;
    }
    m_lineStart = start;
    return true;
}

bool CListReader::RawRead()
{
    if (!m_file.IsOpen())
        return false;
    std::size_t got = ReadAfterCarry();
    if (got == 0 && m_carry == 0)
        return false;
    m_filled = got + m_carry;
    m_carry = 0;
    m_lineStart = m_buffer.get();
    return true;
}
