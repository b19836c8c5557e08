#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/CJobOptions.h"

// A line as the sort sees it: its text and the first 24 bytes of its key cached as three
// big-endian words (zero padded), compared first so that most comparisons never touch the text.
// Entire email: the text's bytes 0-23. Domain: the domain part's bytes 0-15, then the user
// part's bytes 0-7. Texts compare as unsigned bytes over their whole length, a proper prefix
// first. The order of lines is decided in this header alone: the '@' (FindAt), the keys' words
// (WordOf), the buckets (Bucket) and the comparison (CompareIn).
struct SortKey {
    std::uint64_t word[3];
    const char* text;
    std::uint32_t length;
    // Domain order: where the domain part starts, at its '@' (see FindAt); 0 when there is none.
    std::uint32_t at;
};

// A line of the duplicate search: its key and its number in the list. Records with equal
// texts keep the order of their numbers, so that the first of them is the list's first.
struct NumberedKey : SortKey {
    std::uint64_t number;
};

namespace sortkey {

// Index of the first byte equal to `c` in the little-endian word, 8 when there is none.
inline unsigned FindByte(std::uint64_t word, unsigned char c)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    std::uint64_t x = word ^ (kOnes * c);
    std::uint64_t found = (x - kOnes) & ~x & (kOnes << 7);
    return found ? unsigned(__builtin_ctzll(found)) >> 3 : 8;
}

// Where the domain part of text[0, length) starts: its first '@' (0 when there is none).
inline std::uint32_t FindAt(const char* text, std::size_t length)
{
    if (length == 0)
        return 0; // memchr wants a real pointer even for no bytes
    const void* found = std::memchr(text, '@', length);
    return found ? std::uint32_t(static_cast<const char*>(found) - text) : 0;
}

// The same for a text whose first 24 bytes are at hand as three raw (little-endian) loads r0,
// r1, r2, which may reach past its end: most lines need no more.
inline std::uint32_t FindAt(const char* text, std::size_t length, std::uint64_t r0, std::uint64_t r1, std::uint64_t r2)
{
    std::size_t at;
    unsigned i;
    if ((i = FindByte(r0, '@')) < 8)
        at = i;
    else if ((i = FindByte(r1, '@')) < 8)
        at = 8 + i;
    else if ((i = FindByte(r2, '@')) < 8)
        at = 16 + i;
    else if (length > 24)
        return FindAt(text, length);
    else
        return 0;
    return at < length ? std::uint32_t(at) : 0;
}

// Key word of a raw (little-endian) load of 8 bytes of which the first n (may be out of 0..8)
// belong to the text: big-endian, zero padded.
inline std::uint64_t WordOf(std::uint64_t raw, std::ptrdiff_t n)
{
    if (n <= 0)
        return 0;
    std::uint64_t v = __builtin_bswap64(raw);
    return n >= 8 ? v : v & (~std::uint64_t(0) << (8 * (8 - n)));
}

inline std::uint64_t Word(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

// Big-endian value of the n bytes at p (at most 8 count), padded with zero bytes; memory up to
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
        v |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * (7 - i));
    return v;
}

// Three-way order of two byte strings: memcmp over the shorter length, then the shorter first.
inline int CompareBytes(const char* a, std::size_t na, const char* b, std::size_t nb)
{
    std::size_t n = na < nb ? na : nb;
    if (n > 0) {
        int c = std::memcmp(a, b, n);
        if (c != 0)
            return c;
    }
    return (na > nb) - (na < nb);
}

// The same order for two strings whose first `known` (at least 8) bytes, as far as they reach,
// are equal. The next 8 bytes are compared as one word read inside the texts.
inline int CompareAfter(const char* a, std::size_t na, const char* b, std::size_t nb, std::size_t known)
{
    std::size_t n = na < nb ? na : nb;
    if (n > known) {
        // Bytes n-8 .. known-1 are equal in both, so a word ending at n decides bytes known .. n-1.
        std::size_t at = n - known <= 8 ? n - 8 : known;
        std::uint64_t x = Word(a + at), y = Word(b + at);
        if (x != y)
            return x < y ? -1 : 1;
        if (n > known + 8) {
            int c = std::memcmp(a + known + 8, b + known + 8, n - known - 8);
            if (c != 0)
                return c;
        }
    }
    return (na > nb) - (na < nb);
}

