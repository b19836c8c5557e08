#include "CRunMerger.h"

#include "CEngineError.h"
#include "CRandomGenerator.h"

#include <cstring>
#include <new>

namespace {

// Bytes behind the data that a prefix load may touch (and an end mark may take).
constexpr std::size_t kSlack = 16;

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
        std::memcpy(m_stage.get() + m_staged, m_openStart, size);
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

void CRunCursor::Open(const std::string& name)
{
    if (!m_file.OpenRead(name))
        throw CEngineError("failed to open file");
    if (!m_buffer) {
        m_buffer.reset(new (std::nothrow) char[m_capacity + kSlack]);
        if (!m_buffer)
            throw CEngineError("failed to allocate memory");
    }
    m_pos = m_end = m_buffer.get();
    m_eof = m_has = m_done = false;
}

bool CRunCursor::Parse()
{
    const auto* lf = static_cast<const char*>(std::memchr(m_pos, '\n', std::size_t(m_end - m_pos)));
    if (!lf)
        return false;
    auto length = std::uint32_t(lf - m_pos);
    if (m_kind == 2) {
        m_key.text = m_pos;
        m_key.length = length;
    } else {
        sortkey::Make(m_key, m_pos, length, m_kind, m_buffer.get() + m_capacity + kSlack);
    }
    m_pos = lf + 1;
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
        m_buffer = std::move(grown);
        m_capacity = bigger;
    } else if (keep > 0) {
        std::memmove(m_buffer.get(), m_pos, keep);
    }
    char* data = m_buffer.get();
    m_pos = data;
    m_end = data + keep;
    std::int64_t got = m_eof ? 0 : m_file.Read(data + keep, m_capacity - keep);
    if (got < 0)
        throw CEngineError("failed to read file");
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
    for (;;) {
        std::int64_t got = m_file.Read(data, m_capacity);
        if (got < 0)
            throw CEngineError("failed to read file");
        if (got == 0)
            break;
        if (!file.Write(data, std::size_t(got)))
            throw CEngineError("failed to write data");
    }
    m_eof = m_done = true;
    m_pos = m_end = data;
}

CRunMerger::CRunMerger(int kind, std::size_t blockSize, std::function<bool()> keepRunning)
    : m_kind(kind), m_blockSize(blockSize), m_keepRunning(std::move(keepRunning))
{
}

CRunMerger::Result CRunMerger::Merge(const std::string& first, std::uint64_t countFirst,
                                     const std::string& second, std::uint64_t countSecond, CFile& out,
                                     Dedupe dedupe, CRandomGenerator* random)
{
    Result result;
    CRunWriter writer(out);
    CRunCursor a(m_kind, m_blockSize);
    CRunCursor b(m_kind, m_blockSize);
    a.Open(first);
    const bool single = second.empty();
    if (!single)
        b.Open(second);

    // The last line written, for duplicate removal; copied before the block it lies in changes.
    const char* last = nullptr;
    std::uint32_t lastLength = 0;
    std::string lastCopy;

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
