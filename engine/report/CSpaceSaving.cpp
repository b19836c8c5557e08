#include "report/CSpaceSaving.h"

#include <cstring>

namespace {

constexpr std::size_t kFirstSlots = 1024;
// Words of replaced texts tolerated before the pool is rewritten (then also half of it).
constexpr std::size_t kCompactAfter = 4096;

// Words of a text of `length` bytes kept beside the first three.
std::size_t RestWords(std::size_t length)
{
    return length > 24 ? (length - 24 + 7) / 8 : 0;
}

} // namespace

CSpaceSaving::CSpaceSaving(std::size_t capacity) : m_capacity(std::max<std::size_t>(capacity, 1))
{
    m_maxSlots = m_capacity + m_capacity / 3 + 1;
    m_slots.assign(std::min(kFirstSlots, m_maxSlots), Slot{});
    m_entryIn.assign(m_slots.size(), 0);
    m_slotData = m_slots.data();
    m_slotCount = m_slots.size();
    // Address space only: pages are taken as entries come.
    m_entries.reserve(m_capacity);
    m_slotOf.reserve(m_capacity);
}

bool CSpaceSaving::SameRest(const CDomainKey& key, std::size_t slot) const
{
    const auto from = m_pool.begin() + m_entries[m_entryIn[slot]].rest;
    return std::equal(key.words + 3, key.words + 3 + RestWords(key.length), from);
}

std::size_t CSpaceSaving::FreeSlot(const CDomainKey& key) const
{
    std::size_t i = Home(key.hash);
    while (m_slots[i].tally != 0)
        i = Next(i);
    return i;
}

std::uint32_t CSpaceSaving::StoreRest(const CDomainKey& key)
{
    const auto at = std::uint32_t(m_pool.size());
    m_pool.insert(m_pool.end(), key.words + 3, key.words + 3 + RestWords(key.length));
    return at;
}

void CSpaceSaving::Place(std::size_t slot, const CDomainKey& key, std::uint32_t entry, std::uint64_t count)
{
    m_slots[slot] = {{key.words[0], key.words[1], key.words[2]}, (count << 8) | key.length};
    m_entryIn[slot] = entry;
    m_slotOf[entry] = std::uint32_t(slot);
}

void CSpaceSaving::Move(std::size_t from, std::size_t to)
{
    m_slots[to] = m_slots[from];
    m_entryIn[to] = m_entryIn[from];
    m_slotOf[m_entryIn[to]] = std::uint32_t(to);
}

void CSpaceSaving::Resize(std::size_t slots)
{
    std::vector<Slot> old(slots, Slot{});
    old.swap(m_slots);
    std::vector<std::uint32_t> oldEntry(slots, 0);
    oldEntry.swap(m_entryIn);
    m_slotData = m_slots.data();
    m_slotCount = slots;
    // The most counted first: they take their home slots, where a count finds them at once.
    std::vector<std::uint32_t> order;
    order.reserve(m_entries.size());
    for (std::uint32_t i = 0; i < old.size(); ++i)
        if (old[i].tally != 0)
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&old](std::uint32_t a, std::uint32_t b) { return old[a].tally > old[b].tally; });
    for (std::uint32_t i : order) {
        const std::uint32_t entry = oldEntry[i];
        std::size_t j = Home(m_entries[entry].hash);
        while (m_slots[j].tally != 0)
            j = Next(j);
        m_slots[j] = old[i];
        m_entryIn[j] = entry;
        m_slotOf[entry] = std::uint32_t(j);
    }
}