// Key of a line for the domain order, its domain part starting at `at` (FindAt); `limit` is the
// end of the readable memory behind the text.
inline void MakeDomain(SortKey& k, const char* text, std::uint32_t length, std::uint32_t at, const char* limit)
{
    k.text = text;
    k.length = length;
    k.at = at;
    const char* domain = text + at;
    std::ptrdiff_t n = std::ptrdiff_t(length - at);
    k.word[0] = Load(domain, n, limit);
    k.word[1] = Load(domain + 8, n - 8, limit);
    k.word[2] = Load(text, std::ptrdiff_t(at), limit);
}

// Key of a line for `order` (ByEmail: the entire text; ByDomain: domain part, then user part).
inline void Make(SortKey& k, const char* text, std::uint32_t length, ListOrder order, const char* limit)
{
    if (order == ListOrder::ByDomain) {
        MakeDomain(k, text, length, FindAt(text, length), limit);
        return;
    }
    std::ptrdiff_t n = std::ptrdiff_t(length);
    k.text = text;
    k.length = length;
    k.at = 0;
    k.word[0] = Load(text, n, limit);
    k.word[1] = Load(text + 8, n - 8, limit);
    k.word[2] = Load(text + 16, n - 16, limit);
}

#define TAVRO_SORTKEY_WORD(i)                                                                      \
    if (a.word[i] != b.word[i])                                                                    \
        return a.word[i] < b.word[i] ? -1 : 1;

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
    TAVRO_SORTKEY_WORD(1)
    int c = CompareAfter(a.text + a.at, a.length - a.at, b.text + b.at, b.length - b.at, 16);
    if (c != 0)
        return c;
    TAVRO_SORTKEY_WORD(2)
    return CompareAfter(a.text, a.at, b.text, b.at, 8);
}

#undef TAVRO_SORTKEY_WORD

// The order of lines: for `order` known at compile time (the hot loops), and below at run time.
template <ListOrder Order>
inline int CompareIn(const SortKey& a, const SortKey& b)
{
    return Order == ListOrder::ByDomain ? CompareDomain(a, b) : CompareEmail(a, b);
}

// Records of the duplicate search: their texts' order, then their numbers.
template <ListOrder Order>
inline int CompareIn(const NumberedKey& a, const NumberedKey& b)
{
    int c = CompareIn<Order>(static_cast<const SortKey&>(a), static_cast<const SortKey&>(b));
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

inline bool SameText(const SortKey& a, const SortKey& b)
{
    return a.length == b.length && a.word[0] == b.word[0] && std::memcmp(a.text, b.text, a.length) == 0;
}

// Bucket of a line by its first key bytes, in the order of the keys: a line in a lower bucket
// always sorts first (one of kBuckets). Entire email: the first two bytes. Domain: whether the
// domain part's first byte is below, equal to or above '@', then the two bytes after the '@'
// when it is one, else the first two bytes. `text` is followed by readable memory (its LF).
constexpr std::size_t kBuckets = 3 * 65536;

template <ListOrder Order>
inline std::size_t Bucket(const char* text, std::size_t length, std::size_t at)
{
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    if (Order == ListOrder::ByEmail)
        return (std::size_t(t[0]) << 8) | (length > 1 ? t[1] : 0);
    const unsigned char* d = t + at;
    std::size_t dn = length - at;
    if (d[0] == '@')
        return 65536 + ((dn > 1 ? std::size_t(d[1]) << 8 : 0) | (dn > 2 ? d[2] : 0));
    std::size_t group = d[0] < '@' ? 0 : 2;
    return group * 65536 + ((std::size_t(d[0]) << 8) | (dn > 1 ? d[1] : 0));
}

} // namespace sortkey
