#pragma once

#include "core/CListReport.h"
#include "core/IListObserver.h"
#include "report/CDomainKey.h"
#include "report/CHyperLogLog.h"
#include "report/CSpaceSaving.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Counts the emails of a list and their domains as the list goes by (the run's report): the
// bytes are cut into lines, each line's last '@' found on the way, and its domain counted in a
// Space-Saving table of `tableSize` domains. Once more distinct domains have come than fit, a
// HyperLogLog sketch (seeded with the table's domains then) estimates how many there are.
// Memory does not grow with the list: the table (about 5 MB for 65,536 domains of addresses),
// the sketch (16 KiB) and one unfinished line's domain. Used by one thread at a time
// (CCountingThread gives it one of its own).
class CDomainCounter : public IListObserver {
public:
    explicit CDomainCounter(std::size_t tableSize);

    void Ranges(const iovec* ranges, std::size_t count) override;
    // The figures so far; a last line without LF counts as a line.
    CListReport Report();

private:
    // Whole lines [begin, end), end[-1] a LF; bytes from `readableFrom` on may be read, up to
    // `end`.
    void Lines(const char* begin, const char* end, const char* readableFrom);
    // The last '@' of [start, stop), null when there is none.
    static const char* LastAt(const char* start, const char* stop, const char* readableFrom)
    {
        const std::size_t length = std::size_t(stop - start);
#ifdef __SSE2__
        // The 32 bytes before the line's end hold the domain of nearly every address.
        if (std::size_t(stop - readableFrom) >= 32) {
            const __m128i at16 = _mm_set1_epi8('@');
            const auto low = unsigned(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stop - 32)), at16)));
            const auto high = unsigned(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stop - 16)), at16)));
            // Bytes of the lines before left out, without a branch.
            const std::size_t before = length < 32 ? 32 - length : 0;
            const std::uint32_t mask = (low | (high << 16)) & std::uint32_t(~std::uint64_t(0) << before);
            if (mask)
                return stop - 32 + (31 - __builtin_clz(mask));
            return length > 32 ? static_cast<const char*>(memrchr(start, '@', length - 32)) : nullptr;
        }
#endif
        (void)readableFrom;
        return static_cast<const char*>(memrchr(start, '@', length));
    }
    // A key's slot is asked for kAhead keys before it is counted, so that the table's memory
    // comes while the keys between are made.
    void Count(const char* domain, std::size_t size, const char* readableFrom, const char* limit)
    {
        CDomainKey& key = m_keys[m_made % kKeys];
        key.Make(domain, size, readableFrom, limit);
        m_table.Prefetch(key.hash);
        if (++m_made - m_counted > kAhead)
            Tally(m_keys[m_counted++ % kKeys]);
    }
    void Tally(const CDomainKey& key)
    {
        if (m_sketch)
            m_sketch->Add(CDomainKey::Spread(key.hash));
        if (!m_table.Increment(key))
            Insert(key);
    }
    void Insert(const CDomainKey& key);
    // Counts the keys made and not yet counted.
    void Drain();
    // A piece of a line that goes on in a later range, and the end of that line.
    void Continue(const char* begin, const char* end);
    void EndOpenLine();

    CSpaceSaving m_table;
    std::unique_ptr<CHyperLogLog> m_sketch; // once the table has replaced a domain
    static constexpr std::size_t kAhead = 16;
    static constexpr std::size_t kKeys = 32; // a ring of keys, more than kAhead
    CDomainKey m_keys[kKeys];
    std::uint64_t m_made = 0;
    std::uint64_t m_counted = 0;
    std::uint64_t m_emails = 0;
    std::uint64_t m_noDomain = 0;
    // The unfinished line: its length so far, its last byte, whether it has an '@', and the
    // first bytes after its last '@' (enough for the longest domain and a CR behind it).
    std::uint64_t m_openLength = 0;
    char m_openLast = 0;
    bool m_openAt = false;
    std::string m_openDomain;
    std::uint64_t m_openDomainLength = 0;
};
