#include "filter/CFilterAction.h"

#include "filter/CDecidedLines.h"
#include "filter/CFilterLines.h"
#include "list/CListSource.h"
#include "list/CListWriter.h"
#include "list/EmailText.h"
#include "core/CActionResult.h"
#include "core/CEngineError.h"
#include "core/CRunContext.h"
#include "core/CResultsText.h"
#include "core/IRemovedLines.h"
#include "sort/BothCores.h"
#include "platform/CFileSystem.h"
#include "platform/CTickCounter.h"

#include <algorithm>
#include <cinttypes>

namespace {

constexpr const char* kFilterReason = "filter";
constexpr const char* kNoMatch = "no match";

} // namespace

// The running state of one pass over the list.
struct CFilterAction::Pass {
    CFilterSet* set;
    bool single;
    bool last;
    // Where the lines left undecided go: the next pass's input, or the final list when dropping.
    CListWriter* undecided;
    std::uint64_t entries = 0; // entries read, blank ones included
    std::uint64_t index = 0;   // lines read that were not blank
    std::uint32_t lastProgress = 0;
};

CFilterAction::CFilterAction(CRunContext& context)
    : m_context(context)
    , m_options(context.Options())
    , m_removed(context.RemovedLines())
    , m_keep(context.Options().keepMatching)
{
}

CFilterAction::~CFilterAction() = default;

std::uint64_t CFilterAction::FixedMemory(const CJobTuning& tuning)
{
    // A block of n bytes holds at most n / 2 + 1 entries (a byte and its LF each).
    auto reader = [](std::size_t blockSize) {
        std::uint64_t entries = std::min<std::uint64_t>(CLineArray::kInitialCapacity, blockSize / 2 + 2);
        return CFilterShape::Pages(blockSize + 2) + CFilterShape::Pages(entries * sizeof(LineEntry));
    };
    // The list writer's queue: 1024 ranges.
    constexpr std::uint64_t kWriterQueue = 1024 * 16;
    return reader(tuning.listBlockSize) + reader(tuning.filterBlockSize) + kWriterQueue;
}

void CFilterAction::Run(CActionResult& result)
{
    result.filterMatch = m_options.filterMatch;
    result.keepMatching = m_keep;
    m_context.Info("Check filter file...");
    m_filter = std::make_unique<CFilterLines>(m_context, *m_options.filterFile, m_context.Tuning().filterBlockSize);
    if (!m_filter->Rewind())
        return;
    if (!MeasureParts())
        return;
    if (!m_filter->Rewind())
        return;
    if (m_parts.size() > 1 && (m_keep || m_removed))
        m_decided = std::make_unique<CDecidedLines>(m_context.RunDirectory());
    CheckSpace();
    // Progress counts the filter read once more to fill the sets, and the list once a part (a
    // pass over a shrunken list counts as a whole one when it ends).
    m_filterSize = m_filter->FileSize();
    for (std::size_t part = 0; part < m_parts.size(); ++part)
        if (!RunPass(part))
            return;
    Finish();
    result.processed = m_processed;
    result.denied = m_denied;
    result.kept = m_kept;
    result.completed = true;
}

bool CFilterAction::MeasureParts()
{
    const FilterMatch mode = m_options.filterMatch;
    // The first matching line is looked for only for the record of dropped matches.
    const bool positions = m_removed && !m_keep;
    const std::uint64_t bytes = m_filter->FileSize();
    if (mode != FilterMatch::Substring && bytes > 0) {
        // A bound from the line ends alone spares reading every line twice when it fits (and
        // keeps within 8 bytes a byte of filter text); domain lines are then checked as the set
        // is filled, still before the list is read. Only for a file whose size is known.
        const CFilterSet::Shape bound = CFilterSet::Shape::Bound(mode, positions, m_filter->CountLineEnds() + 1, bytes);
        if (bound.Indexable() && bound.Memory() <= m_options.filterMemoryBudget && bound.Memory() <= 8 * bytes + 8192) {
            m_parts.assign(1, bound);
            return m_context.KeepRunning();
        }
    }
    m_parts.assign(1, CFilterSet::Shape(mode, positions));
    CFilterLines::Line line;
    for (std::uint64_t n = 1; m_filter->Next(line); ++n) {
        bool notDomain = false;
        const std::string_view key = CFilterSet::PrepareKey(mode, line.text, line.length, notDomain, false);
        if (notDomain)
            NotADomain(line.position);
        if (!key.empty()) {
            // A part takes one line at least, whatever the budget.
            if (m_parts.back().Lines() > 0 && !m_parts.back().FitsWith(key, m_options.filterMemoryBudget))
                m_parts.emplace_back(mode, positions);
            m_parts.back().Add(key);
            if (!m_parts.back().Indexable())
                throw CEngineError("filter line too long for the memory budget", m_filter->Name());
        }
        if (n % 65536 == 0 && !m_context.KeepRunning())
            return false;
    }
    return m_context.KeepRunning();
}

