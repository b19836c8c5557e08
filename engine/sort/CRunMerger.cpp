#include "sort/CRunMerger.h"

#include "core/CEngineError.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Bytes behind the data that the word loads of a line may touch (and an end mark may take).
constexpr std::size_t kSlack = 32;

inline std::uint64_t LoadRaw(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Index of the first byte equal to `c` in the little-endian word, 8 when there is none.
inline unsigned FindByte(std::uint64_t word, unsigned char c)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    std::uint64_t x = word ^ (kOnes * c);
    std::uint64_t found = (x - kOnes) & ~x & (kOnes << 7);
    return found ? unsigned(__builtin_ctzll(found)) >> 3 : 8;
}

// Big-endian key word of a raw little-endian word holding `n` bytes of the text (n may be out
// of 0..8).
inline std::uint64_t KeyWord(std::uint64_t raw, std::ptrdiff_t n)
{
    if (n <= 0)
        return 0;
    std::uint64_t v = __builtin_bswap64(raw);
    return n >= 8 ? v : v & (~std::uint64_t(0) << (8 * (8 - n)));
}

} // namespace

CRunWriter::CRunWriter(CFile& file) : m_file(file), m_stage(new char[kStageSize])
{
    m_ranges.reserve(kMaxRanges);
}

void CRunWriter::EndStageSegment()
{
    if (m_staged > m_segmentStart) {
        m_ranges.push_back({m_stage.get() + m_segmentStart, m_staged - m_segmentStart});
        m_segmentStart = m_staged;
    }
}

void CRunWriter::Close()
{
    std::size_t size = std::size_t(m_openEnd - m_openStart);
    if (size >= kDirect) {
        EndStageSegment();
        if (m_ranges.size() >= kMaxRanges)
            WriteOut();
        m_ranges.push_back({const_cast<char*>(m_openStart), size});
    } else if (size > 0) {
        if (m_staged + size > kStageSize || m_ranges.size() >= kMaxRanges)
            WriteOut();
        CopyBytes(m_stage.get() + m_staged, m_openStart, size);
        m_staged += size;
    }
    m_openStart = m_openEnd = nullptr;
}

void CRunWriter::WriteOut()
{
    EndStageSegment();
    if (!m_ranges.empty() && !m_file.WriteGather(m_ranges.data(), int(m_ranges.size())))
        throw CEngineError("failed to write data");
    m_ranges.clear();
    m_staged = m_segmentStart = 0;
}

void CRunWriter::Flush()
{
    Close();
    WriteOut();
}

CRunCursor::CRunCursor(int kind, std::size_t blockSize) : m_kind(kind), m_capacity(blockSize < 16 ? 16 : blockSize) {}

void CRunCursor::Open(const std::string& name, std::uint64_t begin, std::uint64_t end)
{
    if (!m_file.OpenRead(name))
        throw CEngineError("failed to open file");
    if (begin > 0 && !m_file.Seek(begin))
        throw CEngineError("failed to read file");
    m_left = end - begin;
    if (!m_buffer) {
        m_buffer.reset(new (std::nothrow) char[m_capacity + kSlack]);
        if (!m_buffer)
            throw CEngineError("failed to allocate memory");
        std::memset(m_buffer.get() + m_capacity, 0, kSlack);
    }
    m_pos = m_end = m_buffer.get();
    m_eof = m_has = m_done = false;
}

bool CRunCursor::Parse()
{
    // Most lines end within their first 24 bytes: three word loads find the LF, the '@' and
    // give the key words at once. The loads may reach into the slack behind the data.
    const char* p = m_pos;
    const std::size_t avail = std::size_t(m_end - p);
    const std::uint64_t r0 = LoadRaw(p), r1 = LoadRaw(p + 8), r2 = LoadRaw(p + 16);
    std::size_t length;
    unsigned at = FindByte(r0, '\n');
    if (at < 8) {
        length = at;
    } else if ((at = FindByte(r1, '\n')) < 8) {
        length = 8 + at;
    } else if ((at = FindByte(r2, '\n')) < 8) {
        length = 16 + at;
    } else {
        if (avail <= 24)
            return false;
        const auto* lf = static_cast<const char*>(std::memchr(p + 24, '\n', avail - 24));
        if (!lf)
            return false;
        length = std::size_t(lf - p);
    }
    if (length >= avail)
        return false; // the LF found lies behind the data
    m_key.text = p;
    m_key.length = std::uint32_t(length);
    if (m_kind == 0) {
        auto n = std::ptrdiff_t(length);
        m_key.split = 0;
        m_key.word[0] = KeyWord(r0, n);
        m_key.word[1] = KeyWord(r1, n - 8);
        m_key.word[2] = KeyWord(r2, n - 16);
    } else if (m_kind == 1) {
        std::size_t split;
        if ((at = FindByte(r0, '@')) < 8)
            split = at;
        else if ((at = FindByte(r1, '@')) < 8)
            split = 8 + at;
        else if ((at = FindByte(r2, '@')) < 8)
            split = 16 + at;
        else {
            const void* found = length > 24 ? std::memchr(p + 24, '@', length - 24) : nullptr;
            split = found ? std::size_t(static_cast<const char*>(found) - p) : length;
        }
        if (split >= length)
            split = 0;
        sortkey::MakeDomain(m_key, p, std::uint32_t(length), std::uint32_t(split), m_buffer.get() + m_capacity + kSlack);
    }
    m_pos = p + length + 1;
    return true;
}

