#include "filter/CFilterMatcher.h"

#include "core/CEngineError.h"

#include "platform/CSystemError.h"

#include <algorithm>
#include <bit>

bool CFilterMatcher::Allocate(CBlockMemory& block, std::uint64_t bytes)
{
    if (bytes == 0)
        return true;
    if (!block.Allocate(std::size_t(bytes)))
        return false;
    m_memory += CFilterShape::Pages(bytes);
    return true;
}

CFilterMatcher::CFilterMatcher(const CFilterShape& shape)
{
    bool ok = true;
    if (shape.HasLength(2))
        ok = ok && Allocate(m_double, 8192);
    if (shape.HasLength(3))
        ok = ok && Allocate(m_triple, std::uint64_t(1) << 21);
    if (shape.MidLines() > 0) {
        m_midCapacity = shape.MidLines();
        m_midSlots = CFilterShape::SlotsFor(m_midCapacity);
        std::uint64_t bits = CFilterShape::SieveBitsFor(m_midCapacity);
        m_midSieveShift = 32 - unsigned(std::countr_zero(bits));
        ok = ok && Allocate(m_midSet, 8 * m_midSlots) && Allocate(m_midSieve, bits / 8);
    }
    if (shape.LongLines() > 0) {
        m_longCapacity = shape.LongLines();
        m_restCapacity = shape.LongTailBytes();
        m_anchorSlots = CFilterShape::SlotsFor(m_longCapacity);
        std::uint64_t bits = CFilterShape::SieveBitsFor(m_longCapacity);
        m_longSieveShift = 64 - unsigned(std::countr_zero(bits));
        ok = ok && Allocate(m_records, CFilterShape::kLongRecordSize * m_longCapacity) &&
             Allocate(m_rests, m_restCapacity) && Allocate(m_anchors, 4 * m_anchorSlots) &&
             Allocate(m_longSieve, bits / 8);
    }
    if (!ok)
        throw CEngineError("failed to allocate memory", {}, CSystemError::Last());
}

bool CFilterMatcher::Add(std::string_view pattern)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
    const std::size_t n = pattern.size();
    if (n == 0)
        return true;
    if (n == 1) {
        m_single[p[0] >> 6] |= std::uint64_t(1) << (p[0] & 63);
        m_hasSingle = true;
    } else if (n == 2) {
        if (!m_double.Data())
            return false;
        SetBit(reinterpret_cast<std::uint64_t*>(m_double.Data()), std::uint32_t(p[0]) << 8 | p[1]);
    } else if (n == 3) {
        if (!m_triple.Data())
            return false;
        SetBit(reinterpret_cast<std::uint64_t*>(m_triple.Data()),
               std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
    } else if (n < 8) {
        if (m_midCount == m_midCapacity)
            return false;
        unsigned char bytes[8] = {};
        std::memcpy(bytes, p, n);
        std::uint64_t key = LoadBigEndian64(bytes) | n;
        auto* set = reinterpret_cast<std::uint64_t*>(m_midSet.Data());
        for (std::uint64_t slot = SlotOf(key, m_midSlots);; slot = slot + 1 == m_midSlots ? 0 : slot + 1) {
            if (set[slot] == key)
                return true;
            if (set[slot] == 0) {
                set[slot] = key;
                break;
            }
        }
        ++m_midCount;
        m_midLengths |= 1u << n;
        SetBit(reinterpret_cast<std::uint64_t*>(m_midSieve.Data()), MidSieveIndex(key));
    } else {
        if (m_longCount == m_longCapacity || n - 8 > m_restCapacity - m_restUsed)
            return false;
        auto* records = reinterpret_cast<LongRecord*>(m_records.Data());
        records[m_longCount++] = LongRecord{LoadBigEndian64(p), std::uint32_t(m_restUsed), std::uint32_t(n - 8)};
        if (n > 8)
            std::memcpy(m_rests.Data() + m_restUsed, p + 8, n - 8);
        m_restUsed += n - 8;
    }
    m_empty = false;
    return true;
}

void CFilterMatcher::Build()
{
    if (m_longCount == 0)
        return;
    auto* records = reinterpret_cast<LongRecord*>(m_records.Data());
    const auto* rests = reinterpret_cast<const unsigned char*>(m_rests.Data());
    // No rests at all (every long pattern 8 bytes) leave `rests` null, which memcmp must not see.
    auto compareRests = [rests](const LongRecord& a, const LongRecord& b, std::uint32_t n) {
        return n == 0 ? 0 : std::memcmp(rests + a.rest, rests + b.rest, n);
    };
    auto less = [&](const LongRecord& a, const LongRecord& b) {
        if (a.head != b.head)
            return a.head < b.head;
        int c = compareRests(a, b, std::min(a.restLength, b.restLength));
        return c != 0 ? c < 0 : a.restLength < b.restLength;
    };
    std::sort(records, records + m_longCount, less);

    // A record that begins with the pattern of the one kept before it can never be the only
    // candidate the search relies on; it would match only where that one matches already.
    std::uint64_t kept = 0;
    for (std::uint64_t i = 0; i < m_longCount; ++i) {
        const LongRecord& r = records[i];
        if (kept > 0) {
            const LongRecord& last = records[kept - 1];
            if (last.head == r.head && last.restLength <= r.restLength && compareRests(last, r, last.restLength) == 0)
                continue;
        }
        records[kept++] = r;
    }
    m_longCount = kept;

    auto* anchors = reinterpret_cast<std::uint32_t*>(m_anchors.Data());
    auto* sieve = reinterpret_cast<std::uint64_t*>(m_longSieve.Data());
    for (std::uint64_t i = 0; i < m_longCount; ++i) {
        if (i > 0 && records[i - 1].head == records[i].head)
            continue;
        std::uint64_t slot = SlotOf(records[i].head, m_anchorSlots);
        while (anchors[slot] != 0)
            slot = slot + 1 == m_anchorSlots ? 0 : slot + 1;
        anchors[slot] = std::uint32_t(i + 1);
        SetBit(sieve, LongSieveIndex(records[i].head));
    }
}

