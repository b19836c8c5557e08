#include "sort/CSortAction.h"

#include "core/CActionResult.h"
#include "core/CEngineError.h"
#include "core/CRandomGenerator.h"
#include "core/CRunContext.h"
#include "list/CListSource.h"
#include "list/CTempFile.h"
#include "sort/BothCores.h"
#include "sort/CMergeCut.h"
#include "sort/CMergeOutput.h"
#include "sort/CMergeRandom.h"
#include "sort/CRunBuilder.h"

#include "platform/CFileSystem.h"
#include "platform/CSystemError.h"

#include <algorithm>

CSortAction::CSortAction(CRunContext& context, ListOrder order)
    : m_context(context)
    , m_order(order)
    , m_dedupe(order != ListOrder::Random && context.Options().removeDuplicates)
    , m_removed(m_dedupe ? context.RemovedLines() : nullptr)
    , m_runs(context, order)
{
}

CSortAction::~CSortAction() = default;

void CSortAction::Run(CActionResult& result)
{
    result.duplicatesCounted = m_dedupe;
    // The runs take the list's size where they go, the merged list as much beside the target.
    const std::uint64_t size = CFileSystem::RegularFileSize(m_context.InputFile());
    m_context.CheckFreeSpace(size, size);
    m_context.Info2(m_runs.PartsText(0));
    // Until the runs are known, progress counts one merge pass over the list.
    // With a record of removed emails every duplicate waits for the final merge, which alone
    // knows the line each one repeats.
    CRunBuilder builder(m_order, m_dedupe && !m_removed);
    // Without duplicate removal the runs hold the very lines of the result: the report reads
    // each on its thread while this one reads the next block, which keeps one core, rather than
    // beside the final merge, which keeps both.
    if (IListObserver* report = m_context.ResultObserver()) {
        if (m_dedupe)
            m_reportInMerge = report;
        else
            m_runs.CountRunsInto(report);
    }
    CListSource list(m_context, m_context.InputFile());
    if (!m_runs.MakeRuns(list, builder, 2))
        return;
    Node final;
    if (!MergeAll(final) || !m_context.KeepRunning())
        return;
    m_context.KeepResult(std::move(*final.file));
    m_context.Info(Word("Sort complete!", "Randomize complete!"));
    result.processed = m_runs.Lines();
    result.duplicates = m_runs.Dropped() + m_mergeDropped;
    result.completed = true;
}

bool CSortAction::MergeAll(Node& final)
{
    const std::string& tempDirectory = m_context.TempDirectory();
    if (m_runs.Count() >= 2) {
        // The last merge writes beside the target, the others where the runs are.
        auto step = [&](const std::vector<std::size_t>& inputs, bool isFinal, Node& out) {
            return MergeStep(inputs, isFinal, isFinal ? tempDirectory : m_context.RunDirectory(), out);
        };
        if (!m_runs.Cascade(0, step))
            return false;
        final = m_runs.Last();
        return true;
    }
    if (m_runs.Count() == 0) {
        // No entries at all: the target becomes an empty list.
        final.file = std::make_shared<CTempFile>(tempDirectory);
        final.name = tempDirectory;
        return true;
    }
    if ((m_dedupe && m_removed) || m_reportInMerge) {
        // One run, in order, but every duplicate waits for the final merge, which records it, or
        // the report counts the list as the merge writes it. (Otherwise the run is final as it
        // is; on another filesystem than the target it is copied there when the run places it.)
        m_runs.AddTotal(m_runs[0].bytes);
        m_context.Info2(m_runs.MergeHeading());
        if (!MergeStep({0}, true, tempDirectory, final))
            return false;
        m_runs.Release({0});
        return true;
    }
    final = m_runs[0];
    return true;
}

DuplicateRule CSortAction::RuleFor(bool isFinal) const
{
    if (!m_dedupe || (m_removed && !isFinal))
        return DuplicateRule::Keep;
    return DuplicateRule::Folded;
}

