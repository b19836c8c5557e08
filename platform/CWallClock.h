#pragma once

#include <cstdint>

// The calendar time, for what must differ from one run to the next (a random seed); never for
// measuring durations (CTickCounter does that).
class CWallClock {
public:
    // Nanoseconds since the epoch.
    static std::uint64_t Nanoseconds();
};
