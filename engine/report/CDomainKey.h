#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "domain words are read little-endian");

// A domain as the report tells domains apart: its bytes with ASCII letters folded to lower
// case (other bytes as they are), cut at kMaxLength bytes (no domain name is longer; what
// follows an '@' in a line that is no address may be), held as 8-byte words whose last is
// padded with zero bytes, and a 64-bit hash of them that is the same on every run and machine.
// Made once a line on the thread that counts; no allocation.
struct CDomainKey {
    static constexpr std::size_t kMaxLength = 255;
    static constexpr std::size_t kMaxWords = (kMaxLength + 7) / 8;

    std::uint64_t words[kMaxWords];
    std::uint32_t length = 0;
    std::uint64_t hash = 0;

    std::size_t WordCount() const { return (std::size_t(length) + 7) / 8; }

    // From the `size` bytes at `text`. The eight bytes before the text's end are read at once
    // when they lie at or after `readableFrom`.
    void Make(const char* text, std::size_t size, const char* readableFrom)
    {
        if (size > kMaxLength)
            size = kMaxLength;
        length = std::uint32_t(size);
        const std::size_t full = size / 8;
        const std::size_t rest = size % 8;
        std::uint64_t h = std::uint64_t(size) * 0x9E3779B97F4A7C15ull;
        for (std::size_t i = 0; i < full; ++i) {
            std::uint64_t w;
            std::memcpy(&w, text + 8 * i, 8);
            words[i] = Fold(w);
            h = Step(h, words[i]);
        }
        if (rest > 0) {
            const char* end = text + size;
            std::uint64_t w = 0;
            if (std::size_t(end - readableFrom) >= 8) {
                std::memcpy(&w, end - 8, 8);
                w >>= 8 * (8 - rest);
            } else {
                std::memcpy(&w, end - rest, rest);
            }
            words[full] = Fold(w);
            h = Step(h, words[full]);
        }
        hash = Finish(h);
    }

    // The eight bytes of `w` with 'A'..'Z' turned into 'a'..'z', without a branch.
    static std::uint64_t Fold(std::uint64_t w)
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        const std::uint64_t low7 = w & (0x7F * kOnes);
        const std::uint64_t fromA = low7 + (0x80 - 'A') * kOnes;     // high bit: at least 'A'
        const std::uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes; // high bit: above 'Z'
        const std::uint64_t upper = fromA & ~pastZ & ~w & (0x80 * kOnes);
        return w | (upper >> 2);
    }

private:
    static std::uint64_t Step(std::uint64_t h, std::uint64_t w)
    {
        __extension__ typedef unsigned __int128 Wide;
        const Wide m = Wide(h ^ w) * 0xE7037ED1A0B428DBull;
        return std::uint64_t(m) ^ std::uint64_t(m >> 64) ^ w;
    }
    // Every input bit reaches every output bit (the mixer of MurmurHash3): the table's slots
    // take low bits of the hash, the sketch high ones.
    static std::uint64_t Finish(std::uint64_t h)
    {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h;
    }
};
