#pragma once

#include "report/CDomainKey.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Counts domains in a table of at most `capacity` (k) of them (Space-Saving, Metwally et al.).
// While the distinct domains fit, every count is exact. Once the table is full, a new domain
// takes the place of the least counted one, m, and starts at m + 1 with an error of m: every
// count is then at most its error (at most N / k for N domains counted) above the true count,
// never below it, and every domain counted more than N / k times is in the table. Entries that
// never replaced another have an error of 0 and their counts are exact.
// A count looks at one slot, without a branch that depends on the domain, when the domain is
// in its home slot and has at most 24 bytes (nearly every domain of an address): a slot holds
// those bytes, the length and the count in 32 bytes, two a cache line; Prefetch asks for it
// ahead. Counts go up to 2^56.
// Memory for 65,536 domains: about 3.1 MB of slots, 1.5 MB of entries and, once full, 1 MB of
// heap, besides the bytes of domains longer than 24 (at most 232 more each). Not thread-safe.
class CSpaceSaving {
public:
    struct Counted {
        std::string text;
        std::uint64_t count = 0;
        std::uint64_t error = 0;
    };

    explicit CSpaceSaving(std::size_t capacity);

    void Prefetch(std::uint64_t hash) const { __builtin_prefetch(m_slotData + Home(hash)); }
    // Counts one occurrence of `key`. True when it replaced the least counted domain of a full
    // table; `evicted` is then that domain's hash.
    bool Add(const CDomainKey& key, std::uint64_t& evicted) { return !Increment(key) && Insert(key, evicted); }
    // Counts one occurrence of `key` when the table holds it; false when it does not.
    bool Increment(const CDomainKey& key)
    {
        for (std::size_t i = Home(key.hash);; i = Next(i)) {
            Slot& s = m_slotData[i];
            const std::uint64_t differs = (s.head[0] ^ key.words[0]) | (s.head[1] ^ key.words[1]) |
                                          (s.head[2] ^ key.words[2]) | ((s.tally ^ key.length) & 0xFF);
            if (differs == 0 && s.tally != 0 && (key.length <= kInline || SameRest(key, i))) {
                s.tally += 256;
                return true;
            }
            if (s.tally == 0)
                return false;
        }
    }
    // Counts the first occurrence of a domain the table does not hold (Increment was false);
    // as Add.
    bool Insert(const CDomainKey& key, std::uint64_t& evicted);
    std::size_t Size() const { return m_entries.size(); }
    std::size_t Capacity() const { return m_capacity; }
    // The hash of every domain in the table.
    std::vector<std::uint64_t> Hashes() const;
    // The `n` largest counts, the largest first; equal counts by text, byte by byte.
    std::vector<Counted> Largest(std::size_t n) const;

private:
    static constexpr std::size_t kInline = CDomainKey::kShort; // bytes of a domain its slot holds
    // A place of the open-addressed table (linear probing). `tally` is the count times 256
    // plus the length; 0 marks an empty slot.
    struct Slot {
        std::uint64_t head[3];
        std::uint64_t tally;
    };
    // What the table knows of a domain beside its slot; entries keep their numbers.
    struct Entry {
        std::uint64_t hash;
        std::uint64_t error;
        std::uint32_t rest; // the text's words after the first three, in m_pool
    };
    struct HeapItem {
        std::uint64_t count; // the entry's count when it was last placed: never above it
        std::uint32_t entry;
    };

    std::size_t Home(std::uint64_t hash) const
    {
        return std::size_t((std::uint64_t(std::uint32_t(hash)) * m_slotCount) >> 32);
    }
    std::size_t Next(std::size_t slot) const { return slot + 1 == m_slotCount ? 0 : slot + 1; }
    // The text's words after the first three are those of the domain in `slot`.
    bool SameRest(const CDomainKey& key, std::size_t slot) const;
    // The free slot where `key`, which the table does not hold, goes.
    std::size_t FreeSlot(const CDomainKey& key) const;
    void Place(std::size_t slot, const CDomainKey& key, std::uint32_t entry, std::uint64_t count);
    void Move(std::size_t from, std::size_t to);
    std::uint32_t StoreRest(const CDomainKey& key);
    void Resize(std::size_t slots);
    void EraseSlot(std::size_t slot);
    // The entry with the least count, brought to the top of the heap.
    std::uint32_t Least();
    void SiftDown(std::size_t at);
    void Compact();
    std::uint64_t CountOf(std::uint32_t entry) const { return m_slots[m_slotOf[entry]].tally >> 8; }
    std::size_t LengthOf(std::uint32_t entry) const { return std::size_t(m_slots[m_slotOf[entry]].tally & 0xFF); }
    // Word i of entry e's text, zero past its end.
    std::uint64_t WordOf(std::uint32_t e, std::size_t i) const;

    std::size_t m_capacity;
    std::size_t m_maxSlots;
    std::vector<Slot> m_slots;
    Slot* m_slotData = nullptr; // m_slots' data and size, for the path every count takes
    std::size_t m_slotCount = 0;
    std::vector<std::uint32_t> m_entryIn; // the entry in each slot
    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_slotOf; // the slot of each entry
    // The texts' words after the first three; a replaced entry's words stay as garbage until
    // the pool is compacted.
    std::vector<std::uint64_t> m_pool;
    std::size_t m_garbage = 0;
    // Built when the table is first full and a new domain comes: a min-heap whose counts lag
    // behind the entries' (an increment does not touch it); Least brings a lagging top up to
    // date and sifts it down until the top is current.
    std::vector<HeapItem> m_heap;
};
