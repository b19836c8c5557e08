#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/AsciiCase.h"
#include "core/CJobOptions.h"
#include "list/EmailText.h"

// A line as the sort sees it: its email (emailtext: the line without its line end) and the first
// 24 bytes of its key cached as three big-endian words of folded bytes (ASCII letters upper
// case, zero padded), compared first so that most comparisons never touch the text.
//
// The order: emails compare with ASCII letters folded to upper case, as unsigned bytes over
// their whole length, a proper prefix first; emails equal so are ordered by their own bytes, and
// equal emails by their line ends (LF before CR LF), so that only identical lines are equal.
// Entire email: the order of `LC_ALL=C sort -f`; words: bytes 0-23. Domain: the domain (after
// the last '@'), then the user name before it, both folded, then the bytes; lines without '@'
// after all others, among themselves in the order of entire emails; words: domain bytes 0-15,
// then user bytes 0-7, or for a line without '@' all ones, then its bytes 0-15.
//
// The order of lines is decided in this header alone: the domain (FindDomain), the keys' words
// (Make), the buckets (Bucket) and the comparison (CompareIn).
struct SortKey {
    std::uint64_t word[3];
    const char* text; // the email; its line end follows at text[length]
    std::uint32_t length;
    // Domain order: where the domain begins, behind the last '@'; 0 when there is no '@'.
    std::uint32_t at;
};

// A line of the duplicate search: its key and its number in the list. Records with equal
// emails keep the order of their numbers, so that the first of them is the list's first.
struct NumberedKey : SortKey {
    std::uint64_t number;
};

