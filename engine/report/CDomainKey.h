#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "domain words are read little-endian");

// A domain as the report tells domains apart: its bytes with ASCII letters folded to lower
// case (other bytes as they are), cut at kMaxLength bytes (no domain name is longer; what
// follows an '@' in a line that is no address may be), held as 8-byte words whose last is
// padded with zero bytes, and a 64-bit hash of them that is the same on every run and machine
// (cheap: its low 32 bits choose the table's slot; Spread mixes it fully for the sketch).
// Made once a line on the thread that counts; no allocation.
struct CDomainKey {
    static constexpr std::size_t kMaxLength = 255;
    static constexpr std::size_t kMaxWords = (kMaxLength + 7) / 8;
    // Up to this many bytes a key is made in a few loads (and a table slot holds them whole).
    static constexpr std::size_t kShort = 24;

    std::uint64_t words[kMaxWords];
    std::uint32_t length = 0;
    std::uint64_t hash = 0;

    std::size_t WordCount() const { return (std::size_t(length) + 7) / 8; }

    // From the `size` (at least 1) bytes at `text`; bytes up to `limit` may be read, and the
    // eight before the text's end when they lie at or after `readableFrom`.
    void Make(const char* text, std::size_t size, const char* readableFrom, const char* limit)
    {
        if (size > kShort) {
            MakeLong(text, size);
            return;
        }
        // Nearly every domain: three words at most.
        length = std::uint32_t(size);
#ifdef __SSE2__
        __m128i v, v2;
        if (limit - text >= std::ptrdiff_t(kShort)) {
            // Twenty-four bytes in two loads, those past the text masked off.
            alignas(16) static constexpr unsigned char kKeep[32] = {
                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            const std::size_t low = size < 16 ? size : 16;
            v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - low)));
            std::uint64_t w2;
            std::memcpy(&w2, text + 16, 8);
            v2 = _mm_cvtsi64_si128(std::int64_t(w2 & LowBytes(size - low)));
        } else {
            std::uint64_t w[3];
            Load(text, size, readableFrom, w);
            v = _mm_set_epi64x(std::int64_t(w[1]), std::int64_t(w[0]));
            v2 = _mm_cvtsi64_si128(std::int64_t(w[2]));
        }
        v = FoldVector(v);
        v2 = FoldVector(v2);
        words[0] = std::uint64_t(_mm_cvtsi128_si64(v));
        words[1] = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
        words[2] = std::uint64_t(_mm_cvtsi128_si64(v2));
#else
        (void)limit;
        std::uint64_t w[3];
        Load(text, size, readableFrom, w);
        for (int i = 0; i < 3; ++i)
            words[i] = Fold(w[i]);
#endif
        hash = Settle(Pair(std::uint64_t(size), words[0], words[1]) ^ (words[2] * 0x9E3779B97F4A7C15ull));
    }
    // The 1 to 24 bytes at `text` in three words, without reading past them (but for the eight
    // before their end when they lie at or after `readableFrom`).
    static void Load(const char* text, std::size_t size, const char* readableFrom, std::uint64_t w[3])
    {
        const char* end = text + size;
        w[1] = w[2] = 0;
        if (size > 16) {
            std::memcpy(&w[0], text, 8);
            std::memcpy(&w[1], text + 8, 8);
            std::memcpy(&w[2], end - 8, 8);
            w[2] >>= 8 * (24 - size);
        } else if (size > 8) {
            std::memcpy(&w[0], text, 8);
            std::memcpy(&w[1], end - 8, 8);
            w[1] >>= 8 * (16 - size);
        } else if (std::size_t(end - readableFrom) >= 8) {
            std::memcpy(&w[0], end - 8, 8);
            w[0] >>= 8 * (8 - size);
        } else {
            w[0] = 0;
            std::memcpy(&w[0], text, size);
        }
    }
    // The low `n` (0 to 8) bytes of a word.
    static std::uint64_t LowBytes(std::size_t n) { return n >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * n)) - 1; }
#ifdef __SSE2__
    // 'A'..'Z' (signed, so bytes from 0x80 stay out) gain 0x20.
    static __m128i FoldVector(__m128i v)
    {
        const __m128i upper =
            _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
        return _mm_or_si128(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
    }
#endif
    // Make for more than kShort bytes.
    void MakeLong(const char* text, std::size_t size);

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

    // Two words into the hash: each multiplied by its own odd constant, so that neither their
    // order nor equal words cancel.
    static std::uint64_t Pair(std::uint64_t h, std::uint64_t a, std::uint64_t b)
    {
        return h ^ (a * 0xA0761D6478BD642Full) ^ std::rotl(b * 0xE7037ED1A0B428DBull, 29);
    }
    // The high half into the low one, which chooses the table's slot.
    static std::uint64_t Settle(std::uint64_t h) { return h ^ (h >> 32); }
    // Every bit of a hash reaches every bit of the result (the mixer of MurmurHash3), as the
    // sketch needs.
    static std::uint64_t Spread(std::uint64_t h)
    {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h;
    }
};
