#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Letter case as every part of the engine ignores it: ASCII letters only, a to z taken as A to Z;
// every other byte (UTF-8 included) stands for itself. Without a branch a byte, so that loops
// over whole texts run on vectors.
namespace ascii {

constexpr unsigned char Upper(unsigned char c)
{
    return static_cast<unsigned char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 32 : 0));
}

constexpr unsigned char Lower(unsigned char c)
{
    return static_cast<unsigned char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 32 : 0));
}

// Lower-cases `n` bytes in place.
inline void ToLower(char* text, std::size_t n)
{
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = Lower(bytes[i]);
}

// Whether any of the `n` bytes at `text` is an upper-case letter. For short texts (an address):
// a loop that stops at the first, cheaper there than one that runs on vectors.
inline bool HasUpper(const char* text, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i] - 'A') < 26)
            return true;
    return false;
}

// The top bit of each byte of `word` that is a lower-case letter, the other bits clear.
constexpr __attribute__((always_inline)) std::uint64_t LowerLetters(std::uint64_t word)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
    // Each byte's low seven bits plus an offset set its top bit from 'a' on, and from past 'z'
    // on; no sum carries into the next byte. Bytes with their own top bit set are no letters.
    const std::uint64_t low = word & kLow7;
    const std::uint64_t fromA = low + kOnes * (0x80 - 'a');
    const std::uint64_t pastZ = low + kOnes * (0x80 - 'z' - 1);
    return fromA & ~pastZ & ~word & ~kLow7;
}

// The eight bytes of `word` upper-cased at once, whatever their order in it.
constexpr __attribute__((always_inline)) std::uint64_t UpperWord(std::uint64_t word)
{
    return word ^ (LowerLetters(word) >> 2); // 0x80 >> 2 is the case bit
}

// Upper-cases `n` bytes in place.
inline void ToUpper(char* text, std::size_t n)
{
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = Upper(bytes[i]);
}

// Copies `n` bytes upper-cased from `from` to `to`.
inline void CopyUpper(unsigned char* to, const unsigned char* from, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        to[i] = Upper(from[i]);
}

// The `n` bytes at a and at b are equal once letter case is ignored.
inline bool EqualFolded(const char* a, const char* b, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y && UpperWord(x) != UpperWord(y))
            return false;
    }
    for (; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && Upper(x) != Upper(y))
            return false;
    }
    return true;
}

} // namespace ascii
