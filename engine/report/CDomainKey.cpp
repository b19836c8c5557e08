#include "report/CDomainKey.h"

void CDomainKey::MakeLong(const char* text, std::size_t size)
{
    if (size > kMaxLength)
        size = kMaxLength;
    length = std::uint32_t(size);
    const std::size_t full = size / 8;
    for (std::size_t i = 0; i < full; ++i) {
        std::uint64_t w;
        std::memcpy(&w, text + 8 * i, 8);
        words[i] = Fold(w);
    }
    if (const std::size_t rest = size % 8) {
        // The text is longer than 8 bytes: the 8 before its end are its own.
        std::uint64_t w;
        std::memcpy(&w, text + size - 8, 8);
        words[full] = Fold(w >> 8 * (8 - rest));
    }
    const std::size_t count = WordCount();
    if (count % 2)
        words[count] = 0;
    // Pairs of words, each pair's mix turned before the next comes in: their order counts.
    std::uint64_t h = std::uint64_t(size);
    for (std::size_t i = 0; i < count; i += 2) {
        if (i > 0)
            h = std::rotl(h, 27) * 0x9E3779B97F4A7C15ull;
        h = Pair(h, words[i], words[i + 1]);
    }
    hash = Settle(h);
}
