#pragma once

#include "core/AsciiCase.h"
#include "filter/CFilterShape.h"

#include "platform/CBlockMemory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Answers "does this text contain any of the patterns", ignoring the case of ASCII letters.
// Patterns are given already upper-cased; texts are folded while they are scanned.
//
// Compact: every array is allocated once, at construction, at the size a CFilterShape measured
// for the patterns to come, straight from the kernel (so it goes back whole when the matcher
// dies), and nothing is allocated while patterns are added or the matcher is built.
//   1 to 3 bytes: one bit each in a table of every byte value, pair or triple.
//   4 to 7 bytes: a hash set of the pattern itself packed in 64 bits, behind a sieve of the
//                 first four bytes.
//   8 bytes or more: records {first eight bytes, where the rest lies, its length} sorted, the
//                 rest in one byte buffer, a hash table from the first eight bytes to the first
//                 record that begins with them, and a sieve of those eight bytes. Records that
//                 begin with another record's pattern (duplicates included) are dropped before
//                 the table is built, so the records that share their first eight bytes form a
//                 prefix-free, sorted run in which a binary search finds the only candidate.
// At every text position a window that no pattern begins with is passed over after a bit test;
// the rest cost a hash probe and a comparison. Not safe for concurrent use while being built;
// Matches is const and keeps no state.
class CFilterMatcher {
public:
    // Matches nothing.
    CFilterMatcher() = default;
    // Room for the patterns measured by `shape`. Raises "failed to allocate memory".
    explicit CFilterMatcher(const CFilterShape& shape);
    CFilterMatcher(const CFilterMatcher&) = delete;
    CFilterMatcher& operator=(const CFilterMatcher&) = delete;

    // Adds an upper-cased pattern (an empty one is ignored). False when it does not fit the shape
    // the matcher was made for (the pattern is then not added).
    bool Add(std::string_view pattern);
    // Makes the added patterns searchable; call once, after the last Add.
    void Build();

    bool Matches(const char* text, std::size_t length) const
    {
        if (m_empty)
            return false;
        unsigned char folded[kSegment + 16];
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        for (std::size_t start = 0;; start += kSegment) {
            // Each segment is folded with the eight bytes after it, for the windows that begin
            // near its end; past the text's end, eight zero bytes.
            std::size_t positions = length - start < kSegment ? length - start : kSegment;
            std::size_t have = length - start < kSegment + 8 ? length - start : kSegment + 8;
            ascii::CopyUpper(folded, p + start, have);
            std::memset(folded + have, 0, 8);
            if (Scan(folded, positions, p + start, length - start))
                return true;
            if (length - start <= kSegment)
                return false;
        }
    }

    // Bytes allocated; all of it is allocated at construction, so this is also the peak.
    std::uint64_t Memory() const { return m_memory; }
    // Patterns searched for after Build (duplicates and patterns that begin with another long
    // pattern are dropped; short and mid patterns count once each).
    std::uint64_t PatternCount() const;

private:
    static constexpr std::size_t kSegment = 4096;

    struct LongRecord {
        std::uint64_t head; // the first eight bytes, big-endian: records sort by it
        std::uint32_t rest; // offset of the bytes after the first eight
        std::uint32_t restLength;
    };
    static_assert(sizeof(LongRecord) == CFilterShape::kLongRecordSize);

    static std::uint64_t LoadBigEndian64(const unsigned char* p)
    {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return __builtin_bswap64(v);
    }
    static std::uint64_t Mix(std::uint64_t v)
    {
        v ^= v >> 31;
        v *= 0x9E3779B97F4A7C15ull;
        v ^= v >> 29;
        v *= 0xBF58476D1CE4E5B9ull;
        return v ^ (v >> 32);
    }
    static std::uint64_t SlotOf(std::uint64_t key, std::uint64_t slots)
    {
        return (Mix(key) & 0xFFFFFFFFu) * slots >> 32;
    }
    static bool TestBit(const std::uint64_t* bits, std::uint64_t i) { return bits[i >> 6] >> (i & 63) & 1; }
    static void SetBit(std::uint64_t* bits, std::uint64_t i) { bits[i >> 6] |= std::uint64_t(1) << (i & 63); }
    // Sieve positions: the top bits of a multiplicative hash.
    std::uint64_t MidSieveIndex(std::uint64_t window) const
    {
        return (std::uint32_t(window >> 32) * 0x9E3779B1u) >> m_midSieveShift;
    }
    std::uint64_t LongSieveIndex(std::uint64_t head) const
    {
        return (head * 0x9E3779B97F4A7C15ull) >> m_longSieveShift;
    }

    // True when a pattern begins at one of the first `positions` bytes of `text`, which has
    // `length` bytes; `folded` holds its first positions + 8 bytes folded, zero past `length`.
    bool Scan(const unsigned char* folded, std::size_t positions, const unsigned char* text, std::size_t length) const;
    bool MidContains(std::uint64_t key) const;
    // True when a long pattern that begins with `head` continues with a prefix of rest[0..length).
    bool LongMatches(std::uint64_t head, const unsigned char* rest, std::size_t length) const;
    // < 0, 0 (record's rest is a prefix of the text's rest), > 0, in the records' sort order.
    int CompareRest(const LongRecord& r, const unsigned char* rest, std::size_t length) const;
    bool Allocate(CBlockMemory& block, std::uint64_t bytes);

    bool m_empty = true;
    std::uint64_t m_memory = 0;
    std::array<std::uint64_t, 4> m_single{};
    bool m_hasSingle = false;
    CBlockMemory m_double; // 2^16 bits
    CBlockMemory m_triple; // 2^24 bits

    CBlockMemory m_midSet; // 64-bit keys: the pattern in the high bytes, its length in the lowest
    std::uint64_t m_midSlots = 0;
    std::uint64_t m_midCapacity = 0;
    std::uint64_t m_midCount = 0;
    unsigned m_midLengths = 0; // bit n: a pattern of n bytes
    CBlockMemory m_midSieve;
    unsigned m_midSieveShift = 32;

    CBlockMemory m_records;
    std::uint64_t m_longCapacity = 0;
    std::uint64_t m_longCount = 0;
    CBlockMemory m_rests;
    std::uint64_t m_restCapacity = 0;
    std::uint64_t m_restUsed = 0;
    CBlockMemory m_anchors; // record index + 1, 0 when free
    std::uint64_t m_anchorSlots = 0;
    CBlockMemory m_longSieve;
    unsigned m_longSieveShift = 64;
};
