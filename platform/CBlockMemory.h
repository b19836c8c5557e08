#pragma once

#include <cstddef>

// A large block of memory for list data, mapped directly and marked for transparent huge pages:
// a 20 MiB block then costs a few page faults instead of five thousand. Owned; unmapped on
// destruction. Not copyable.
class CBlockMemory {
public:
    CBlockMemory() = default;
    ~CBlockMemory();
    CBlockMemory(const CBlockMemory&) = delete;
    CBlockMemory& operator=(const CBlockMemory&) = delete;

    // Replaces the block with one of `size` bytes; false (and no block) when that fails.
    bool Allocate(std::size_t size);
    void Release();
    void Swap(CBlockMemory& other) noexcept;
    char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;
};
