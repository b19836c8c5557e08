#pragma once

#include <cstdint>

// The draws of a randomized merge, one a line: xoshiro256** seeded from one value of the job's
// generator, with an unbiased bounded draw (multiply and reject), all inline.
class CMergeRandom {
public:
    explicit CMergeRandom(std::uint64_t seed = 0)
    {
        for (auto& word : m_state) {
            // splitmix64 spreads the seed over the state.
            seed += 0x9e3779b97f4a7c15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            word = z ^ (z >> 31);
        }
    }
    std::uint64_t Next()
    {
        std::uint64_t result = Rotate(m_state[1] * 5, 7) * 9;
        std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = Rotate(m_state[3], 45);
        return result;
    }
    // Uniform in [0, bound); bound > 0.
    std::uint64_t Below(std::uint64_t bound)
    {
        __extension__ typedef unsigned __int128 Wide;
        Wide m = Wide(Next()) * bound;
        auto low = std::uint64_t(m);
        if (low < bound) {
            std::uint64_t threshold = -bound % bound;
            while (low < threshold) {
                m = Wide(Next()) * bound;
                low = std::uint64_t(m);
            }
        }
        return std::uint64_t(m >> 64);
    }

private:
    static std::uint64_t Rotate(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_state[4];
};
