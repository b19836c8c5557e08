#include "dedupe/CDedupeAction.h"

#include "core/CActionResult.h"
#include "core/CEngineError.h"
#include "core/CResultsText.h"
#include "core/CRunContext.h"
#include "dedupe/CLineOffsets.h"
#include "dedupe/COrdinalSet.h"
#include "core/IRemovedLines.h"
#include "list/EmailText.h"
#include "list/CListReader.h"
#include "list/CListWriter.h"
#include "list/CTempFile.h"
#include "sort/BothCores.h"
#include "sort/CLoserTree.h"
#include "sort/CMergeOutput.h"
#include "sort/CMergePlan.h"
#include "sort/CRunCursor.h"
#include "sort/CSortKey.h"

#include "platform/CFileSystem.h"
#include "platform/CProcessLimits.h"
#include "platform/CSystemError.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace {

// Line numbers held in memory before they go to a file (with their values): 8 MiB.
constexpr std::size_t kOrdinalsInMemory = std::size_t(1) << 19;

// Blocks of fewer lines are sorted by one core.
constexpr std::size_t kBothCoresLines = 4096;

// Folded text first, then the line number (kept in `split`): the first of equal texts is the
// earliest line.
inline bool RecordLess(const SortKey& a, const SortKey& b)
{
    int c = sortkey::CompareEmail(a, b);
    return c < 0 || (c == 0 && a.split < b.split);
}

inline bool SameText(const char* a, std::size_t na, const char* b, std::size_t nb)
{
    return na == nb && std::memcmp(a, b, na) == 0;
}

// Writes a record: the text with its LF, then the line number, big-endian.
inline void WriteRecord(CMergeOutput& out, const char* text, std::uint32_t length, std::uint64_t ordinal)
{
    out.Add(text, std::size_t(length) + 1);
    std::uint64_t big = __builtin_bswap64(ordinal);
    out.Add(reinterpret_cast<const char*>(&big), sizeof big);
}

} // namespace

CDedupeAction::CDedupeAction(CRunContext& context) : m_context(context), m_removed(context.RemovedLines()) {}

CDedupeAction::~CDedupeAction() = default;

void CDedupeAction::Progress(std::uint64_t bytes)
{
    m_done += bytes;
    m_context.Progress(m_done, m_total);
}

void CDedupeAction::Run(CActionResult& result)
{
    CRunContext& context = m_context;
    context.Info2("Removing duplicates...");
    // The runs hold each line folded with its 8-byte number (half the list again at most for
    // addresses), the result at most the list.
    const std::uint64_t size = CFileSystem::RegularFileSize(context.InputFile());
    context.CheckFreeSpace(size + size / 2, size);
    COrdinalSet dropped(context.RunDirectory(), kOrdinalsInMemory);
    if (m_removed)
        m_offsets = std::make_unique<CLineOffsets>(context.RunDirectory());
    if (!MakeRuns(dropped) || !FindRepeats(dropped))
        return;
    m_runs.clear();

    // Pass 3: the list again, less the lines found again later.
    context.Info2("Removing duplicates...");
    context.Info("Reading emails...");
    dropped.StartReading();
    CListWriter output(context);
    CListReader list;
    list.Open(context.InputFile(), context.Tuning().listBlockSize);
    const std::uint64_t before = m_done;
    std::uint64_t ordinal = 0;
    std::uint64_t kept = 0;
    std::uint64_t next = dropped.Next(&kept);
    if (m_removed) {
        m_list = std::make_unique<CFile>();
        if (!m_list->OpenRead(context.InputFile()))
            throw CEngineError("failed to open file", context.InputFile(), CSystemError::Last());
    }
    while (list.NextBlock()) {
        if (!context.KeepRunning())
            return;
        const CLineArray& lines = list.Lines();
        const std::uint64_t first = ordinal;
        for (std::size_t i = 0; i < lines.Count(); ++i, ++ordinal) {
            if (ordinal == next) {
                if (m_removed)
                    RecordRepeat(lines, i, first, kept);
                next = dropped.Next(&kept);
                continue;
            }
            output.Add(lines[i].text, std::size_t(lines[i].length) + 1);
        }
        output.Flush();
        m_done = before + list.BytesRead();
        context.Progress(m_done, m_total);
    }
    // The list holds other lines than it did: it changed between the passes.
    if (ordinal != m_lines)
        throw CEngineError("inconsistent input data :(", context.InputFile());
    output.Commit();
    result.processed = m_lines;
    result.duplicates = dropped.Count();
    result.completed = true;
}