void CFilterAction::NotADomain(std::uint64_t position)
{
    const std::string text = m_filter->TextAt(position);
    throw CEngineError(CJobError{"filter line is not a domain: " + text, m_filter->Name(),
                                 CResultsText::Format("line %" PRIu64, m_filter->LineNumberAt(position))});
}

void CFilterAction::CheckSpace() const
{
    if (m_parts.size() < 2)
        return;
    // A pass writes what it leaves undecided in the run directory while it reads what the pass
    // before left: up to twice the list there, besides the output. What the passes decide is
    // kept there too, twice while it is merged.
    const std::uint64_t listBytes = CFileSystem::RegularFileSize(m_context.InputFile());
    std::uint64_t runBytes = listBytes * (m_parts.size() > 2 ? 2 : 1);
    if (m_decided)
        runBytes += 2 * listBytes;
    m_context.CheckFreeSpace(runBytes, listBytes);
}

void CFilterAction::FillPart(CFilterSet& set, std::uint64_t lines)
{
    const FilterMatch mode = m_options.filterMatch;
    CFilterLines::Line line;
    std::uint64_t n = 0;
    auto next = [&](std::string_view& key, std::uint64_t& position) {
        while (lines > 0) {
            // A part was measured with these very lines; running out means the file changed
            // since. A single part ends with the file (its count may be a bound).
            if (!m_filter->Next(line)) {
                if (m_parts.size() == 1)
                    return false;
                throw CEngineError("failed to read file", m_filter->Name());
            }
            if (++n % 65536 == 0) {
                Progress();
                if (!m_context.KeepRunning())
                    return false;
            }
            bool notDomain = false;
            // The exact set folds as it copies.
            key = CFilterSet::PrepareKey(mode, line.text, line.length, notDomain, mode == FilterMatch::Substring);
            if (notDomain)
                NotADomain(line.position);
            if (!key.empty()) {
                position = line.position;
                --lines;
                return true;
            }
        }
        return false;
    };
    if (!set.Fill(next) && m_context.KeepRunning())
        throw CEngineError("failed to read file", m_filter->Name());
}

void CFilterAction::Progress()
{
    m_done = std::min(m_filter->BytesRead(), m_filterSize) + m_passesDone + std::min(m_list.BytesRead(), m_listSize);
    m_context.Progress(m_done, m_total);
}

bool CFilterAction::RunPass(std::size_t part)
{
    const std::size_t partCount = m_parts.size();
    Pass pass{nullptr, partCount == 1, part + 1 == partCount, nullptr};
    if (!pass.single)
        m_context.Info(CResultsText::Format("Filtering by part %zu of %zu of the filter file...", part + 1, partCount));
    CFilterSet set(m_parts[part]);
    FillPart(set, m_parts[part].Lines());
    if (!m_context.KeepRunning())
        return false;
    set.Build();
    pass.set = &set;

    std::unique_ptr<CListWriter> carry;
    if (!pass.last)
        carry = std::make_unique<CListWriter>(m_context, m_context.RunDirectory());
    if (!m_output && (m_keep ? pass.single : pass.last))
        m_output = std::make_unique<CListWriter>(m_context);
    pass.undecided = pass.last ? (m_keep ? nullptr : m_output.get()) : carry.get();
    if (m_decided)
        m_decided->BeginPass();
    if (part == 0) {
        if (!CListSource(m_context, m_context.InputFile()).Open(m_list, m_context.Tuning().listBlockSize))
            return false;
        m_listSize = m_list.FileSize();
        m_total = m_filterSize + partCount * m_listSize;
    } else {
        m_list.Open(std::move(m_carried), m_context.RunDirectory(), m_context.Tuning().listBlockSize);
    }
    if (!ReadList(pass))
        return false;
    if (m_decided)
        m_decided->EndPass();
    // Every entry of the list is seen by the first pass; later passes see only undecided emails.
    if (part == 0)
        m_processed = pass.entries;
    m_passesDone += m_listSize;
    if (carry)
        m_carried = carry->TakeFile();
    return true;
}

