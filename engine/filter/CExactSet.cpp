#include "filter/CExactSet.h"

#include "core/CEngineError.h"
#include "sort/BothCores.h"

#include "platform/CSystemError.h"

#include <atomic>
#include <vector>

namespace {

constexpr std::uint64_t kTagBits = 24;
constexpr std::uint64_t kTagMask = (std::uint64_t(1) << kTagBits) - 1;

std::uint64_t Pages(std::uint64_t bytes)
{
    return (bytes + 4095) / 4096 * 4096;
}

std::uint64_t Load64(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The entry at `entry`: its bytes and their count.
std::string_view EntryText(const unsigned char* entry)
{
    std::uint32_t length = entry[0];
    std::size_t header = 1;
    if (length == 255) {
        std::memcpy(&length, entry + 1, 4);
        header = 5;
    }
    return {reinterpret_cast<const char*>(entry + header), length};
}

} // namespace

std::uint64_t CExactSet::Size::Memory() const
{
    if (m_strings == 0)
        return 0;
    return Pages(8 * SlotsFor(m_strings)) + Pages(m_arena);
}

std::uint64_t CExactSet::Hash(const char* p, std::size_t n)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull * (std::uint64_t(n) + 1);
    for (; n >= 8; p += 8, n -= 8) {
        h = (h ^ Load64(p)) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0x94D049BB133111EBull;
        h ^= h >> 29;
    }
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

CExactSet::CExactSet(const Size& size) : m_positions(size.Positions())
{
    if (size.Strings() == 0)
        return;
    m_capacity = size.Strings();
    m_slotCount = SlotsFor(m_capacity);
    m_arenaCapacity = size.ArenaBytes();
    if (!m_slots.Allocate(std::size_t(8 * m_slotCount)) || !m_arena.Allocate(std::size_t(m_arenaCapacity)))
        throw CEngineError("failed to allocate memory", {}, CSystemError::Last());
    m_slots.PreferHugePages();
    m_memory = size.Memory();
}

std::uint64_t* CExactSet::Probe(std::string_view text, std::uint64_t hash) const
{
    auto* slots = reinterpret_cast<std::uint64_t*>(m_slots.Data());
    const auto* arena = reinterpret_cast<const unsigned char*>(m_arena.Data());
    const std::uint64_t tag = hash >> (64 - kTagBits);
    for (std::uint64_t i = FirstSlot(hash);; i = i + 1 == m_slotCount ? 0 : i + 1) {
        const std::uint64_t v = slots[i];
        if (v == 0)
            return &slots[i];
        if ((v & kTagMask) != tag)
            continue;
        const std::string_view held = EntryText(arena + (v >> kTagBits) - 1);
        if (held.size() == text.size() && (text.empty() || std::memcmp(held.data(), text.data(), text.size()) == 0))
            return &slots[i];
    }
}

bool CExactSet::Stage(std::string_view text, std::uint64_t position, bool fold, std::uint64_t& offset,
                      std::uint64_t* hash)
{
    const std::uint64_t bytes = EntryBytes(text.size(), m_positions);
    if (bytes > m_arenaCapacity - m_arenaUsed)
        return false;
    auto* entry = reinterpret_cast<unsigned char*>(m_arena.Data()) + m_arenaUsed;
    std::size_t at = 0;
    if (text.size() < 255) {
        entry[at++] = static_cast<unsigned char>(text.size());
    } else {
        entry[at++] = 255;
        const std::uint32_t length = std::uint32_t(text.size());
        std::memcpy(entry + at, &length, 4);
        at += 4;
    }
    char* bytesAt = reinterpret_cast<char*>(entry + at);
    if (fold) {
        // Without a branch a byte, so that the loop runs on whole vectors.
        for (std::size_t i = 0; i < text.size(); ++i)
            bytesAt[i] = char(text[i] + (static_cast<unsigned char>(text[i] - 'A') < 26 ? 32 : 0));
    } else if (!text.empty()) {
        std::memcpy(bytesAt, text.data(), text.size());
    }
    if (m_positions)
        std::memcpy(bytesAt + text.size(), &position, 8);
    offset = m_arenaUsed;
    if (hash)
        *hash = Hash(bytesAt, text.size());
    m_arenaUsed += bytes;
    return true;
}

bool CExactSet::Add(std::string_view text, std::uint64_t position, bool fold)
{
    if (m_count + m_pendingCount == m_capacity)
        Build(); // strings held already take no slot
    std::uint64_t offset, hash;
    if (m_count == m_capacity || !Stage(text, position, fold, offset, &hash))
        return false;
    __builtin_prefetch(reinterpret_cast<const std::uint64_t*>(m_slots.Data()) + FirstSlot(hash));
    if (m_pendingCount == kAhead) {
        Insert(m_pending[m_pendingFirst].offset, m_pending[m_pendingFirst].hash);
        m_pendingFirst = (m_pendingFirst + 1) % kAhead;
        --m_pendingCount;
    }
    m_pending[(m_pendingFirst + m_pendingCount) % kAhead] = Pending{offset, hash};
    ++m_pendingCount;
    return true;
}

void CExactSet::Build()
{
    for (; m_pendingCount > 0; --m_pendingCount) {
        Insert(m_pending[m_pendingFirst].offset, m_pending[m_pendingFirst].hash);
        m_pendingFirst = (m_pendingFirst + 1) % kAhead;
    }
}

bool CExactSet::Fill(const NextString& next, bool fold)
{
    Build();
    // Batches of staged strings (their arena offsets) go from this thread to the helper through
    // a ring; the helper hashes them and fills their slots. `published` counts the batches
    // handed over (kDone added when there are no more), `taken` the ones the helper has done.
    constexpr std::size_t kBatch = 4096, kRing = 4;
    constexpr std::uint64_t kDone = std::uint64_t(1) << 63;
    std::array<std::vector<std::uint64_t>, kRing> ring;
    std::atomic<std::uint64_t> published{0}, taken{0};
    std::uint64_t staged = m_count; // the helper changes m_count: this thread counts for itself
    bool fits = true;
    auto produce = [&] {
        std::uint64_t b = 0;
        auto publish = [&](std::uint64_t value) {
            published.store(value, std::memory_order_release);
            published.notify_one();
        };
        try {
            std::string_view text;
            std::uint64_t position = 0, offset = 0;
            std::vector<std::uint64_t>* batch = nullptr;
            while (next(text, position)) {
                if (!batch) {
                    for (std::uint64_t t = taken.load(std::memory_order_acquire); b - t >= kRing;
                         t = taken.load(std::memory_order_acquire))
                        taken.wait(t);
                    batch = &ring[b % kRing];
                    batch->clear();
                }
                if (staged == m_capacity || !Stage(text, position, fold, offset, nullptr)) {
                    fits = false;
                    break;
                }
                ++staged;
                batch->push_back(offset);
                if (batch->size() == kBatch) {
                    publish(++b);
                    batch = nullptr;
                }
            }
            if (batch && !batch->empty())
                ++b;
        } catch (...) {
            publish(b | kDone);
            throw;
        }
        publish(b | kDone);
    };
    auto consume = [&] {
        std::vector<std::uint64_t> hashes;
        for (std::uint64_t b = 0;; ++b) {
            std::uint64_t v = published.load(std::memory_order_acquire);
            for (; (v & ~kDone) <= b; v = published.load(std::memory_order_acquire)) {
                if (v & kDone)
                    return;
                published.wait(v);
            }
            const std::vector<std::uint64_t>& batch = ring[b % kRing];
            const auto* arena = reinterpret_cast<const unsigned char*>(m_arena.Data());
            const auto* slots = reinterpret_cast<const std::uint64_t*>(m_slots.Data());
            hashes.resize(batch.size());
            for (std::size_t i = 0; i < batch.size(); ++i) {
                const std::string_view text = EntryText(arena + batch[i]);
                hashes[i] = Hash(text.data(), text.size());
            }
            for (std::size_t i = 0; i < batch.size(); ++i) {
                if (i + kAhead < batch.size())
                    __builtin_prefetch(slots + FirstSlot(hashes[i + kAhead]));
                Insert(batch[i], hashes[i]);
            }
            taken.store(b + 1, std::memory_order_release);
            taken.notify_one();
        }
    };
    for (auto& batch : ring)
        batch.reserve(kBatch);
    OnBothCores(produce, consume);
    return fits;
}

void CExactSet::Insert(std::uint64_t offset, std::uint64_t hash)
{
    const auto* entry = reinterpret_cast<const unsigned char*>(m_arena.Data()) + offset;
    std::uint64_t* slot = Probe(EntryText(entry), hash);
    if (*slot != 0)
        return;
    *slot = (offset + 1) << kTagBits | hash >> (64 - kTagBits);
    ++m_count;
}

std::uint64_t CExactSet::Find(std::string_view text) const
{
    if (m_count == 0)
        return kNone;
    const std::uint64_t v = *Probe(text, Hash(text.data(), text.size()));
    if (v == 0)
        return kNone;
    if (!m_positions)
        return 0;
    const auto* entry = reinterpret_cast<const unsigned char*>(m_arena.Data()) + (v >> kTagBits) - 1;
    const std::string_view held = EntryText(entry);
    std::uint64_t position;
    std::memcpy(&position, held.data() + held.size(), 8);
    return position;
}