void CDedupeAction::RecordRepeat(const CLineArray& lines, std::size_t i, std::uint64_t first, std::uint64_t kept)
{
    const std::string_view line = emailtext::WithoutLineEnd(lines[i].text, std::size_t(lines[i].length));
    if (kept >= first) {
        const LineEntry& e = lines[std::size_t(kept - first)];
        m_removed->Removed("duplicate", emailtext::WithoutLineEnd(e.text, std::size_t(e.length)), line);
        return;
    }
    m_removed->Removed("duplicate", m_offsets->TextOf(kept, *m_list, std::size_t(lines[i].length)), line);
}

bool CDedupeAction::MakeRuns(COrdinalSet& dropped)
{
    CRunContext& context = m_context;
    const std::size_t blockSize = context.Tuning().listBlockSize;
    auto parts = [&](std::uint64_t done) {
        return CResultsText::Format("Sorting emails list by parts of %zu bytes, %" PRIu64 " part(s) done", blockSize,
                                    done);
    };
    const std::string& directory = context.RunDirectory();
    CProcessLimits::RaiseOpenFiles();

    CListReader reader;
    reader.Open(context.InputFile(), blockSize);
    // Until the runs are known: the list read twice and the runs once.
    m_total = 3 * reader.FileSize();
    context.Info("Reading strings...");
    std::vector<SortKey> keys;
    while (reader.NextBlock()) {
        if (!context.KeepRunning())
            return false;
        m_done = reader.BytesRead();
        context.Progress(m_done, m_total);
        CLineArray& lines = reader.Lines();
        const std::size_t n = lines.Count();
        if (n == 0)
            continue;
        const std::uint64_t base = m_lines;
        m_lines += n;
        context.Info2(parts(m_runs.size()));
        context.Info(CResultsText::Format("%zu strings were read, sorting...", n));
        // The block is read again in the last pass: here its texts may be folded in place.
        const char* limit = reader.Data() + reader.BlockSize() + 2;
        keys.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            char* text = const_cast<char*>(lines[i].text);
            if (m_offsets)
                m_offsets->Add(reader.BlockOffset() + std::uint64_t(text - reader.Data()));
            for (std::int32_t j = 0; j < lines[i].length; ++j)
                if (text[j] >= 'A' && text[j] <= 'Z')
                    text[j] = char(text[j] + 32);
            sortkey::Make(keys[i], text, std::uint32_t(lines[i].length), ListOrder::ByEmail, limit);
            keys[i].split = std::uint32_t(i);
        }
        const std::size_t mid = n / 2;
        auto sortHalf = [&keys](std::size_t from, std::size_t to) {
            std::sort(keys.begin() + std::ptrdiff_t(from), keys.begin() + std::ptrdiff_t(to), RecordLess);
        };
        if (n >= kBothCoresLines)
            OnBothCores([&] { sortHalf(0, mid); }, [&] { sortHalf(mid, n); });
        else
            sortHalf(0, n);

        context.Info("Saving sorted strings into temp file...");
        RunFile run;
        run.file = std::make_shared<CTempFile>(directory);
        CMergeOutput out(run.file->File(), directory);
        const SortKey* last = nullptr;
        auto take = [&](const SortKey& k) {
            if (!m_removed && last && SameText(last->text, last->length, k.text, k.length)) {
                dropped.Add(base + k.split);
                return;
            }
            WriteRecord(out, k.text, k.length, base + k.split);
            last = &k;
        };
        // The halves are merged as the run is written (one half only for a small block).
        std::size_t i = 0, j = n >= kBothCoresLines ? mid : n;
        const std::size_t iEnd = j;
        while (i < iEnd && j < n)
            take(RecordLess(keys[j], keys[i]) ? keys[j++] : keys[i++]);
        while (i < iEnd)
            take(keys[i++]);
        while (j < n)
            take(keys[j++]);
        out.Flush();
        run.bytes = out.BytesWritten();
        m_runs.push_back(std::move(run));
    }
    return context.KeepRunning();
}

