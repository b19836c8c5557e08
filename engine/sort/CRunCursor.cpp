#include "sort/CRunCursor.h"

#include "core/CEngineError.h"
#include "list/EmailText.h"

#include "platform/CFile.h"
#include "platform/CSystemError.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Bytes behind the data that the word loads of a line may touch.
constexpr std::size_t kSlack = 32;

inline std::uint64_t LoadRaw(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The first LF in [from, end), or null. Lines are short: sixteen bytes at a time, inline; the
// loads may reach into the slack behind the data (loads start before `end`).
inline const char* FindLf(const char* from, const char* end)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    for (const char* q = from; q < end; q += 16) {
        auto mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), lf)));
        if (mask != 0) {
            const char* at = q + __builtin_ctz(mask);
            return at < end ? at : nullptr;
        }
    }
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(from, '\n', std::size_t(end - from)));
#endif
}

// A buffer of `capacity` bytes and the slack behind it, zeroed (fresh mapped memory is).
void NewBuffer(CBlockMemory& memory, std::size_t capacity)
{
    if (!memory.Allocate(capacity + kSlack))
        throw CEngineError("failed to allocate memory");
}

} // namespace

CRunCursor::CRunCursor(ListOrder order, std::size_t bufferSize, bool numbered)
    : m_order(order), m_trailer(numbered ? 8 : 0), m_capacity(std::max<std::size_t>(bufferSize, 16))
{
}

void CRunCursor::Open(CFile& file, const std::string& name, std::uint64_t begin, std::uint64_t end)
{
    if (!m_buffer.Data())
        NewBuffer(m_buffer, m_capacity);
    m_file = &file;
    m_name = &name;
    m_offset = begin;
    m_left = end > begin ? end - begin : 0;
    m_pos = m_end = m_buffer.Data();
    m_has = false;
    m_done = m_left == 0;
}

bool CRunCursor::Parse()
{
    // Most lines end within their first 24 bytes: three word loads find the LF, the '@' and
    // give the key words at once. The loads may reach into the slack behind the data.
    const char* p = m_pos;
    const std::size_t avail = std::size_t(m_end - p);
    const std::uint64_t r0 = LoadRaw(p), r1 = LoadRaw(p + 8), r2 = LoadRaw(p + 16);
    std::size_t length;
    unsigned lf = sortkey::FindByte(r0, '\n');
    if (lf < 8) {
        length = lf;
    } else if ((lf = sortkey::FindByte(r1, '\n')) < 8) {
        length = 8 + lf;
    } else if ((lf = sortkey::FindByte(r2, '\n')) < 8) {
        length = 16 + lf;
    } else {
        if (avail <= 24)
            return false;
        const char* found = FindLf(p + 24, p + avail);
        if (!found)
            return false;
        length = std::size_t(found - p);
    }
    if (length + m_trailer >= avail)
        return false; // the LF found, or the number behind it, lies behind the data
    if (m_trailer != 0)
        m_key.number = __builtin_bswap64(LoadRaw(p + length + 1));
    // Keys are written whole, as their fields share words.
    SortKey& key = m_key;
    if (m_order == ListOrder::Random) {
        // No order, no key: the whole line stands as the email (its tail stays 0, as made), its
        // bytes as LineBytes gives them.
        key.text = p;
        key.length = std::uint32_t(length);
    } else {
        // The key is the email's: a CR before the LF is the line's end.
        const std::size_t email = emailtext::EmailLength(p, length);
        const std::uint32_t crlf = email < length;
        if (m_order == ListOrder::ByEmail)
            sortkey::MakeEmail(key, p, std::uint32_t(email), crlf, r0, r1, r2);
        else
            sortkey::MakeDomain(key, p, std::uint32_t(email), sortkey::FindDomain(p, email, r0, r1, r2), crlf,
                                m_buffer.Data() + m_capacity + kSlack);
    }
    m_pos = p + length + 1 + m_trailer;
    // A merge comes back to this cursor only after lines of many others, long enough for the
    // next line to be fetched meanwhile; unasked, it would miss the cache every time.
    __builtin_prefetch(m_pos);
    __builtin_prefetch(m_pos + 48);
    return true;
}

void CRunCursor::Refill()
{
    std::size_t keep = std::size_t(m_end - m_pos);
    if (keep == m_capacity) {
        // A line longer than the buffer: hold it whole.
        std::size_t bigger = m_capacity * 2;
        CBlockMemory grown;
        NewBuffer(grown, bigger);
        std::memcpy(grown.Data(), m_pos, keep);
        m_buffer.Swap(grown);
        m_capacity = bigger;
    } else if (keep > 0) {
        std::memmove(m_buffer.Data(), m_pos, keep);
    }
    char* data = m_buffer.Data();
    m_pos = data;
    m_end = data + keep;
    const auto want = std::size_t(std::min<std::uint64_t>(m_capacity - keep, m_left));
    if (want > 0) {
        std::int64_t got = m_file->ReadAt(data + keep, want, m_offset);
        if (got <= 0)
            throw CEngineError("failed to read file", *m_name, got < 0 ? CSystemError::Last() : 0);
        m_offset += std::uint64_t(got);
        m_left -= std::uint64_t(got);
        m_end += got;
        // The kernel reads the next stretch meanwhile.
        if (m_left > 0)
            m_file->Prefetch(m_offset, std::min<std::uint64_t>(m_capacity, m_left));
    }
    Advance();
    // A run's lines all end with LF; bytes left without one at the range's end are no line.
    if (!m_has && m_left == 0)
        m_done = true;
}
