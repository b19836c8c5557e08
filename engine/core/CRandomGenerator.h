#pragma once

#include <cstdint>
#include <random>

// The job's pseudo-random source: 64-bit, seeded at every start (from the clock, or a fixed
// seed for tests and tavro-cli --seed). Used by the worker thread only.
class CRandomGenerator {
public:
    void Seed(std::uint64_t seed) { m_engine.seed(seed); }
    std::uint64_t Next64() { return m_engine(); }
    // 0 to 32767, the range of the keys of randomized entries.
    std::int32_t Next15() { return std::int32_t(m_engine() >> 49); }
    // Uniform in [0, bound); bound > 0.
    std::uint64_t Below(std::uint64_t bound);

private:
    std::mt19937_64 m_engine;
};