void CRunCursor::Advance()
{
    m_has = Parse();
    if (!m_has && m_eof && m_pos == m_end)
        m_done = true;
}

void CRunCursor::Refill()
{
    std::size_t keep = std::size_t(m_end - m_pos);
    if (keep == m_capacity) {
        // A line longer than the block: hold it whole.
        std::size_t bigger = m_capacity * 2;
        std::unique_ptr<char[]> grown(new (std::nothrow) char[bigger + kSlack]);
        if (!grown)
            throw CEngineError("failed to allocate memory");
        std::memcpy(grown.get(), m_pos, keep);
        std::memset(grown.get() + bigger, 0, kSlack);
        m_buffer = std::move(grown);
        m_capacity = bigger;
    } else if (keep > 0) {
        std::memmove(m_buffer.get(), m_pos, keep);
    }
    char* data = m_buffer.get();
    m_pos = data;
    m_end = data + keep;
    std::int64_t got = m_eof ? 0 : m_file.Read(data + keep, std::size_t(std::min<std::uint64_t>(m_capacity - keep, m_left)));
    if (got < 0)
        throw CEngineError("failed to read file");
    m_left -= std::uint64_t(got);
    if (got == 0) {
        m_eof = true;
        if (keep > 0)
            data[keep++] = '\n'; // a last line without LF (never written by the sort)
        m_end = data + keep;
    } else {
        m_end = data + keep + got;
    }
    Advance();
}

void CRunCursor::CopyRest(CRunWriter& out, CFile& file)
{
    if (m_has)
        out.Add(m_key.text, std::size_t(m_end - m_key.text));
    else if (m_end > m_pos)
        out.Add(m_pos, std::size_t(m_end - m_pos));
    out.Flush();
    m_has = false;
    if (m_eof) {
        m_done = true;
        return;
    }
    char* data = m_buffer.get();
    while (m_left > 0) {
        std::int64_t got = m_file.Read(data, std::size_t(std::min<std::uint64_t>(m_capacity, m_left)));
        if (got < 0)
            throw CEngineError("failed to read file");
        if (got == 0)
            break;
        m_left -= std::uint64_t(got);
        if (!file.Write(data, std::size_t(got)))
            throw CEngineError("failed to write data");
    }
    m_eof = m_done = true;
    m_pos = m_end = data;
}

CRunMerger::CRunMerger(ListOrder order, std::size_t blockSize, std::function<bool()> keepRunning)
    : m_kind(order == ListOrder::ByEmail ? 0 : order == ListOrder::ByDomain ? 1 : 2), m_blockSize(blockSize), m_keepRunning(std::move(keepRunning))
{
}

