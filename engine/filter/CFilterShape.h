#pragma once

#include <cstddef>
#include <cstdint>

// The size of a filter matcher before it exists, counted from the lengths of the prepared lines
// it will hold. The filter action measures the filter file with it to cut the file into parts
// whose matchers fit the memory budget; the matcher then allocates each of its arrays once, at
// the size the shape gives, and never more.
//
// A line of 1 to 3 bytes sets a bit in a fixed table (2 MiB for the three-byte one); a line of
// 4 to 7 bytes costs a slot pair in a hash set and a few bits of a sieve; a longer line costs a
// 16-byte record, its bytes after the first eight, an anchor slot pair and a few sieve bits.
// Memory() is at most 8 bytes per line byte plus kFixedMemory.
class CFilterShape {
public:
    // Tables whose size does not depend on the lines (the short-line tables, page rounding).
    static constexpr std::uint64_t kFixedMemory = (std::uint64_t(1) << 21) + 8192 + 16 * 4096;

    // Counts one prepared, non-blank line of `length` bytes.
    void Add(std::size_t length);
    // Bytes the matcher built to this shape allocates, its peak (construction included).
    std::uint64_t Memory() const;
    // False when the lines are too many for the matcher's 32-bit indexes.
    bool Indexable() const;

    std::uint64_t Lines() const { return m_lines; }
    std::uint64_t Bytes() const { return m_bytes; }
    bool HasLength(std::size_t length) const { return length <= 3 && (m_shortLengths >> length & 1); }
    std::uint64_t MidLines() const { return m_mid; }
    std::uint64_t LongLines() const { return m_long; }
    std::uint64_t LongTailBytes() const { return m_longTail; }

    // Array sizes, shared with the matcher so that both count the same bytes.
    static std::uint64_t SlotsFor(std::uint64_t lines) { return 2 * lines + 1; }
    static std::uint64_t SieveBitsFor(std::uint64_t lines);
    static std::uint64_t Pages(std::uint64_t bytes) { return (bytes + 4095) / 4096 * 4096; }
    static constexpr std::uint64_t kLongRecordSize = 16;

private:
    std::uint64_t m_lines = 0;
    std::uint64_t m_bytes = 0;
    unsigned m_shortLengths = 0; // bit n: a line of n bytes (1..3)
    std::uint64_t m_mid = 0;     // lines of 4..7 bytes
    std::uint64_t m_long = 0;    // lines of 8 bytes or more
    std::uint64_t m_longTail = 0;
};