bool CFilterAction::ReadList(Pass& pass)
{
    Progress();
    pass.lastProgress = CTickCounter::Now();
    if (pass.single)
        m_context.Info("Reading emails...");
    while (m_list.NextBlock() && m_context.KeepRunning()) {
        Progress();
        const CLineArray& lines = m_list.Lines();
        if (lines.Count() > 0) {
            if (pass.single)
                m_context.Info(CResultsText::Format("%zu email(s) read, filtering...", lines.Count()));
            FilterBlock(lines, pass);
        }
        if (pass.undecided)
            pass.undecided->Flush();
        if (m_keep && m_output)
            m_output->Flush();
        if (pass.single)
            m_context.Info("Reading emails...");
    }
    return m_context.KeepRunning();
}

void CFilterAction::MatchLines(const CLineArray& lines, const CFilterSet& set)
{
    const std::size_t n = lines.Count();
    m_matched.resize(n);
    auto match = [&](std::size_t from, std::size_t to, CFilterSet::Scratch& scratch) {
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = from; i < to; ++i) {
            if (i + kAhead < to)
                set.Prefetch(emailtext::WithoutLineEnd(lines[i + kAhead].text, std::size_t(lines[i + kAhead].length)),
                             scratch);
            const std::string_view email = emailtext::WithoutLineEnd(lines[i].text, std::size_t(lines[i].length));
            m_matched[i] = !email.empty() && set.Matches(email, scratch);
        }
    };
    // The set is only read now: each core asks about half of the block.
    if (n >= kBothCoresLines)
        OnBothCores([&] { match(0, n / 2, m_scratch[0]); }, [&] { match(n / 2, n, m_scratch[1]); });
    else
        match(0, n, m_scratch[0]);
}

void CFilterAction::FilterBlock(const CLineArray& lines, Pass& pass)
{
    MatchLines(lines, *pass.set);
    const std::size_t n = lines.Count();
    for (std::size_t i = 0; i < n; ++i) {
        const LineEntry& e = lines[i];
        const std::string_view email = emailtext::WithoutLineEnd(e.text, std::size_t(e.length));
        if (!email.empty()) {
            if (m_matched[i])
                Matched(pass, e, email);
            else
                Unmatched(pass, e, email);
            ++pass.index;
        }
        // The clock is read every 256 entries: often enough for a 2-second interval.
        if (pass.entries % 10000 == 0 || ((pass.entries & 255) == 0 && CTickCounter::Now() - pass.lastProgress > 2000)) {
            m_context.Info2(CResultsText::Format("%" PRIu64 " email(s) processed...", pass.entries));
            pass.lastProgress = CTickCounter::Now();
        }
        ++pass.entries;
    }
}

void CFilterAction::Matched(Pass& pass, const LineEntry& e, std::string_view email)
{
    if (m_keep) {
        ++m_kept;
        if (m_decided)
            m_decided->Add(pass.index, 0, {e.text, std::size_t(e.length) + 1});
        else
            m_output->Add(e.text, std::size_t(e.length) + 1);
        return;
    }
    ++m_denied;
    if (!m_removed)
        return;
    const std::uint64_t first = pass.set->FirstMatch(email);
    if (m_decided)
        m_decided->Add(pass.index, first, email);
    else
        m_removed->Removed(kFilterReason, m_filter->TextAt(first), email);
}

void CFilterAction::Unmatched(Pass& pass, const LineEntry& e, std::string_view email)
{
    if (pass.undecided) {
        pass.undecided->Add(e.text, std::size_t(e.length) + 1);
        if (pass.last)
            ++m_kept;
        return;
    }
    // The last pass when keeping: no part matched it.
    ++m_denied;
    if (m_removed)
        m_removed->Removed(kFilterReason, kNoMatch, email);
}

void CFilterAction::Finish()
{
    // The shrunken passes, and filter lines after the last one that counts, were not read.
    if (m_done < m_total)
        m_context.Progress(m_total, m_total);
    if (m_decided && m_keep) {
        m_output = std::make_unique<CListWriter>(m_context);
        CListWriter& output = *m_output;
        m_decided->Visit([&output](std::uint64_t, std::string_view bytes) { output.Add(bytes.data(), bytes.size()); },
                         [&output] { output.Flush(); });
    } else if (m_decided) {
        m_decided->Visit(
            [this](std::uint64_t detail, std::string_view line) {
                m_removed->Removed(kFilterReason, m_filter->TextAt(detail), line);
            },
            {});
    }
    m_output->Commit();
}