namespace sortkey {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// Index of the first byte equal to `c` in the little-endian word, 8 when there is none.
inline unsigned FindByte(std::uint64_t word, unsigned char c)
{
    std::uint64_t x = word ^ (kOnes * c);
    std::uint64_t found = (x - kOnes) & ~x & (kOnes << 7);
    return found ? unsigned(__builtin_ctzll(found)) >> 3 : 8;
}

// Index of the last byte equal to `c` among the first n (may be out of 0..8) bytes of the
// little-endian word, 8 when there is none.
inline unsigned FindLastByte(std::uint64_t word, unsigned char c, std::ptrdiff_t n)
{
    if (n <= 0)
        return 8;
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
    const std::uint64_t x = word ^ (kOnes * c);
    // Exact for every byte (no borrow from a lower one): the top bit of each zero byte of x.
    std::uint64_t found = ~(((x & kLow7) + kLow7) | x | kLow7);
    if (n < 8)
        found &= (std::uint64_t(1) << (8 * n)) - 1;
    return found ? unsigned(63 - __builtin_clzll(found)) >> 3 : 8;
}

// Where the domain of an email begins: behind its last '@' (emailtext::LastAt); 0 when there is
// no '@'.
inline std::uint32_t FindDomain(const char* text, std::size_t length)
{
    const std::size_t at = emailtext::LastAt({text, length});
    return at == std::string_view::npos ? 0 : std::uint32_t(at + 1);
}

// The same for an email whose first 24 bytes are at hand as three raw (little-endian) loads r0,
// r1, r2, which may reach past its end: most lines need no more.
inline std::uint32_t FindDomain(const char* text, std::size_t length, std::uint64_t r0, std::uint64_t r1, std::uint64_t r2)
{
    if (length > 24)
        return FindDomain(text, length);
    const auto n = std::ptrdiff_t(length);
    unsigned i;
    if ((i = FindLastByte(r2, '@', n - 16)) < 8)
        return 16 + i + 1;
    if ((i = FindLastByte(r1, '@', n - 8)) < 8)
        return 8 + i + 1;
    if ((i = FindLastByte(r0, '@', n)) < 8)
        return i + 1;
    return 0;
}

// Key word of a raw (little-endian) load of 8 bytes of which the first n (may be out of 0..8)
// belong to the text: big-endian, folded, zero padded.
inline std::uint64_t WordOf(std::uint64_t raw, std::ptrdiff_t n)
{
    if (n <= 0)
        return 0;
    std::uint64_t v = ascii::UpperWord(__builtin_bswap64(raw));
    return n >= 8 ? v : v & (~std::uint64_t(0) << (8 * (8 - n)));
}

// The big-endian, folded value of the 8 bytes at p.
inline std::uint64_t FoldedWord(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return ascii::UpperWord(__builtin_bswap64(v));
}

// Key word of the n bytes at p (at most 8 count): big-endian, folded, zero padded; memory up to
// `limit` may be read.
inline std::uint64_t Load(const char* p, std::ptrdiff_t n, const char* limit)
{
    if (n <= 0)
        return 0;
    if (limit - p >= 8) {
        std::uint64_t raw;
        std::memcpy(&raw, p, 8);
        return WordOf(raw, n);
    }
    std::uint64_t v = 0;
    for (std::ptrdiff_t i = 0; i < n && i < 8; ++i)
        v |= std::uint64_t(ascii::Upper(static_cast<unsigned char>(p[i]))) << (8 * (7 - i));
    return v;
}

// Three-way order of two texts folded, for texts whose first `known` (at least 8) bytes, as far
// as they reach, are equal once folded: the folded bytes as unsigned values, then the shorter
// first. The bytes after `known` are compared a word at a time, read inside the texts.
inline int CompareAfter(const char* a, std::size_t na, const char* b, std::size_t nb, std::size_t known)
{
    const std::size_t n = na < nb ? na : nb;
    for (std::size_t pos = known; pos < n; pos += 8) {
        // Bytes before `pos` are equal folded, so the last word may end at n, overlapping them.
        const std::size_t at = n - pos < 8 ? n - 8 : pos;
        const std::uint64_t x = FoldedWord(a + at), y = FoldedWord(b + at);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return (na > nb) - (na < nb);
}

// Key of an email of `length` bytes for the domain order, its domain beginning at `at`
// (FindDomain); `limit` is the end of the readable memory behind the text.
inline void MakeDomain(SortKey& k, const char* text, std::uint32_t length, std::uint32_t at, const char* limit)
{
    k.text = text;
    k.length = length;
    k.at = at;
    if (at == 0) {
        k.word[0] = ~std::uint64_t(0);
        k.word[1] = Load(text, std::ptrdiff_t(length), limit);
        k.word[2] = Load(text + 8, std::ptrdiff_t(length) - 8, limit);
        return;
    }
    const char* domain = text + at;
    const std::ptrdiff_t n = std::ptrdiff_t(length - at);
    k.word[0] = Load(domain, n, limit);
    k.word[1] = Load(domain + 8, n - 8, limit);
    k.word[2] = Load(text, std::ptrdiff_t(at) - 1, limit);
}

// Key of an email of `length` bytes (its line end behind it) for `order` (ByEmail: the entire
// email; ByDomain: domain, then user name).
inline void Make(SortKey& k, const char* text, std::uint32_t length, ListOrder order, const char* limit)
{
    if (order == ListOrder::ByDomain) {
        MakeDomain(k, text, length, FindDomain(text, length), limit);
        return;
    }
    const auto n = std::ptrdiff_t(length);
    k.text = text;
    k.length = length;
    k.at = 0;
    k.word[0] = Load(text, n, limit);
    k.word[1] = Load(text + 8, n - 8, limit);
    k.word[2] = Load(text + 16, n - 16, limit);
}

// The bytes of a key's line with its own line end.
inline std::size_t LineBytes(const SortKey& k)
{
    return emailtext::LineBytes(k.text, k.length);
}

#define TAVRO_SORTKEY_WORD(i)                                                                      \
    if (a.word[i] != b.word[i])                                                                    \
        return a.word[i] < b.word[i] ? -1 : 1;

// The folded orders: 0 when the emails are equal once folded.
inline int CompareEmail(const SortKey& a, const SortKey& b)
{
    TAVRO_SORTKEY_WORD(0)
    TAVRO_SORTKEY_WORD(1)
    TAVRO_SORTKEY_WORD(2)
    return CompareAfter(a.text, a.length, b.text, b.length, 24);
}

inline int CompareDomain(const SortKey& a, const SortKey& b)
{
    TAVRO_SORTKEY_WORD(0)
    if ((a.at == 0) != (b.at == 0))
        return a.at == 0 ? 1 : -1; // the line without '@' last
    if (a.at == 0) {
        TAVRO_SORTKEY_WORD(1)
        TAVRO_SORTKEY_WORD(2)
        return CompareAfter(a.text, a.length, b.text, b.length, 16);
    }
    TAVRO_SORTKEY_WORD(1)
    int c = CompareAfter(a.text + a.at, a.length - a.at, b.text + b.at, b.length - b.at, 16);
    if (c != 0)
        return c;
    TAVRO_SORTKEY_WORD(2)
    return CompareAfter(a.text, a.at - 1, b.text, b.at - 1, 8);
}

#undef TAVRO_SORTKEY_WORD

// Two emails equal once folded (of the same length, then): their own bytes, then their line
// ends, LF first.
inline int CompareBytes(const SortKey& a, const SortKey& b)
{
    if (a.length > 0) {
        int c = std::memcmp(a.text, b.text, a.length);
        if (c != 0)
            return c;
    }
    const bool crA = a.text[a.length] == '\r', crB = b.text[b.length] == '\r';
    return int(crA) - int(crB);
}

template <ListOrder Order>
inline int CompareFolded(const SortKey& a, const SortKey& b)
{
    return Order == ListOrder::ByDomain ? CompareDomain(a, b) : CompareEmail(a, b);
}

// The order of lines: for `order` known at compile time (the hot loops), and below at run time.
template <ListOrder Order>
inline int CompareIn(const SortKey& a, const SortKey& b)
{
    int c = CompareFolded<Order>(a, b);
    return c != 0 ? c : CompareBytes(a, b);
}

// Records of the duplicate search: their emails folded, then their numbers (their texts are
// folded already, and hold no line end but the LF).
template <ListOrder Order>
inline int CompareIn(const NumberedKey& a, const NumberedKey& b)
{
    int c = CompareFolded<Order>(a, b);
    return c != 0 ? c : (a.number > b.number) - (a.number < b.number);
}

template <class Key>
inline int Compare(const Key& a, const Key& b, ListOrder order)
{
    return order == ListOrder::ByDomain ? CompareIn<ListOrder::ByDomain>(a, b) : CompareIn<ListOrder::ByEmail>(a, b);
}

// The order of keys (SortKey or NumberedKey) as a predicate, for the sorts in memory.
template <ListOrder Order>
struct KeyLess {
    bool operator()(const SortKey& a, const SortKey& b) const { return CompareIn<Order>(a, b) < 0; }
    bool operator()(const NumberedKey& a, const NumberedKey& b) const { return CompareIn<Order>(a, b) < 0; }
};

// The duplicate rule: two keys (of one order) whose emails are equal once folded.
inline bool SameEmail(const SortKey& a, const SortKey& b)
{
    return a.length == b.length && a.word[0] == b.word[0] && a.word[1] == b.word[1] && a.word[2] == b.word[2] &&
           ascii::EqualFolded(a.text, b.text, a.length);
}

// Bucket of an email by its first key bytes, in the order of the keys: a line in a lower bucket
// always sorts first (one of kBuckets). Entire email: its first two bytes, folded. Domain: lines
// with '@' by the first two bytes of their domain, folded, then lines without '@' by their
// first two bytes. `text` is followed by readable memory (its line end).
constexpr std::size_t kBuckets = 2 * 65536;

inline std::size_t FirstTwo(const unsigned char* t, std::size_t length)
{
    return (length > 0 ? std::size_t(ascii::Upper(t[0])) << 8 : 0) | (length > 1 ? ascii::Upper(t[1]) : 0);
}

template <ListOrder Order>
inline std::size_t Bucket(const char* text, std::size_t length, std::size_t at)
{
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    if (Order == ListOrder::ByEmail || at == 0)
        return (Order == ListOrder::ByEmail ? 0 : 65536) + FirstTwo(t, length);
    return FirstTwo(t + at, length - at);
}

} // namespace sortkey
