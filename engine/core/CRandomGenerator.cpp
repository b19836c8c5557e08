#include "core/CRandomGenerator.h"

namespace {
__extension__ typedef unsigned __int128 Wide;
}

std::uint64_t CRandomGenerator::Below(std::uint64_t bound)
{
    // Lemire's multiply-and-reject: unbiased, and rarely more than one draw.
    Wide m = static_cast<Wide>(m_engine()) * bound;
    auto low = static_cast<std::uint64_t>(m);
    if (low < bound) {
        std::uint64_t threshold = -bound % bound;
        while (low < threshold) {
            m = static_cast<Wide>(m_engine()) * bound;
            low = static_cast<std::uint64_t>(m);
        }
    }
    return static_cast<std::uint64_t>(m >> 64);
}
