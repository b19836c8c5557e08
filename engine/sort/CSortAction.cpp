#include "sort/CSortAction.h"

#include "core/CActionResult.h"
#include "core/CEngineError.h"
#include "core/CRandomGenerator.h"
#include "core/CResultsText.h"
#include "core/CRunContext.h"
#include "list/CListReader.h"
#include "list/CTempFile.h"
#include "sort/BothCores.h"
#include "sort/CMergeCut.h"
#include "sort/CMergeOutput.h"
#include "sort/CMergeRandom.h"
#include "sort/CRunBuilder.h"
#include "sort/CRunMerger.h"

#include "platform/CFileSystem.h"
#include "platform/CProcessLimits.h"
#include "platform/CSystemError.h"

#include <algorithm>
#include <cinttypes>

namespace {

// Open files kept free for everything but the runs.
constexpr std::uint64_t kSpareFiles = 64;

} // namespace

CSortAction::CSortAction(CRunContext& context, ListOrder order)
    : m_context(context)
    , m_order(order)
    , m_dedupe(order != ListOrder::Random && context.Options().removeDuplicates)
{
}

CSortAction::~CSortAction() = default;

void CSortAction::Run(CActionResult& result)
{
    result.duplicatesCounted = m_dedupe;
    // The runs take the list's size where they go, the merged list as much beside the target.
    const std::uint64_t size = CFileSystem::RegularFileSize(m_context.InputFile());
    m_context.CheckFreeSpace(size, size);
    if (!MakeRuns())
        return;

    std::vector<std::uint64_t> sizes;
    for (const Node& run : m_nodes)
        sizes.push_back(run.bytes);
    const std::vector<CMergePlan::Step> plan =
        CMergePlan::Plan(sizes, std::max<std::size_t>(m_context.Tuning().mergeFanIn, 2));
    const std::string& tempDirectory = m_context.TempDirectory();
    const bool runsElsewhere = m_context.RunDirectory() != tempDirectory;

    Node final;
    if (plan.empty()) {
        if (m_nodes.empty()) {
            // No entries at all: the target becomes an empty list.
            final.file = std::make_shared<CTempFile>(tempDirectory);
            final.name = tempDirectory;
        } else if ((m_dedupe && m_nodes[0].caseNeighbours) || runsElsewhere || m_context.ResultObserver()) {
            // One run: in order already, but the final duplicate rule may still drop lines, or
            // it lies on another filesystem than the target, or the report counts the list as
            // the merge writes it.
            m_total += m_nodes[0].bytes;
            m_context.Info2(Word("Merge previously sorted parts", "Merge previously randomized parts"));
            if (!MergeStep({0}, true, tempDirectory, final))
                return;
        } else {
            final = m_nodes[0];
        }
    } else {
        m_total = m_done + CMergePlan::BytesWritten(plan);
        m_context.Info2(Word("Merge previously sorted parts", "Merge previously randomized parts"));
        // Files still to be merged after each step: the runs, less each step's inputs, plus
        // each step's output but the last.
        std::size_t waiting = m_nodes.size();
        for (std::size_t s = 0; s < plan.size(); ++s) {
            const bool isFinal = s + 1 == plan.size();
            waiting -= plan[s].inputs.size();
            m_context.Info(CResultsText::Format("Merging %zu temp files, %zu file(s) left...", plan[s].inputs.size(),
                                                waiting));
            Node out;
            if (!MergeStep(plan[s].inputs, isFinal, isFinal ? tempDirectory : m_context.RunDirectory(), out))
                return;
            m_nodes.push_back(std::move(out));
            if (!isFinal)
                ++waiting;
        }
        final = m_nodes.back();
    }
    if (!m_context.KeepRunning())
        return;
    m_context.KeepResult(std::move(*final.file));
    m_context.Info(Word("Sort complete!", "Randomize complete!"));
    result.processed = m_lines;
    result.duplicates = m_duplicates;
    result.completed = true;
}

bool CSortAction::MakeRuns()
{
    CRunContext& context = m_context;
    const std::size_t blockSize = context.Tuning().listBlockSize;
    auto parts = [&](std::uint64_t done) {
        return CResultsText::Format("%s emails list by parts of %zu bytes, %" PRIu64 " part(s) done",
                                    Word("Sorting", "Randomizing"), blockSize, done);
    };
    context.Info2(parts(0));
    const std::string& directory = context.RunDirectory();
    // Unnamed run files exist only while open: each holds a descriptor. When descriptors run
    // short, later runs go into the last file behind the runs it holds.
    const std::uint64_t maxFiles = std::max<std::uint64_t>(CProcessLimits::RaiseOpenFiles(), 2 * kSpareFiles) - kSpareFiles;
    std::uint64_t files = 0;

    CListReader reader;
    reader.Open(context.InputFile(), blockSize);
    // Until the runs are known: one merge pass over the list.
    m_total = 2 * reader.FileSize();
    context.Info("Reading strings...");
    CRunBuilder builder(m_order, m_dedupe);
    // A new run file, or the last one again when descriptors run short.
    auto newRun = [&] {
        Node run;
        if (files < maxFiles || m_nodes.empty()) {
            run.file = std::make_shared<CTempFile>(directory);
            ++files;
        } else {
            run.file = m_nodes.back().file;
            run.begin = m_nodes.back().begin + m_nodes.back().bytes;
        }
        run.name = directory;
        return run;
    };
    while (reader.NextBlock()) {
        if (!context.KeepRunning())
            return false;
        m_done = reader.BytesRead();
        context.Progress(m_done, m_total);
        CLineArray& lines = reader.Lines();
        const std::size_t n = lines.Count();
        if (n == 0)
            continue;
        m_lines += n;
        context.Info2(parts(m_nodes.size()));
        context.Info(CResultsText::Format("%zu strings were read, %s...", n, Word("sorting", "randomizing")));
        if (m_order == ListOrder::Random) {
            context.Info("Saving randomized strings into temp file...");
            Node run = newRun();
            Record(run, builder.Shuffle(lines.Entries(), n, context.Random().Next64(), run.file->File(), directory));
            m_nodes.push_back(std::move(run));
            continue;
        }
        builder.Order(lines.Entries(), n, reader.Data() + reader.BlockSize() + 2);
        context.Info("Saving sorted strings into temp file...");
        Node run = newRun();
        Record(run, builder.Write(n, run.file->File(), directory));
        m_nodes.push_back(std::move(run));
    }
    // The merge's buffers take the place of the block's.
    builder.Release();
    return context.KeepRunning();
}

