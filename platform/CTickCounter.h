#pragma once

#include <cstdint>

// Milliseconds of a monotonic clock, taken as unsigned 32-bit: differences are computed modulo
// 2^32, so a wrap between two readings is harmless.
class CTickCounter {
public:
    static std::uint32_t Now();
};