CRunMerger::Result CRunMerger::Merge(const Input& first, const Input& second, CFile& out, Dedupe dedupe,
                                     CMergeRandom* random, const std::string* before)
{
    const std::uint64_t countFirst = first.lines, countSecond = second.lines;
    Result result;
    CRunWriter writer(out);
    CRunCursor a(m_kind, m_blockSize);
    CRunCursor b(m_kind, m_blockSize);
    a.Open(first.name, first.begin, first.end);
    const bool single = second.name.empty();
    if (!single)
        b.Open(second.name, second.begin, second.end);

    // The last line written, for duplicate removal; copied before the block it lies in changes.
    const char* last = nullptr;
    std::uint32_t lastLength = 0;
    std::string lastCopy;
    if (before) {
        lastCopy = *before;
        last = lastCopy.data();
        lastLength = std::uint32_t(lastCopy.size());
    }

    // Makes sure the cursor holds a line: false at the end of its run (or after a cancel).
    auto fetch = [&](CRunCursor& c) {
        while (c.NeedsRefill()) {
            if (!m_keepRunning()) {
                result.cancelled = true;
                return false;
            }
            writer.Flush();
            if (last && last != lastCopy.data()) {
                lastCopy.assign(last, lastLength);
                last = lastCopy.data();
            }
            c.Refill();
        }
        return c.HasLine();
    };
    auto emit = [&](const SortKey& k) {
        if (dedupe != Dedupe::None && last && k.length == lastLength &&
            (dedupe == Dedupe::Identical ? std::memcmp(k.text, last, k.length) == 0
                                         : sortkey::EqualFolded(k.text, last, k.length))) {
            ++result.dropped;
            return;
        }
        writer.Add(k.text, std::size_t(k.length) + 1);
        last = k.text;
        lastLength = k.length;
    };

    bool haveA = fetch(a);
    bool haveB = !single && !result.cancelled && fetch(b);
    if (m_kind == 2) {
        std::uint64_t remA = countFirst;
        std::uint64_t remB = countSecond;
        while (haveA && haveB && remA + remB > 0) {
            if (random->Below(remA + remB) < remA) {
                writer.Add(a.Key().text, std::size_t(a.Key().length) + 1);
                if (remA > 0)
                    --remA;
                a.Advance();
                haveA = a.HasLine() || fetch(a);
            } else {
                writer.Add(b.Key().text, std::size_t(b.Key().length) + 1);
                if (remB > 0)
                    --remB;
                b.Advance();
                haveB = b.HasLine() || fetch(b);
            }
        }
    } else {
        const int kind = m_kind;
        while (haveA && haveB) {
            if (sortkey::Compare(a.Key(), b.Key(), kind) < 0) {
                emit(a.Key());
                a.Advance();
                haveA = a.HasLine() || fetch(a);
            } else {
                emit(b.Key());
                b.Advance();
                haveB = b.HasLine() || fetch(b);
            }
        }
    }
    if (result.cancelled || !m_keepRunning()) {
        writer.Flush();
        result.cancelled = true;
        return result;
    }

    // The tail: whatever one run holds after the other has ended.
    CRunCursor& rest = haveA ? a : b;
    if (haveA || haveB) {
        if (dedupe == Dedupe::Folded) {
            // Neighbours inside a run may still differ only in letter case.
            do {
                emit(rest.Key());
                rest.Advance();
            } while (rest.HasLine() || fetch(rest));
        } else {
            if (dedupe == Dedupe::Identical) {
                // A run holds no two identical lines: only its first may repeat the last written.
                emit(rest.Key());
                rest.Advance();
                if (!rest.HasLine() && !fetch(rest))
                    goto done;
            }
            rest.CopyRest(writer, out);
        }
    }
done:
    writer.Flush();
    std::uint64_t total = countFirst + countSecond;
    result.lines = total - result.dropped;
    return result;
}

namespace {

// Reads single lines of a run file at chosen byte offsets.
class CRunProbe {
public:
    explicit CRunProbe(const std::string& name)
    {
        if (!m_file.OpenRead(name))
            throw CEngineError("failed to open file");
        std::int64_t size = m_file.Size();
        if (size < 0)
            throw CEngineError("failed to read file");
        m_size = std::uint64_t(size);
    }
    std::uint64_t Size() const { return m_size; }

    // The first line that starts at or after `pos` (a line starts at 0 and after every LF).
    bool LineFrom(std::uint64_t pos, std::uint64_t& start, std::string& line)
    {
        start = pos == 0 ? 0 : Find(pos - 1) + 1;
        if (start >= m_size)
            return false;
        std::uint64_t lf = Find(start);
        line = Read(start, std::size_t(lf - start));
        return true;
    }
    // The line that ends right in front of the line start `pos` (> 0).
    std::string LineBefore(std::uint64_t pos)
    {
        std::uint64_t end = pos - 1; // its LF
        std::uint64_t begin = end;
        while (begin > 0) {
            std::size_t n = std::size_t(std::min<std::uint64_t>(begin, kChunk));
            std::string chunk = Read(begin - n, n);
            std::size_t at = chunk.rfind('\n');
            if (at != std::string::npos) {
                begin = begin - n + at + 1;
                break;
            }
            begin -= n;
        }
        return Read(begin, std::size_t(end - begin));
    }

private:
    static constexpr std::size_t kChunk = 4096;

