#pragma once

#include <cstddef>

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
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && Upper(x) != Upper(y))
            return false;
    }
    return true;
}

} // namespace ascii
