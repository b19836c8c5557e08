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
// (MakeLine), the buckets (Bucket) and the comparison (CompareIn).
struct SortKey {
    std::uint64_t word[3];
    const char* text; // the email; its line end follows at text[length]
    std::uint32_t length;
    // The low 31 bits: in the domain order, where the domain begins, behind the last '@' (0 when
    // there is no '@'); in the order of entire emails, which of the first 24 bytes are lower-case
    // letters (bit 23: the first byte), so that the bytes of emails equal once folded are ordered
    // without a look at the text. The top bit: the line ends in CR LF, not LF. One plain word, so
    // that a key is written whole (sortkey::At, Lower, CrLf, Tail).
    std::uint32_t tail;
};

// A line of the duplicate search: its key and its number in the list. Records with equal
// emails keep the order of their numbers, so that the first of them is the list's first.
struct NumberedKey : SortKey {
    std::uint64_t number;
};

namespace sortkey {

inline std::uint32_t At(const SortKey& k)
{
    return k.tail & 0x7fffffff;
}

inline std::uint32_t Lower(const SortKey& k)
{
    return k.tail & 0x7fffffff;
}

inline std::uint32_t CrLf(const SortKey& k)
{
    return k.tail >> 31;
}

inline std::uint32_t Tail(std::uint32_t at, std::uint32_t crlf)
{
    return at | crlf << 31;
}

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

// The same for an email followed by readable memory up to `limit`.
inline std::uint32_t FindDomain(const char* text, std::size_t length, const char* limit)
{
    if (length > 24 || limit - text < 24)
        return FindDomain(text, length);
    std::uint64_t r[3];
    std::memcpy(r, text, sizeof r);
    return FindDomain(text, length, r[0], r[1], r[2]);
}

// Key word of a raw (little-endian) load of 8 bytes of which the first n (may be out of 0..8)
// belong to the text: big-endian, folded, zero padded. `lower` gets one bit for each of its
// bytes that is a lower-case letter, the first byte's highest of eight.
inline __attribute__((always_inline)) std::uint64_t WordOf(std::uint64_t raw, std::ptrdiff_t n, std::uint32_t& lower)
{
    if (n <= 0) {
        lower = 0;
        return 0;
    }
    std::uint64_t v = __builtin_bswap64(raw);
    if (n < 8)
        v &= ~std::uint64_t(0) << (8 * (8 - n));
    const std::uint64_t letters = ascii::LowerLetters(v);
    // The top bits of the bytes gathered into one byte, in their order.
    lower = std::uint32_t(((letters >> 7) * 0x0102040810204080ull) >> 56);
    return v ^ (letters >> 2);
}

inline __attribute__((always_inline)) std::uint64_t WordOf(std::uint64_t raw, std::ptrdiff_t n)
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

// The raw (little-endian) word of the n bytes at p (at most 8 count) near the end of the
// readable memory, one byte at a time.
inline __attribute__((noinline, cold)) std::uint64_t RawNearLimit(const char* p, std::ptrdiff_t n)
{
    std::uint64_t v = 0;
    for (std::ptrdiff_t i = 0; i < n && i < 8; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// The raw (little-endian) word at p for n bytes (at most 8 count) of text; memory up to `limit`
// may be read.
inline __attribute__((always_inline)) std::uint64_t Raw(const char* p, std::ptrdiff_t n, const char* limit)
{
    if (n <= 0)
        return 0;
    if (__builtin_expect(limit - p < 8, 0))
        return RawNearLimit(p, n);
    std::uint64_t raw;
    std::memcpy(&raw, p, 8);
    return raw;
}

// Key word of the n bytes at p (at most 8 count): big-endian, folded, zero padded; memory up to
// `limit` may be read.
inline __attribute__((always_inline)) std::uint64_t Load(const char* p, std::ptrdiff_t n, const char* limit)
{
    return WordOf(Raw(p, n, limit), n);
}

// CompareAfter below when both texts go on past `known`: out of the sorts' loops, which keep
// their registers for the common case.
inline __attribute__((noinline)) int CompareFoldedFrom(const char* a, std::size_t na, const char* b, std::size_t nb,
                                                        std::size_t known)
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

// Three-way order of two texts folded, for texts whose first `known` (at least 8) bytes, as far
// as they reach, are equal once folded: the folded bytes as unsigned values, then the shorter
// first. The bytes after `known` are compared a word at a time, read inside the texts.
inline int CompareAfter(const char* a, std::size_t na, const char* b, std::size_t nb, std::size_t known)
{
    if (na > known && nb > known)
        return CompareFoldedFrom(a, na, b, nb, known);
    return (na > nb) - (na < nb);
}

// Keys are written whole (no field read back): the sorts build them straight into scattered
// places. `limit` is the end of the readable memory behind the text; `crlf`: the line ends in
// CR LF.

// Key of an email of `length` bytes for the domain order, its domain beginning at `at`
// (FindDomain).
inline __attribute__((always_inline)) void MakeDomain(SortKey& k, const char* text, std::uint32_t length, std::uint32_t at,
                                              std::uint32_t crlf, const char* limit)
{
    if (at == 0) {
        const auto n = std::ptrdiff_t(length);
        k = SortKey{{~std::uint64_t(0), Load(text, n, limit), Load(text + 8, n - 8, limit)}, text, length, Tail(0, crlf)};
        return;
    }
    const char* domain = text + at;
    const std::ptrdiff_t n = std::ptrdiff_t(length - at);
    k = SortKey{{Load(domain, n, limit), Load(domain + 8, n - 8, limit), Load(text, std::ptrdiff_t(at) - 1, limit)},
                text, length, Tail(at, crlf)};
}

// Key of an email of `length` bytes for the order of entire emails, from the raw (little-endian)
// words of its first 24 bytes (bytes past the email may be anything).
inline __attribute__((always_inline)) void MakeEmail(SortKey& k, const char* text, std::uint32_t length, std::uint32_t crlf,
                                                     std::uint64_t r0, std::uint64_t r1, std::uint64_t r2)
{
    const auto n = std::ptrdiff_t(length);
    std::uint32_t l0, l1, l2;
    const std::uint64_t w0 = WordOf(r0, n, l0), w1 = WordOf(r1, n - 8, l1), w2 = WordOf(r2, n - 16, l2);
    k = SortKey{{w0, w1, w2}, text, length, Tail(l0 << 16 | l1 << 8 | l2, crlf)};
}

// The same, the words read from the text; memory up to `limit` may be read.
inline __attribute__((always_inline)) void MakeEmail(SortKey& k, const char* text, std::uint32_t length, std::uint32_t crlf,
                                                     const char* limit)
{
    const auto n = std::ptrdiff_t(length);
    MakeEmail(k, text, length, crlf, Raw(text, n, limit), Raw(text + 8, n - 8, limit), Raw(text + 16, n - 16, limit));
}

// Key of a line of `lineLength` bytes (its LF left out, a CR before it in) for `order` (ByEmail:
// the entire email; ByDomain: domain, then user name).
inline void MakeLine(SortKey& k, const char* text, std::size_t lineLength, ListOrder order, const char* limit)
{
    const auto length = std::uint32_t(emailtext::EmailLength(text, lineLength));
    const std::uint32_t crlf = length < lineLength;
    if (order == ListOrder::ByDomain)
        MakeDomain(k, text, length, FindDomain(text, length), crlf, limit);
    else
        MakeEmail(k, text, length, crlf, limit);
}

// The bytes of a key's line with its own line end.
inline std::size_t LineBytes(const SortKey& k)
{
    return std::size_t(k.length) + 1 + CrLf(k);
}

#define TAVRO_SORTKEY_WORD(i)                                                                      \
    if (a.word[i] != b.word[i])                                                                    \
        return a.word[i] < b.word[i] ? -1 : 1;

// The folded orders: 0 when the emails are equal once folded.

// The domain order of two keys equal in their first word, one of them or both without '@'.
inline __attribute__((noinline)) int CompareWithoutAt(const SortKey& a, const SortKey& b)
{
    if ((At(a) == 0) != (At(b) == 0))
        return At(a) == 0 ? 1 : -1; // the line without '@' last
    TAVRO_SORTKEY_WORD(1)
    TAVRO_SORTKEY_WORD(2)
    return CompareAfter(a.text, a.length, b.text, b.length, 16);
}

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
    const std::uint32_t atA = At(a), atB = At(b);
    if (__builtin_expect(atA == 0 || atB == 0, 0))
        return CompareWithoutAt(a, b);
    TAVRO_SORTKEY_WORD(1)
    int c = CompareAfter(a.text + atA, a.length - atA, b.text + atB, b.length - atB, 16);
    if (c != 0)
        return c;
    TAVRO_SORTKEY_WORD(2)
    return CompareAfter(a.text, atA - 1, b.text, atB - 1, 8);
}

#undef TAVRO_SORTKEY_WORD

// Two emails equal once folded (of the same length, then): their own bytes from `known` on (the
// bytes before are equal), then their line ends, LF first. Most are copies of one line: read a
// word at a time, inside the texts; out of the sorts' loops.
inline __attribute__((noinline)) int CompareBytes(const SortKey& a, const SortKey& b, std::size_t known = 0)
{
    const std::size_t n = a.length;
    if (n >= 8) {
        for (std::size_t pos = known; pos < n; pos += 8) {
            // Bytes before `pos` are equal, so the last word may end at n, overlapping them.
            const std::size_t at = n - pos < 8 ? n - 8 : pos;
            std::uint64_t x, y;
            std::memcpy(&x, a.text + at, 8);
            std::memcpy(&y, b.text + at, 8);
            if (x != y)
                return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            if (a.text[i] != b.text[i])
                return static_cast<unsigned char>(a.text[i]) < static_cast<unsigned char>(b.text[i]) ? -1 : 1;
    }
    return int(CrLf(a)) - int(CrLf(b));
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
    if (c != 0)
        return c;
    if (Order == ListOrder::ByEmail) {
        // A byte that differs in letter case only: the one in lower case is the greater.
        if (Lower(a) != Lower(b))
            return Lower(a) < Lower(b) ? -1 : 1;
        if (a.length > 24)
            return CompareBytes(a, b, 24);
        return int(CrLf(a)) - int(CrLf(b));
    }
    return CompareBytes(a, b);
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

// The same from a key's words, without a look at its text.
template <ListOrder Order>
inline std::size_t Bucket(const SortKey& k)
{
    if (Order == ListOrder::ByEmail)
        return std::size_t(k.word[0] >> 48);
    return At(k) == 0 ? 65536 + std::size_t(k.word[1] >> 48) : std::size_t(k.word[0] >> 48);
}

} // namespace sortkey
