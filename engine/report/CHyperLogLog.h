#pragma once

#include <cstdint>
#include <vector>

// Estimates how many distinct values it has been given (HyperLogLog: 2^14 one-byte registers,
// 16 KiB, standard error 1.04 / 128, about 0.8%), from well-mixed 64-bit hashes of them: the
// top 14 bits choose a register, the leading zeros of the rest raise it. The estimate is
// Ertl's improved raw estimator, without bias tables, good from a few values to 2^64.
class CHyperLogLog {
public:
    static constexpr unsigned kPrecision = 14;
    static constexpr std::size_t kRegisters = std::size_t(1) << kPrecision;
    static constexpr double kStandardError = 1.04 / 128;

    CHyperLogLog() : m_registers(kRegisters, 0) {}

    void Add(std::uint64_t hash)
    {
        const std::size_t index = std::size_t(hash >> (64 - kPrecision));
        // A stop bit below the 50 bits left keeps the count of leading zeros at most 50.
        const std::uint64_t rest = (hash << kPrecision) | (std::uint64_t(1) << (kPrecision - 1));
        const auto rank = std::uint8_t(__builtin_clzll(rest) + 1);
        if (rank > m_registers[index])
            m_registers[index] = rank;
    }
    double Estimate() const;

private:
    std::vector<std::uint8_t> m_registers;
};