void CSortAction::Record(Node& run, const CRunBuilder::Written& written)
{
    run.bytes = written.bytes;
    run.lines = written.lines;
    run.caseNeighbours = written.caseNeighbours;
    m_duplicates += written.dropped;
}

CMergeInput CSortAction::Input(const Node& node) const
{
    CMergeInput in;
    in.file = &node.file->File();
    in.name = &node.name;
    in.begin = node.begin;
    in.end = node.begin + node.bytes;
    in.lines = node.lines;
    return in;
}

void CSortAction::AddProgress(std::uint64_t bytes)
{
    m_done += bytes;
}

bool CSortAction::MergeStep(const std::vector<std::size_t>& inputs, bool isFinal, const std::string& directory,
                            Node& out)
{
    CRunContext& context = m_context;
    std::vector<CMergeInput> in;
    std::uint64_t bytes = 0;
    out.lines = 0;
    for (std::size_t i : inputs) {
        in.push_back(Input(m_nodes[i]));
        bytes += m_nodes[i].bytes;
        out.lines += m_nodes[i].lines;
    }
    out.file = std::make_shared<CTempFile>(directory);
    out.name = directory;
    const DuplicateRule rule = !m_dedupe ? DuplicateRule::Keep : isFinal ? DuplicateRule::Folded : DuplicateRule::Identical;
    IListObserver* report = isFinal ? context.ResultObserver() : nullptr;
    constexpr std::uint64_t kAppend = CMergeOutput::kAppend;
    const std::size_t memory = context.Tuning().mergeMemory;
    auto keepRunning = [&context] { return context.KeepRunning(); };
    // This thread reports the progress of both parts; the second core only adds to it.
    auto reportHere = [this, &context](std::uint64_t b) {
        AddProgress(b);
        context.Progress(m_done, m_total);
    };
    auto addThere = [this](std::uint64_t b) { AddProgress(b); };

    CRunMerger::Result result;
    std::vector<std::uint64_t> cuts;
    std::string before;
    // Smaller merges run on one core: cutting them would cost more than it saves.
    if (m_order != ListOrder::Random && bytes >= context.Tuning().cutMergeBytes &&
        CMergeCut::Find(in, m_order, cuts, before)) {
        // Two parts, one a core: every line of the first sorts before every line of the second.
        std::vector<CMergeInput> low = in, high = in;
        std::uint64_t lowBytes = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            low[i].end = high[i].begin = cuts[i];
            lowBytes += cuts[i] - in[i].begin;
        }
        const std::size_t buffer = std::max<std::size_t>(memory / (2 * in.size()), 16);
        CRunMerger lowMerger(m_order, buffer, keepRunning, reportHere);
        CRunMerger highMerger(m_order, buffer, keepRunning, addThere);
        CFile& file = out.file->File();
        CRunMerger::Result lowResult, highResult;
        if (rule == DuplicateRule::Keep) {
            // Nothing dropped: the second part's place in the output is known, it goes there.
            CMergeOutput lowOut(file, directory, 0, report), highOut(file, directory, lowBytes, report);
            OnBothCores([&] { lowResult = lowMerger.Merge(low, lowOut, rule); },
                        [&] { highResult = highMerger.Merge(high, highOut, rule, &before); });
            out.bytes = lowOut.BytesWritten() + highOut.BytesWritten();
        } else {
            // Lines may drop from the first part: the second is written apart and appended.
            CTempFile rest(directory);
            CMergeOutput lowOut(file, directory, kAppend, report), highOut(rest.File(), directory, kAppend, report);
            OnBothCores([&] { lowResult = lowMerger.Merge(low, lowOut, rule); },
                        [&] { highResult = highMerger.Merge(high, highOut, rule, &before); });
            if (!lowResult.cancelled && !highResult.cancelled)
                if (!rest.File().SendTo(file))
                    throw CEngineError("failed to write data", directory, CSystemError::Last());
            out.bytes = lowOut.BytesWritten() + highOut.BytesWritten();
        }
        result.lines = lowResult.lines + highResult.lines;
        result.dropped = lowResult.dropped + highResult.dropped;
        result.cancelled = lowResult.cancelled || highResult.cancelled;
    } else {
        const std::size_t buffer = std::max<std::size_t>(memory / std::max<std::size_t>(in.size(), 1), 16);
        CRunMerger merger(m_order, buffer, keepRunning, reportHere);
        CMergeOutput output(out.file->File(), directory, kAppend, report);
        if (m_order == ListOrder::Random) {
            CMergeRandom random(context.Random().Next64());
            result = merger.Shuffle(in, output, random);
        } else {
            result = merger.Merge(in, output, rule);
        }
        out.bytes = output.BytesWritten();
    }
    if (result.cancelled || !context.KeepRunning())
        return false;
    m_duplicates += result.dropped;
    out.lines -= result.dropped;
    // The inputs are merged: their files go (a file shared by runs goes with its last one).
    for (std::size_t i : inputs)
        m_nodes[i].file.reset();
    return true;
}
