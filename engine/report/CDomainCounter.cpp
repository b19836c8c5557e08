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
    // The line [start, lf), whose last '@' is `at` (null: none).
    auto line = [&](const char* start, const char* lf, const char* at) {
        const char* stop = lf > start && lf[-1] == '\r' ? lf - 1 : lf;
        if (stop == start)
            return; // an empty line is no email
        ++emails;
        if (!at || at + 1 >= stop)
            ++noDomain;
        else
            Count(at + 1, std::size_t(stop - at - 1), readableFrom, end);
    };
    const char* lineStart = begin;
    const char* at = nullptr; // the last '@' of the line so far
    const char* p = begin;
#ifdef __SSE2__
    // Sixty-four bytes at a time: one mask of their LFs and one of their '@'s, so that a line
    // costs a few bit operations to find and its domain is known when its LF is.
    const __m128i lf16 = _mm_set1_epi8('\n');
    const __m128i at16 = _mm_set1_epi8('@');
    while (end - p >= 64) {
        std::uint64_t lfs = 0, ats = 0;
        for (int j = 0; j < 4; ++j) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j));
            lfs |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf16)))) << (16 * j);
            ats |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, at16)))) << (16 * j);
        }
        while (lfs) {
            const unsigned i = unsigned(__builtin_ctzll(lfs));
            const std::uint64_t before = ats & ((std::uint64_t(1) << i) - 1);
            if (before)
                at = p + 63 - __builtin_clzll(before);
            line(lineStart, p + i, at);
            lineStart = p + i + 1;
            at = nullptr;
            ats &= ~before;
            lfs &= lfs - 1;
        }
        if (ats)
            at = p + 63 - __builtin_clzll(ats);
        p += 64;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '@') {
            at = p;
        } else if (*p == '\n') {
            line(lineStart, p, at);
            lineStart = p + 1;
            at = nullptr;
        }
    }
    m_emails += emails;
    m_noDomain += noDomain;
}

void CDomainCounter::CountBatch()
{
    for (std::size_t i = 0; i < m_batched; ++i) {
        const CDomainKey& key = m_batch[i];
        if (m_sketch)
            m_sketch->Add(CDomainKey::Spread(key.hash));
        if (m_table.Increment(key))
            continue;
        std::uint64_t evicted = 0;
        const bool replaced = m_table.Insert(key, evicted);
        if (replaced && !m_sketch) {
            // Until now the table held every domain counted: they, and the one just replaced,
            // are the sketch's start.
            m_sketch = std::make_unique<CHyperLogLog>();
            for (std::uint64_t hash : m_table.Hashes())
                m_sketch->Add(CDomainKey::Spread(hash));
            m_sketch->Add(CDomainKey::Spread(evicted));
        }
    }
    m_batched = 0;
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
    CountBatch();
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