    // Position of the first LF at or after `pos`; the file size when there is none.
    std::uint64_t Find(std::uint64_t pos)
    {
        while (pos < m_size) {
            std::string chunk = Read(pos, kChunk);
            std::size_t at = chunk.find('\n');
            if (at != std::string::npos)
                return pos + at;
            pos += chunk.size();
        }
        return m_size;
    }
    std::string Read(std::uint64_t at, std::size_t n)
    {
        n = std::size_t(std::min<std::uint64_t>(n, m_size - std::min(at, m_size)));
        std::string data(n, '\0');
        if (m_file.ReadAt(data.data(), n, at) != std::int64_t(n))
            throw CEngineError("failed to read file");
        return data;
    }

    CFile m_file;
    std::uint64_t m_size = 0;
};

int CompareLines(const std::string& a, const std::string& b, int kind)
{
    SortKey ka{}, kb{};
    sortkey::Make(ka, a.data(), std::uint32_t(a.size()), kind, a.data() + a.size());
    sortkey::Make(kb, b.data(), std::uint32_t(b.size()), kind, b.data() + b.size());
    return sortkey::Compare(ka, kb, kind);
}

} // namespace

bool CRunMerger::FindCut(const std::string& first, const std::string& second, std::uint64_t& cutFirst,
                         std::uint64_t& cutSecond, std::string& before)
{
    CRunProbe a(first), b(second);
    bool firstLarger = a.Size() >= b.Size();
    CRunProbe& x = firstLarger ? a : b;
    CRunProbe& y = firstLarger ? b : a;
    // The pivot: the line in the middle of the larger run.
    std::uint64_t cutX;
    std::string pivot;
    if (!x.LineFrom(x.Size() / 2, cutX, pivot) || cutX == 0)
        return false;
    // The first line of the other run that does not sort before the pivot.
    std::uint64_t lo = 0, hi = y.Size(), start;
    std::string line;
    while (lo < hi) {
        std::uint64_t mid = lo + (hi - lo) / 2;
        if (!y.LineFrom(mid, start, line) || CompareLines(line, pivot, m_kind) >= 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    std::uint64_t cutY = y.LineFrom(lo, start, line) ? start : y.Size();
    before = x.LineBefore(cutX);
    if (cutY > 0) {
        std::string other = y.LineBefore(cutY);
        if (CompareLines(other, before, m_kind) > 0)
            before = other;
    }
    cutFirst = firstLarger ? cutX : cutY;
    cutSecond = firstLarger ? cutY : cutX;
    return true;
}

namespace {

// Byte offset behind the first `lines` lines of a file.
std::uint64_t LineOffset(const std::string& name, std::uint64_t lines)
{
    if (lines == 0)
        return 0;
    CFile file;
    if (!file.OpenRead(name))
        throw CEngineError("failed to open file");
    std::vector<char> buffer(std::size_t(1) << 20);
    std::uint64_t offset = 0;
    for (;;) {
        std::int64_t got = file.Read(buffer.data(), buffer.size());
        if (got < 0)
            throw CEngineError("failed to read file");
        if (got == 0)
            return offset;
        const char* p = buffer.data();
        const char* end = p + got;
        while (const auto* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))) {
            p = lf + 1;
            if (--lines == 0)
                return offset + std::uint64_t(p - buffer.data());
        }
        offset += std::uint64_t(got);
    }
}

} // namespace

void CRunMerger::FindShuffleCut(const Input& first, const Input& second, const CMergeRandom& random,
                                CMergeRandom& after, std::uint64_t& takenFirst, std::uint64_t& takenSecond,
                                std::uint64_t& cutFirst, std::uint64_t& cutSecond)
{
    // The same draws as the merge makes for its first half of the lines.
    after = random;
    std::uint64_t remA = first.lines, remB = second.lines;
    std::uint64_t steps = (remA + remB) / 2;
    takenFirst = takenSecond = 0;
    for (std::uint64_t i = 0; i < steps && remA > 0 && remB > 0; ++i) {
        if (after.Below(remA + remB) < remA) {
            --remA;
            ++takenFirst;
        } else {
            --remB;
            ++takenSecond;
        }
    }
    cutFirst = LineOffset(first.name, takenFirst);
    cutSecond = LineOffset(second.name, takenSecond);
}
