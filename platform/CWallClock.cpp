#include "CWallClock.h"

#include <chrono>

std::uint64_t CWallClock::Nanoseconds()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count());
}
