#include "report/CSpaceSaving.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kFirstSlots = 1024;
// Words of replaced texts tolerated before the pool is rewritten (then also half of it).
constexpr std::size_t kCompactAfter = 4096;

std::uint64_t SlotOf(std::uint64_t hash, std::uint32_t entry)
{
    return (hash << 32) | (std::uint64_t(entry) + 1);
}

} // namespace

CSpaceSaving::CSpaceSaving(std::size_t capacity) : m_capacity(std::max<std::size_t>(capacity, 1))
{
    m_slots.assign(kFirstSlots, 0);
    m_mask = kFirstSlots - 1;
    // Address space only: pages are taken as entries come.
    m_entries.reserve(m_capacity);
}

std::uint32_t CSpaceSaving::Find(const CDomainKey& key, std::size_t& slot) const
{
    const std::size_t words = key.WordCount();
    for (std::size_t i = std::size_t(key.hash) & m_mask;; i = (i + 1) & m_mask) {
        const std::uint64_t s = m_slots[i];
        if (s == 0) {
            slot = i;
            return kNone;
        }
        if ((s >> 32) != (key.hash & 0xFFFFFFFFu))
            continue;
        const auto entry = std::uint32_t(s & 0xFFFFFFFFu) - 1;
        const Entry& e = m_entries[entry];
        if (e.hash == key.hash && e.length == key.length &&
            std::equal(key.words, key.words + words, m_pool.begin() + e.text)) {
            slot = i;
            return entry;
        }
    }
}

std::uint32_t CSpaceSaving::Store(const CDomainKey& key)
{
    const auto at = std::uint32_t(m_pool.size());
    m_pool.insert(m_pool.end(), key.words, key.words + key.WordCount());
    return at;
}

void CSpaceSaving::Grow()
{
    std::vector<std::uint64_t> slots(m_slots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
        std::size_t s = std::size_t(m_entries[i].hash) & mask;
        while (slots[s] != 0)
            s = (s + 1) & mask;
        slots[s] = SlotOf(m_entries[i].hash, i);
    }
    m_slots.swap(slots);
    m_mask = mask;
}

void CSpaceSaving::EraseSlot(std::size_t slot)
{
    // Later slots of the same cluster move up when their home is not between the hole and them.
    std::size_t hole = slot;
    for (std::size_t j = (hole + 1) & m_mask; m_slots[j] != 0; j = (j + 1) & m_mask) {
        const std::size_t home = std::size_t(m_slots[j] >> 32) & m_mask;
        const bool stays = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!stays) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = 0;
}

void CSpaceSaving::SiftDown(std::size_t at)
{
    const std::size_t n = m_heap.size();
    const HeapItem item = m_heap[at];
    for (;;) {
        std::size_t child = 2 * at + 1;
        if (child >= n)
            break;
        if (child + 1 < n && m_heap[child + 1].count < m_heap[child].count)
            ++child;
        if (m_heap[child].count >= item.count)
            break;
        m_heap[at] = m_heap[child];
        at = child;
    }
    m_heap[at] = item;
}

std::uint32_t CSpaceSaving::Least()
{
    if (m_heap.empty()) {
        m_heap.reserve(m_entries.size());
        for (std::uint32_t i = 0; i < m_entries.size(); ++i)
            m_heap.push_back({m_entries[i].count, i});
        for (std::size_t i = m_heap.size() / 2; i-- > 0;)
            SiftDown(i);
    }
    // Every other item's count is at least the top's, and never above its entry's: a top that
    // is current is the least of all.
    while (m_heap[0].count != m_entries[m_heap[0].entry].count) {
        m_heap[0].count = m_entries[m_heap[0].entry].count;
        SiftDown(0);
    }
    return m_heap[0].entry;
}

void CSpaceSaving::Compact()
{
    std::vector<std::uint64_t> pool;
    pool.reserve(m_pool.size() - m_garbage);
    for (Entry& e : m_entries) {
        const std::size_t words = (std::size_t(e.length) + 7) / 8;
        const auto at = std::uint32_t(pool.size());
        pool.insert(pool.end(), m_pool.begin() + e.text, m_pool.begin() + e.text + words);
        e.text = at;
    }
    m_pool.swap(pool);
    m_garbage = 0;
}

bool CSpaceSaving::Add(const CDomainKey& key, std::uint64_t& evicted)
{
    std::size_t slot;
    const std::uint32_t found = Find(key, slot);
    if (found != kNone) {
        ++m_entries[found].count;
        return false;
    }
    if (m_entries.size() < m_capacity) {
        if (2 * (m_entries.size() + 1) > m_slots.size()) {
            Grow();
            Find(key, slot);
        }
        const auto entry = std::uint32_t(m_entries.size());
        m_entries.push_back({key.hash, 1, 0, Store(key), key.length});
        m_slots[slot] = SlotOf(key.hash, entry);
        return false;
    }
    // Full: the new domain takes the place of the least counted one, m, and starts at m + 1.
    const std::uint32_t least = Least();
    Entry& e = m_entries[least];
    evicted = e.hash;
    std::size_t s = std::size_t(e.hash) & m_mask;
    while ((m_slots[s] & 0xFFFFFFFFu) != std::uint64_t(least) + 1)
        s = (s + 1) & m_mask;
    EraseSlot(s);
    m_garbage += (std::size_t(e.length) + 7) / 8;
    const std::uint64_t m = e.count;
    e = {key.hash, m + 1, m, Store(key), key.length};
    Find(key, slot);
    m_slots[slot] = SlotOf(key.hash, least);
    m_heap[0].count = m + 1;
    SiftDown(0);
    if (m_garbage > kCompactAfter && 2 * m_garbage > m_pool.size())
        Compact();
    return true;
}

std::vector<std::uint64_t> CSpaceSaving::Hashes() const
{
    std::vector<std::uint64_t> hashes;
    hashes.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        hashes.push_back(e.hash);
    return hashes;
}

std::vector<CSpaceSaving::Counted> CSpaceSaving::Largest(std::size_t n) const
{
    // Texts compare byte by byte: the words, little-endian, compare so once their bytes are
    // swapped; the zero padding puts a text before a longer one it begins.
    auto textLess = [this](const Entry& a, const Entry& b) {
        const std::size_t wa = (std::size_t(a.length) + 7) / 8, wb = (std::size_t(b.length) + 7) / 8;
        for (std::size_t i = 0; i < std::min(wa, wb); ++i) {
            const std::uint64_t x = __builtin_bswap64(m_pool[a.text + i]), y = __builtin_bswap64(m_pool[b.text + i]);
            if (x != y)
                return x < y;
        }
        return a.length < b.length;
    };
    std::vector<std::uint32_t> order(m_entries.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    n = std::min(n, order.size());
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(n), order.end(),
                      [&](std::uint32_t a, std::uint32_t b) {
                          const Entry& ea = m_entries[a];
                          const Entry& eb = m_entries[b];
                          if (ea.count != eb.count)
                              return ea.count > eb.count;
                          return textLess(ea, eb);
                      });
    std::vector<Counted> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = m_entries[order[i]];
        Counted c;
        c.text.resize(e.length);
        std::memcpy(c.text.data(), &m_pool[e.text], e.length);
        c.count = e.count;
        c.error = e.error;
        out.push_back(std::move(c));
    }
    return out;
}
