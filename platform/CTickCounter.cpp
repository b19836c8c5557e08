#include "CTickCounter.h"

#include <chrono>

std::uint32_t CTickCounter::Now()
{
    // steady_clock is CLOCK_MONOTONIC on Linux: it never jumps with the wall clock.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return std::uint32_t(std::uint64_t(ms.count()));
}
