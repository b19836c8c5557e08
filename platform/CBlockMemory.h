#pragma once

#include <cstddef>

// A large block of memory for list data, mapped directly from the kernel: pages are only backed
// once touched, and the block goes back to the system whole when released. (Asking for
// transparent huge pages was measured: less user time but compaction stalls in the kernel, a
// net loss.) Owned; unmapped on destruction. Not copyable.
class CBlockMemory {
public:
    CBlockMemory() = default;
    ~CBlockMemory();
    CBlockMemory(const CBlockMemory&) = delete;
    CBlockMemory& operator=(const CBlockMemory&) = delete;

    // Replaces the block with one of `size` bytes; false (and no block) when that fails.
    bool Allocate(std::size_t size);
    void Release();
    // Asks for huge pages behind the block, for a table read and written at random places
    // (a page walk saved on nearly every access); the kernel may ignore it.
    void PreferHugePages();
    void Swap(CBlockMemory& other) noexcept;
    char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;
};