std::uint64_t CFilterMatcher::PatternCount() const
{
    std::uint64_t count = m_midCount + m_longCount;
    for (std::uint64_t w : m_single)
        count += std::uint64_t(std::popcount(w));
    for (const CBlockMemory* table : {&m_double, &m_triple}) {
        const auto* words = reinterpret_cast<const std::uint64_t*>(table->Data());
        for (std::size_t i = 0; words && i < table->Size() / 8; ++i)
            count += std::uint64_t(std::popcount(words[i]));
    }
    return count;
}

bool CFilterMatcher::MidContains(std::uint64_t key) const
{
    const auto* set = reinterpret_cast<const std::uint64_t*>(m_midSet.Data());
    for (std::uint64_t slot = SlotOf(key, m_midSlots);; slot = slot + 1 == m_midSlots ? 0 : slot + 1) {
        if (set[slot] == key)
            return true;
        if (set[slot] == 0)
            return false;
    }
}

int CFilterMatcher::CompareRest(const LongRecord& r, const unsigned char* rest, std::size_t length) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_rests.Data()) + r.rest;
    const std::size_t n = std::min<std::size_t>(r.restLength, length);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = ascii::Upper(rest[i]);
        if (bytes[i] != c)
            return bytes[i] < c ? -1 : 1;
    }
    return r.restLength <= length ? 0 : 1;
}

bool CFilterMatcher::LongMatches(std::uint64_t head, const unsigned char* rest, std::size_t length) const
{
    const auto* records = reinterpret_cast<const LongRecord*>(m_records.Data());
    const auto* anchors = reinterpret_cast<const std::uint32_t*>(m_anchors.Data());
    std::uint64_t first;
    for (std::uint64_t slot = SlotOf(head, m_anchorSlots);; slot = slot + 1 == m_anchorSlots ? 0 : slot + 1) {
        std::uint32_t a = anchors[slot];
        if (a == 0)
            return false;
        if (records[a - 1].head == head) {
            first = a - 1;
            break;
        }
    }
    // Along the records from `first` the comparison runs < 0 ... 0 ... > 0 (a record with
    // another head is greater): gallop to bracket the place, then halve.
    auto compare = [&](std::uint64_t i) {
        return records[i].head != head ? 1 : CompareRest(records[i], rest, length);
    };
    std::uint64_t lo = first, hi = m_longCount;
    for (std::uint64_t step = 1;; step *= 2) {
        std::uint64_t probe = first + step - 1;
        if (probe >= m_longCount)
            break;
        int c = compare(probe);
        if (c == 0)
            return true;
        if (c > 0) {
            hi = probe;
            break;
        }
        lo = probe + 1;
    }
    while (lo < hi) {
        std::uint64_t mid = lo + (hi - lo) / 2;
        int c = compare(mid);
        if (c == 0)
            return true;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

bool CFilterMatcher::Scan(const unsigned char* folded, std::size_t positions, const unsigned char* text,
                          std::size_t length) const
{
    // Windows of n bytes begin at i < until(n).
    auto until = [&](std::size_t n) { return length < n ? 0 : std::min(positions, length - n + 1); };
    if (m_hasSingle) {
        for (std::size_t i = 0; i < positions; ++i)
            if (m_single[folded[i] >> 6] >> (folded[i] & 63) & 1)
                return true;
    }
    if (m_double.Data()) {
        const auto* bits = reinterpret_cast<const std::uint64_t*>(m_double.Data());
        for (std::size_t i = 0, end = until(2); i < end; ++i)
            if (TestBit(bits, std::uint32_t(folded[i]) << 8 | folded[i + 1]))
                return true;
    }
    if (m_triple.Data()) {
        const auto* bits = reinterpret_cast<const std::uint64_t*>(m_triple.Data());
        for (std::size_t i = 0, end = until(3); i < end; ++i)
            if (TestBit(bits, std::uint32_t(folded[i]) << 16 | std::uint32_t(folded[i + 1]) << 8 | folded[i + 2]))
                return true;
    }
    if (m_midCount > 0) {
        const auto* sieve = reinterpret_cast<const std::uint64_t*>(m_midSieve.Data());
        for (std::size_t i = 0, end = until(4); i < end; ++i) {
            std::uint64_t window = LoadBigEndian64(folded + i);
            if (!TestBit(sieve, MidSieveIndex(window)))
                continue;
            for (unsigned lengths = m_midLengths; lengths != 0; lengths &= lengths - 1) {
                unsigned n = unsigned(std::countr_zero(lengths));
                if (i + n > length)
                    break;
                if (MidContains((window & (~std::uint64_t(0) << (64 - 8 * n))) | n))
                    return true;
            }
        }
    }
    if (m_longCount > 0) {
        const auto* sieve = reinterpret_cast<const std::uint64_t*>(m_longSieve.Data());
        for (std::size_t i = 0, end = until(8); i < end; ++i) {
            std::uint64_t head = LoadBigEndian64(folded + i);
            if (TestBit(sieve, LongSieveIndex(head)) && LongMatches(head, text + i + 8, length - i - 8))
                return true;
        }
    }
    return false;
}
