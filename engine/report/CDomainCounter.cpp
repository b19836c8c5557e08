#include "report/CDomainCounter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Bytes of an unfinished line's domain kept: the longest domain counted, and a CR after it.
constexpr std::size_t kOpenDomainBytes = CDomainKey::kMaxLength + 1;

} // namespace

CDomainCounter::CDomainCounter(std::size_t tableSize) : m_table(tableSize)
{
    m_openDomain.reserve(kOpenDomainBytes);
}

void CDomainCounter::Ranges(const iovec* ranges, std::size_t count)
{
    for (std::size_t r = 0; r < count; ++r) {
        const char* data = static_cast<const char*>(ranges[r].iov_base);
        const char* p = data;
        const char* end = data + ranges[r].iov_len;
        if (p == end)
            continue;
        if (m_openLength > 0) {
            const auto* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            if (!lf) {
                Continue(p, end);
                continue;
            }
            Continue(p, lf);
            EndOpenLine();
            p = lf + 1;
        }
        if (const auto* last = static_cast<const char*>(memrchr(p, '\n', std::size_t(end - p)))) {
            Lines(p, last + 1, data);
            p = last + 1;
        }
        if (p < end)
            Continue(p, end);
    }
}

void CDomainCounter::Lines(const char* begin, const char* end, const char* readableFrom)
{
    // Kept in registers for the loop: the members would be written back at every line.
    std::uint64_t emails = 0;
    std::uint64_t noDomain = 0;
    // The LFs of a stretch are found first, then the lines between them taken one by one: the
    // loops run their counts without a branch that depends on the data.
    constexpr std::size_t kEnds = 1024;
    const char* ends[kEnds + 64];
    const char* lineStart = begin;
    for (const char* scan = begin; scan < end;) {
        std::size_t n = 0;
#ifdef __SSE2__
        const __m128i lf16 = _mm_set1_epi8('\n');
        for (; end - scan >= 64 && n <= kEnds; scan += 64) {
            std::uint64_t lfs = 0;
            for (int j = 0; j < 4; ++j) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scan + 16 * j));
                lfs |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf16)))) << (16 * j);
            }
            // Four places written whatever the count (lines are rarely shorter than 16 bytes),
            // each counted when it was an LF.
            for (int k = 0; k < 4; ++k) {
                ends[n] = scan + __builtin_ctzll(lfs | (std::uint64_t(1) << 63));
                n += lfs != 0;
                lfs &= lfs - 1;
            }
            for (; lfs; lfs &= lfs - 1)
                ends[n++] = scan + __builtin_ctzll(lfs);
        }
#endif
        if (n <= kEnds) {
            for (; scan < end && n < kEnds + 64; ++scan)
                if (*scan == '\n')
                    ends[n++] = scan;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const char* lf = ends[i];
            const char* start = lineStart;
            lineStart = lf + 1;
            const char* stop = lf > start && lf[-1] == '\r' ? lf - 1 : lf;
            if (stop == start)
                continue; // an empty line is no email
            ++emails;
            const char* at = LastAt(start, stop, readableFrom);
            if (!at || at + 1 == stop)
                ++noDomain;
            else
                Count(at + 1, std::size_t(stop - at - 1), readableFrom, end);
        }
    }
    m_emails += emails;
    m_noDomain += noDomain;
}

void CDomainCounter::Insert(const CDomainKey& key)
{
    std::uint64_t evicted = 0;
    if (m_table.Insert(key, evicted) && !m_sketch) {
        // Until now the table held every domain counted: they, and the one just replaced, are
        // the sketch's start.
        m_sketch = std::make_unique<CHyperLogLog>();
        for (std::uint64_t hash : m_table.Hashes())
            m_sketch->Add(CDomainKey::Spread(hash));
        m_sketch->Add(CDomainKey::Spread(evicted));
    }
}

void CDomainCounter::Drain()
{
    while (m_counted < m_made)
        Tally(m_keys[m_counted++ % kKeys]);
}

void CDomainCounter::Continue(const char* begin, const char* end)
{
    if (begin == end)
        return;
    m_openLength += std::uint64_t(end - begin);
    m_openLast = end[-1];
    if (const auto* at = static_cast<const char*>(memrchr(begin, '@', std::size_t(end - begin)))) {
        m_openAt = true;
        m_openDomain.clear();
        m_openDomainLength = 0;
        begin = at + 1;
    }
    if (!m_openAt)
        return;
    const std::size_t size = std::size_t(end - begin);
    m_openDomain.append(begin, std::min(size, kOpenDomainBytes - m_openDomain.size()));
    m_openDomainLength += size;
}

void CDomainCounter::EndOpenLine()
{
    const std::uint64_t cr = m_openLast == '\r' ? 1 : 0;
    if (m_openLength > cr) {
        ++m_emails;
        // A CR that ends the line ends the text after its last '@' too.
        const std::uint64_t domain = m_openAt ? m_openDomainLength - cr : 0;
        if (domain == 0)
            ++m_noDomain;
        else
            Count(m_openDomain.data(), std::size_t(std::min<std::uint64_t>(domain, m_openDomain.size())),
                  m_openDomain.data(), m_openDomain.data() + m_openDomain.size());
    }
    m_openLength = 0;
    m_openLast = 0;
    m_openAt = false;
    m_openDomain.clear();
    m_openDomainLength = 0;
}

CListReport CDomainCounter::Report()
{
    if (m_openLength > 0)
        EndOpenLine();
    Drain();
    CListReport report;
    report.emails = m_emails;
    report.noDomain = m_noDomain;
    if (m_sketch) {
        // More than the table holds have been seen, whatever the sketch says.
        report.domainsExact = false;
        report.domains = std::max<std::uint64_t>(std::uint64_t(std::llround(m_sketch->Estimate())),
                                                 m_table.Capacity() + 1);
    } else {
        report.domains = m_table.Size();
    }
    for (CSpaceSaving::Counted& c : m_table.Largest(CListReport::kTop))
        report.top.push_back({std::move(c.text), c.count, c.error == 0});
    return report;
}
