#include "filter/CFilterShape.h"

#include <bit>

static_assert(CFilterShape::kFixedMemory <= (std::uint64_t(4) << 20), "fixed tables stay within 4 MiB");

void CFilterShape::Add(std::size_t length)
{
    if (length == 0)
        return;
    ++m_lines;
    m_bytes += length;
    if (length <= 3) {
        m_shortLengths |= 1u << length;
    } else if (length < 8) {
        ++m_mid;
    } else {
        ++m_long;
        m_longTail += length - 8;
    }
}

std::uint64_t CFilterShape::SieveBitsFor(std::uint64_t lines)
{
    // Sixteen bits a line: a window that begins no line passes the sieve about once in sixteen.
    return std::bit_ceil(std::uint64_t(64) > 16 * lines ? std::uint64_t(64) : 16 * lines);
}

std::uint64_t CFilterShape::Memory() const
{
    std::uint64_t bytes = 0;
    if (HasLength(2))
        bytes += Pages(8192);
    if (HasLength(3))
        bytes += Pages(std::uint64_t(1) << 21);
    if (m_mid > 0)
        bytes += Pages(8 * SlotsFor(m_mid)) + Pages(SieveBitsFor(m_mid) / 8);
    if (m_long > 0) {
        bytes += Pages(kLongRecordSize * m_long) + Pages(m_longTail) + Pages(4 * SlotsFor(m_long)) +
                 Pages(SieveBitsFor(m_long) / 8);
    }
    return bytes;
}

bool CFilterShape::Indexable() const
{
    return m_mid < (std::uint64_t(1) << 31) && m_long < (std::uint64_t(1) << 31) &&
           m_longTail < (std::uint64_t(1) << 32);
}
