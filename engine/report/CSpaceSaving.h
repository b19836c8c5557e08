#pragma once

#include "report/CDomainKey.h"

#include <cstdint>
#include <string>
#include <vector>

// Counts domains in a table of at most `capacity` (k) of them (Space-Saving, Metwally et al.).
// While the distinct domains fit, every count is exact. Once the table is full, a new domain
// takes the place of the least counted one, m, and starts at m + 1 with an error of m: every
// count is then at most its error (at most N / k for N domains counted) above the true count,
// never below it, and every domain counted more than N / k times is in the table. Entries that
// never replaced another have an error of 0 and their counts are exact.
// Memory: 48 bytes a domain (entry, slots, and the heap of the least counted once full) besides
// the folded texts (at most k * 256 bytes). Not thread-safe.
class CSpaceSaving {
public:
    struct Counted {
        std::string text;
        std::uint64_t count = 0;
        std::uint64_t error = 0;
    };

    explicit CSpaceSaving(std::size_t capacity);

    // Counts one occurrence of `key`. True when it replaced the least counted domain of a full
    // table; `evicted` is then that domain's hash.
    bool Add(const CDomainKey& key, std::uint64_t& evicted);
    std::size_t Size() const { return m_entries.size(); }
    std::size_t Capacity() const { return m_capacity; }
    // A domain has replaced another: some counts are estimates, and the table no longer holds
    // every domain counted.
    bool HasReplaced() const { return !m_heap.empty(); }
    // The hash of every domain in the table.
    std::vector<std::uint64_t> Hashes() const;
    // The `n` largest counts, the largest first; equal counts by text, byte by byte.
    std::vector<Counted> Largest(std::size_t n) const;

private:
    struct Entry {
        std::uint64_t hash;
        std::uint64_t count;
        std::uint64_t error;
        std::uint32_t text;   // its first word in m_pool
        std::uint32_t length; // bytes
    };
    struct HeapItem {
        std::uint64_t count; // the entry's count when it was last placed: never above it
        std::uint32_t entry;
    };
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);

    // The entry holding `key`, or kNone with `slot` the empty slot where it would go.
    std::uint32_t Find(const CDomainKey& key, std::size_t& slot) const;
    std::uint32_t Store(const CDomainKey& key);
    void Grow();
    void EraseSlot(std::size_t slot);
    // The entry with the least count, brought to the top of the heap.
    std::uint32_t Least();
    void SiftDown(std::size_t at);
    void Compact();

    std::size_t m_capacity;
    std::vector<Entry> m_entries;
    // Open addressing with linear probing: 0 for an empty slot, else the entry's number + 1
    // below the low 32 bits of its hash (whose low bits also choose the home slot).
    std::vector<std::uint64_t> m_slots;
    std::size_t m_mask = 0;
    // The folded texts, word by word; a replaced entry's words stay as garbage until compacted.
    std::vector<std::uint64_t> m_pool;
    std::size_t m_garbage = 0;
    // Built when the table is first full and a new domain comes: a min-heap whose counts lag
    // behind the entries' (an increment does not touch it); Least brings a lagging top up to
    // date and sifts it down until the top is current.
    std::vector<HeapItem> m_heap;
};