void CSpaceSaving::EraseSlot(std::size_t slot)
{
    // Later slots of the same cluster move up when their home is not between the hole and them.
    std::size_t hole = slot;
    for (std::size_t j = Next(hole); m_slots[j].tally != 0; j = Next(j)) {
        const std::size_t home = Home(m_entries[m_entryIn[j]].hash);
        const bool stays = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!stays) {
            Move(j, hole);
            hole = j;
        }
    }
    m_slots[hole] = Slot{};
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
            m_heap.push_back({CountOf(i), i});
        for (std::size_t i = m_heap.size() / 2; i-- > 0;)
            SiftDown(i);
    }
    // Every other item's count is at least the top's, and never above its entry's: a top that
    // is current is the least of all.
    for (std::uint64_t count; (count = CountOf(m_heap[0].entry)) != m_heap[0].count;) {
        m_heap[0].count = count;
        SiftDown(0);
    }
    return m_heap[0].entry;
}

void CSpaceSaving::Compact()
{
    std::vector<std::uint64_t> pool;
    pool.reserve(m_pool.size() - m_garbage);
    for (std::uint32_t e = 0; e < m_entries.size(); ++e) {
        const auto from = m_pool.begin() + m_entries[e].rest;
        m_entries[e].rest = std::uint32_t(pool.size());
        pool.insert(pool.end(), from, from + std::ptrdiff_t(RestWords(LengthOf(e))));
    }
    m_pool.swap(pool);
    m_garbage = 0;
}

bool CSpaceSaving::Insert(const CDomainKey& key, std::uint64_t& evicted)
{
    if (m_entries.size() < m_capacity) {
        // Three slots in four taken at most: probes stay short.
        if (4 * (m_entries.size() + 1) > 3 * m_slotCount && m_slotCount < m_maxSlots)
            Resize(std::min(2 * m_slotCount, m_maxSlots));
        const auto entry = std::uint32_t(m_entries.size());
        m_entries.push_back({key.hash, 0, StoreRest(key)});
        m_slotOf.push_back(0);
        Place(FreeSlot(key), key, entry, 1);
        return false;
    }
    // Full: the new domain takes the place of the least counted one, m, and starts at m + 1.
    const std::uint32_t least = Least();
    const std::uint64_t m = CountOf(least);
    evicted = m_entries[least].hash;
    m_garbage += RestWords(LengthOf(least));
    EraseSlot(m_slotOf[least]);
    m_entries[least] = {key.hash, m, StoreRest(key)};
    Place(FreeSlot(key), key, least, m + 1);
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

std::uint64_t CSpaceSaving::WordOf(std::uint32_t e, std::size_t i) const
{
    if (i < 3)
        return m_slots[m_slotOf[e]].head[i];
    return i - 3 < RestWords(LengthOf(e)) ? m_pool[m_entries[e].rest + i - 3] : 0;
}

std::vector<CSpaceSaving::Counted> CSpaceSaving::Largest(std::size_t n) const
{
    // Texts compare byte by byte: the words, little-endian, compare so once their bytes are
    // swapped; the zero padding puts a text before a longer one it begins.
    auto textLess = [this](std::uint32_t a, std::uint32_t b) {
        const std::size_t words = (std::max(LengthOf(a), LengthOf(b)) + 7) / 8;
        for (std::size_t i = 0; i < words; ++i) {
            const std::uint64_t x = __builtin_bswap64(WordOf(a, i)), y = __builtin_bswap64(WordOf(b, i));
            if (x != y)
                return x < y;
        }
        return LengthOf(a) < LengthOf(b);
    };
    std::vector<std::uint32_t> order(m_entries.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    n = std::min(n, order.size());
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(n), order.end(),
                      [&](std::uint32_t a, std::uint32_t b) {
                          const std::uint64_t ca = CountOf(a), cb = CountOf(b);
                          return ca != cb ? ca > cb : textLess(a, b);
                      });
    std::vector<Counted> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t e = order[i];
        Counted c;
        c.text.resize(LengthOf(e));
        for (std::size_t b = 0; b < c.text.size(); ++b)
            c.text[b] = char(WordOf(e, b / 8) >> (8 * (b % 8)));
        c.count = CountOf(e);
        c.error = m_entries[e].error;
        out.push_back(std::move(c));
    }
    return out;
}
