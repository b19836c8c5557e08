#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/CJobOptions.h"

// A line as the sort sees it: its text and the first 24 bytes of its key cached as three
// big-endian words (zero padded), compared first so that most comparisons never touch the text.
// Entire email: the text's bytes 0-23. Domain: the domain part's bytes 0-15, then the user
// part's bytes 0-7. Texts compare as unsigned bytes over their whole length, a proper prefix
// first.
struct SortKey {
    std::uint64_t word[3];
    const char* text;
    std::uint32_t length;
    // Domain order: index of the first '@' (0 when there is none); the domain part starts here.
    std::uint32_t split;
};

namespace sortkey {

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
        std::uint64_t v = Word(p);
        return n >= 8 ? v : v & (~std::uint64_t(0) << (8 * (8 - n)));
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

// Key of a line for the domain order, its first '@' at `split` (0 when there is none); `limit`
// is the end of the readable memory behind the text.
inline void MakeDomain(SortKey& k, const char* text, std::uint32_t length, std::uint32_t split, const char* limit)
{
    k.text = text;
    k.length = length;
    k.split = split;
    const char* domain = text + split;
    std::ptrdiff_t n = std::ptrdiff_t(length - split);
    k.word[0] = Load(domain, n, limit);
    k.word[1] = Load(domain + 8, n - 8, limit);
    k.word[2] = Load(text, std::ptrdiff_t(split), limit);
}

// Key of a line for `order` (ByEmail: the entire text; ByDomain: domain part, then user part).
inline void Make(SortKey& k, const char* text, std::uint32_t length, ListOrder order, const char* limit)
{
    if (order == ListOrder::ByDomain) {
        const void* at = length ? std::memchr(text, '@', length) : nullptr;
        MakeDomain(k, text, length, at ? std::uint32_t(static_cast<const char*>(at) - text) : 0, limit);
        return;
    }
    std::ptrdiff_t n = std::ptrdiff_t(length);
    k.text = text;
    k.length = length;
    k.split = 0;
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
    int c = CompareAfter(a.text + a.split, a.length - a.split, b.text + b.split, b.length - b.split, 16);
    if (c != 0)
        return c;
    TAVRO_SORTKEY_WORD(2)
    return CompareAfter(a.text, a.split, b.text, b.split, 8);
}

#undef TAVRO_SORTKEY_WORD

inline int Compare(const SortKey& a, const SortKey& b, ListOrder order)
{
    return order == ListOrder::ByDomain ? CompareDomain(a, b) : CompareEmail(a, b);
}

// The same with the order fixed at compile time, for the hot loops.
template <ListOrder Order>
inline int CompareIn(const SortKey& a, const SortKey& b)
{
    return Order == ListOrder::ByDomain ? CompareDomain(a, b) : CompareEmail(a, b);
}

inline bool SameText(const SortKey& a, const SortKey& b)
{
    return a.length == b.length && a.word[0] == b.word[0] && std::memcmp(a.text, b.text, a.length) == 0;
}

// Equal length and equal bytes once ASCII letters A to Z are taken as a to z.
inline bool EqualFolded(const char* a, const char* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        if (unsigned(x - 'A') < 26u)
            x = static_cast<unsigned char>(x + 32);
        if (unsigned(y - 'A') < 26u)
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace sortkey