bool CSortAction::MergeStep(const std::vector<std::size_t>& inputs, bool isFinal, const std::string& directory,
                            Node& out)
{
    const std::vector<CMergeInput> in = m_runs.Inputs(inputs);
    std::uint64_t bytes = 0;
    out.lines = 0;
    for (const CMergeInput& input : in) {
        bytes += input.end - input.begin;
        out.lines += input.lines;
    }
    out.file = std::make_shared<CTempFile>(directory);
    out.name = directory;
    const DuplicateRule rule = RuleFor(isFinal);
    IListObserver* report = isFinal ? m_reportInMerge : nullptr;
    CRunMerger::Result result;
    std::vector<std::uint64_t> cuts;
    std::string before;
    // Smaller merges run on one core: cutting them would cost more than it saves.
    // The record is written in the list's sorted order: the final merge then keeps to one core.
    if (m_order != ListOrder::Random && bytes >= m_context.Tuning().cutMergeBytes && !(isFinal && m_removed) &&
        CMergeCut::Find(in, m_order, cuts, before))
        result = MergeInTwoParts(in, cuts, before, rule, out, report);
    else
        result = MergeOnOneCore(in, rule, out, isFinal ? m_removed : nullptr, report);
    if (result.cancelled || !m_context.KeepRunning())
        return false;
    m_mergeDropped += result.dropped;
    out.lines -= result.dropped;
    return true;
}

CRunMerger::Result CSortAction::MergeInTwoParts(const std::vector<CMergeInput>& in,
                                                const std::vector<std::uint64_t>& cuts, const std::string& before,
                                                DuplicateRule rule, Node& out, IListObserver* report)
{
    // Two parts, one a core: every line of the first sorts before every line of the second.
    std::vector<CMergeInput> low = in, high = in;
    std::uint64_t lowBytes = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        low[i].end = high[i].begin = cuts[i];
        lowBytes += cuts[i] - in[i].begin;
    }
    const std::size_t buffer = std::max<std::size_t>(m_context.Tuning().mergeMemory / (2 * in.size()), 16);
    auto keepRunning = [this] { return m_context.KeepRunning(); };
    // This thread reports the progress of both parts; the second core only adds to it.
    CRunMerger lowMerger(m_order, buffer, keepRunning, [this](std::uint64_t b) { m_runs.Progress(b); });
    CRunMerger highMerger(m_order, buffer, keepRunning, [this](std::uint64_t b) { m_runs.AddProgress(b); });
    CFile& file = out.file->File();
    const std::string& directory = out.name;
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
        constexpr std::uint64_t kAppend = CMergeOutput::kAppend;
        CMergeOutput lowOut(file, directory, kAppend, report), highOut(rest.File(), directory, kAppend, report);
        OnBothCores([&] { lowResult = lowMerger.Merge(low, lowOut, rule); },
                    [&] { highResult = highMerger.Merge(high, highOut, rule, &before); });
        if (!lowResult.cancelled && !highResult.cancelled)
            if (!rest.File().SendTo(file))
                throw CEngineError("failed to write data", directory, CSystemError::Last());
        out.bytes = lowOut.BytesWritten() + highOut.BytesWritten();
    }
    CRunMerger::Result result;
    result.lines = lowResult.lines + highResult.lines;
    result.dropped = lowResult.dropped + highResult.dropped;
    result.cancelled = lowResult.cancelled || highResult.cancelled;
    return result;
}

CRunMerger::Result CSortAction::MergeOnOneCore(const std::vector<CMergeInput>& in, DuplicateRule rule, Node& out,
                                               IRemovedLines* removed, IListObserver* report)
{
    const std::size_t buffer =
        std::max<std::size_t>(m_context.Tuning().mergeMemory / std::max<std::size_t>(in.size(), 1), 16);
    CRunMerger merger(m_order, buffer, [this] { return m_context.KeepRunning(); },
                      [this](std::uint64_t b) { m_runs.Progress(b); });
    CMergeOutput output(out.file->File(), out.name, CMergeOutput::kAppend, report);
    CRunMerger::Result result;
    if (m_order == ListOrder::Random) {
        CMergeRandom random(m_context.Random().Next64());
        result = merger.Shuffle(in, output, random);
    } else {
        result = merger.Merge(in, output, rule, nullptr, removed);
    }
    out.bytes = output.BytesWritten();
    return result;
}
