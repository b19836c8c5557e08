#include "filter/CFilterAction.h"

#include "filter/CFilterMatcher.h"
#include "filter/CFilterShape.h"
#include "list/CListReader.h"
#include "list/CListWriter.h"
#include "core/CActionResult.h"
#include "core/CEngineError.h"
#include "core/CRunContext.h"
#include "core/CResultsText.h"
#include "platform/CFileSystem.h"
#include "platform/CTickCounter.h"

#include <algorithm>
#include <cinttypes>
#include <vector>

namespace {

// Where a filter line's text begins and how long it is once one trailing CR and the spaces at
// both ends are dropped (0: blank).
std::int32_t TrimmedLine(const char* text, std::int32_t length, std::int32_t& start)
{
    std::int32_t n = length;
    if (n > 0 && text[n - 1] == '\r')
        --n;
    while (n > 0 && text[n - 1] == ' ')
        --n;
    start = 0;
    while (start < n && text[start] == ' ')
        ++start;
    return n - start;
}

} // namespace

std::int32_t CFilterAction::PrepareFilterLines(CListReader& reader)
{
    std::int32_t prepared = 0;
    for (LineEntry& e : reader.Lines()) {
        if (e.length == 0)
            continue;
        // The entry points into the reader's own buffer, which we may rewrite.
        char* text = const_cast<char*>(e.text);
        std::int32_t start = 0;
        const std::int32_t n = TrimmedLine(text, e.length, start);
        if (n == 0) {
            e.length = 0;
            continue;
        }
        auto* bytes = reinterpret_cast<unsigned char*>(text + start);
        bytes[n] = '\0';
        // Without a branch a byte, so that the loop runs on whole vectors.
        for (std::int32_t i = 0; i < n; ++i)
            bytes[i] = static_cast<unsigned char>(bytes[i] - (static_cast<unsigned char>(bytes[i] - 'a') < 26 ? 32 : 0));
        e.text = text + start;
        e.length = n;
        ++prepared;
    }
    return prepared;
}

std::uint64_t CFilterAction::ReaderMemory(const CJobTuning& tuning)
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

void CFilterAction::FillMatcher(CListReader& filter, CFilterMatcher& matcher, std::uint64_t lines)
{
    const std::string& name = *m_context.Options().filterFile;
    while (lines > 0) {
        CLineArray& entries = filter.Lines();
        if (m_nextFilterEntry == entries.Count()) {
            // The file was measured with these very lines; running out means it changed since.
            if (!filter.NextBlock())
                throw CEngineError("failed to read file", name);
            PrepareFilterLines(filter);
            m_nextFilterEntry = 0;
            if (!m_context.KeepRunning())
                return;
            continue;
        }
        const LineEntry& e = entries[m_nextFilterEntry++];
        if (e.length == 0)
            continue;
        if (!matcher.Add({e.text, std::size_t(e.length)}))
            throw CEngineError("failed to read file", name);
        --lines;
    }
}

