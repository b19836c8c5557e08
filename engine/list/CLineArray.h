#pragma once

#include "platform/CBlockMemory.h"
#include "list/LineEntry.h"

#include <cstddef>
#include <memory>

// Entries of the current block. The storage is kept from block to block and grows by doubling
// from 1048576 entries; Clear only forgets the entries.
class CLineArray {
public:
    static constexpr std::size_t kInitialCapacity = 1048576;

    CLineArray() = default;
    ~CLineArray();
    CLineArray(const CLineArray&) = delete;
    CLineArray& operator=(const CLineArray&) = delete;

    // Appends {text, 0, length}; `at` is the sort's to set.
    void Add(const char* text, std::int32_t length)
    {
        if (m_count + 1 >= m_capacity)
            Grow();
        LineEntry& e = m_entries[m_count++];
        e.text = text;
        e.at = 0;
        e.length = length;
    }
    void Clear() { m_count = 0; }

    std::size_t Count() const { return m_count; }
    LineEntry* Entries() { return m_entries; }
    const LineEntry* Entries() const { return m_entries; }
    LineEntry& operator[](std::size_t i) { return m_entries[i]; }
    const LineEntry& operator[](std::size_t i) const { return m_entries[i]; }
    LineEntry* begin() { return m_entries; }
    LineEntry* end() { return m_entries + m_count; }

private:
    void Grow();

    CBlockMemory m_storage;
    LineEntry* m_entries = nullptr; // inside m_storage
    std::size_t m_capacity = 0;
    std::size_t m_count = 0;
};