bool CDedupeAction::FindRepeats(COrdinalSet& dropped)
{
    // A single run holds no repeats any more, unless they were left to the merge.
    if (m_runs.size() == 1 && m_removed)
        return Merge({0}, dropped, nullptr);
    if (m_runs.size() < 2)
        return true;
    std::vector<std::uint64_t> sizes;
    for (const RunFile& r : m_runs)
        sizes.push_back(r.bytes);
    const auto plan = CMergePlan::Plan(sizes, std::max<std::size_t>(m_context.Tuning().mergeFanIn, 2));
    m_total = m_done + CMergePlan::BytesWritten(plan) + m_total / 3;
    m_context.Info2("Merge previously sorted parts");
    std::size_t waiting = m_runs.size();
    for (std::size_t s = 0; s < plan.size(); ++s) {
        const bool isFinal = s + 1 == plan.size();
        waiting -= plan[s].inputs.size();
        m_context.Info(CResultsText::Format("Merging %zu temp files, %zu file(s) left...", plan[s].inputs.size(),
                                            waiting));
        RunFile out;
        if (!Merge(plan[s].inputs, dropped, isFinal ? nullptr : &out))
            return false;
        if (!isFinal) {
            m_runs.push_back(std::move(out));
            ++waiting;
        }
    }
    return true;
}

bool CDedupeAction::Merge(const std::vector<std::size_t>& inputs, COrdinalSet& dropped, RunFile* out)
{
    CRunContext& context = m_context;
    const std::string& directory = context.RunDirectory();
    const std::size_t buffer = std::max<std::size_t>(context.Tuning().mergeMemory / inputs.size(), 16);
    std::vector<std::unique_ptr<CRunCursor>> cursors;
    for (std::size_t i : inputs) {
        cursors.push_back(std::make_unique<CRunCursor>(ListOrder::ByEmail, buffer, true));
        cursors.back()->Open(m_runs[i].file->File(), directory, 0, m_runs[i].bytes);
    }
    std::unique_ptr<CMergeOutput> output;
    if (out) {
        out->file = std::make_shared<CTempFile>(directory);
        output = std::make_unique<CMergeOutput>(out->file->File(), directory);
    }
    // Makes sure a cursor holds a record: false at its end or after a cancel.
    bool cancelled = false;
    auto fetch = [&](CRunCursor& c) {
        while (c.NeedsRefill()) {
            if (!context.KeepRunning()) {
                cancelled = true;
                return false;
            }
            c.Refill();
            Progress(buffer);
        }
        return c.HasLine();
    };
    const std::size_t k = cursors.size();
    std::vector<CRunCursor*> live(k, nullptr);
    for (std::size_t i = 0; i < k; ++i) {
        if (fetch(*cursors[i]))
            live[i] = cursors[i].get();
        if (cancelled)
            return false;
    }
    // Leaves past the runs count as ended.
    live.resize(LoserTreeLeaves(k), nullptr);
    auto less = [&live](std::size_t a, std::size_t b) {
        if (!live[a])
            return false;
        if (!live[b])
            return true;
        int c = sortkey::CompareEmail(live[a]->Key(), live[b]->Key());
        return c < 0 || (c == 0 && live[a]->Ordinal() < live[b]->Ordinal());
    };
    CLoserTree<decltype(less)> tree(k, less);

    std::string last;
    std::uint64_t lastOrdinal = 0;
    bool haveLast = false;
    const bool drop = !(m_removed && output);
    for (std::size_t w = tree.Winner(); live[w]; w = tree.Winner()) {
        CRunCursor& c = *live[w];
        const SortKey& key = c.Key();
        if (drop && haveLast && SameText(last.data(), last.size(), key.text, key.length)) {
            dropped.Add(c.Ordinal(), lastOrdinal);
        } else {
            last.assign(key.text, key.length);
            lastOrdinal = c.Ordinal();
            haveLast = true;
            if (output)
                WriteRecord(*output, key.text, key.length, c.Ordinal());
        }
        c.Advance();
        if (!c.HasLine() && !fetch(c)) {
            if (cancelled)
                return false;
            live[w] = nullptr;
        }
        tree.Replay();
    }
    if (output) {
        output->Flush();
        out->bytes = output->BytesWritten();
    }
    for (std::size_t i : inputs)
        m_runs[i].file.reset();
    return true;
}