void CFilterAction::Run(CActionResult& result)
{
    CRunContext& context = m_context;
    const CJobOptions& options = context.Options();
    const CJobTuning& tuning = context.Tuning();
    context.Info("Check filter file...");

    CListReader filter;
    filter.Open(*options.filterFile, tuning.filterBlockSize);

    // Measure the filter: consecutive parts, each as many lines as its matcher holds within the
    // budget.
    const std::uint64_t reserved = ReaderMemory(tuning);
    const std::uint64_t room = options.filterMemoryBudget > reserved ? options.filterMemoryBudget - reserved : 0;
    std::vector<CFilterShape> parts(1);
    while (filter.NextBlock()) {
        for (const LineEntry& e : filter.Lines()) {
            std::int32_t start = 0;
            const std::int32_t length = TrimmedLine(e.text, e.length, start);
            if (length == 0)
                continue;
            CFilterShape grown = parts.back();
            grown.Add(std::size_t(length));
            if (grown.Indexable() && grown.Memory() <= room) {
                parts.back() = grown;
                continue;
            }
            CFilterShape alone;
            alone.Add(std::size_t(length));
            if (!alone.Indexable() || alone.Memory() > room)
                throw CEngineError("filter line too long for the memory budget", *options.filterFile);
            parts.push_back(alone);
        }
        if (!context.KeepRunning())
            return;
    }
    filter.Open(*options.filterFile, tuning.filterBlockSize);
    filter.Lines().Clear();
    m_nextFilterEntry = 0;
    if (parts.size() > 1) {
        // A pass writes what it keeps in the run directory while it reads what the pass before
        // kept: up to twice the list there, besides the output.
        const std::uint64_t listBytes = CFileSystem::RegularFileSize(context.InputFile());
        context.CheckFreeSpace(listBytes * (parts.size() > 2 ? 2 : 1), listBytes);
    }

    // Progress counts the filter read once more to fill the matchers, and the list once a part
    // (a pass over a shrunken list counts as a whole one when it ends).
    const std::size_t partCount = parts.size();
    const std::uint64_t filterSize = filter.FileSize();
    CListReader list;
    std::uint64_t listSize = 0;
    std::uint64_t total = 0;
    std::uint64_t passesDone = 0;
    std::uint64_t done = 0;
    auto progress = [&] {
        done = std::min(filter.BytesRead(), filterSize) + passesDone + std::min(list.BytesRead(), listSize);
        context.Progress(done, total);
    };

    std::uint64_t processed = 0;
    std::uint64_t denied = 0;
    CFile kept; // what the pass before kept, to be read by the next one
    for (std::size_t part = 0; part < partCount; ++part) {
        const bool single = partCount == 1;
        const bool last = part + 1 == partCount;
        if (!single)
            context.Info(CResultsText::Format("Filtering by part %zu of %zu of the filter file...", part + 1, partCount));
        CFilterMatcher matcher(parts[part]);
        FillMatcher(filter, matcher, parts[part].Lines());
        if (!context.KeepRunning())
            return;
        matcher.Build();

        CListWriter output(context, last ? context.TempDirectory() : context.RunDirectory(),
                           last ? context.ResultObserver() : nullptr);
        if (part == 0) {
            list.Open(context.InputFile(), tuning.listBlockSize);
            listSize = list.FileSize();
            total = filterSize + partCount * listSize;
        } else {
            list.Open(std::move(kept), context.RunDirectory(), tuning.listBlockSize);
        }
        progress();
        std::uint64_t entries = 0;
        std::uint32_t lastProgress = CTickCounter::Now();
        if (single)
            context.Info("Reading emails...");
        while (list.NextBlock() && context.KeepRunning()) {
            progress();
            CLineArray& lines = list.Lines();
            const std::size_t n = lines.Count();
            if (n > 0) {
                if (single)
                    context.Info(CResultsText::Format("%zu email(s) read, filtering...", n));
                for (std::size_t i = 0; i < n; ++i) {
                    const LineEntry& e = lines[i];
                    std::size_t length = std::size_t(e.length);
                    // An empty line's text is its LF: there is no byte before it to look at.
                    if (length > 0 && e.text[length - 1] == '\r')
                        --length;
                    if (length > 0) {
                        if (matcher.Matches(e.text, length))
                            ++denied;
                        else
                            output.Add(e.text, std::size_t(e.length) + 1);
                    }
                    // The clock is read every 256 entries: often enough for a 2-second interval.
                    if (entries % 10000 == 0 ||
                        ((entries & 255) == 0 && CTickCounter::Now() - lastProgress > 2000)) {
                        context.Info2(CResultsText::Format("%" PRIu64 " email(s) processed...", entries));
                        lastProgress = CTickCounter::Now();
                    }
                    ++entries;
                }
            }
            output.Flush();
            if (single)
                context.Info("Reading emails...");
        }
        if (!context.KeepRunning())
            return;
        // Every entry of the list is seen by the first pass; later passes see only kept emails.
        if (part == 0)
            processed = entries;
        passesDone += listSize;
        if (last) {
            // The shrunken passes, and filter lines after the last one that counts, were not read.
            if (done < total)
                context.Progress(total, total);
            output.Commit();
        } else {
            kept = output.TakeFile();
        }
    }
    result.processed = processed;
    result.denied = denied;
    result.completed = true;
}
