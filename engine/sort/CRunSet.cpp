#include "sort/CRunSet.h"

#include "core/CEngineError.h"
#include "core/CRandomGenerator.h"
#include "core/CResultsText.h"
#include "core/CRunContext.h"
#include "core/IListObserver.h"
#include "list/CListReader.h"
#include "list/CListSource.h"
#include "list/CTempFile.h"
#include "sort/CMergePlan.h"
#include "sort/CRunBuilder.h"

#include "platform/CFile.h"
#include "platform/CProcessLimits.h"
#include "platform/CSystemError.h"

#include <algorithm>
#include <cinttypes>

namespace {

// Open files kept free for everything but the runs.
constexpr std::uint64_t kSpareFiles = 64;

} // namespace

CRunSet::CRunSet(CRunContext& context, ListOrder order) : m_context(context), m_order(order) {}

CRunSet::~CRunSet() = default;

std::string CRunSet::PartsText(std::uint64_t done) const
{
    return CResultsText::Format("%s emails list by parts of %zu bytes, %" PRIu64 " part(s) done",
                                m_order == ListOrder::Random ? "Randomizing" : "Sorting",
                                m_context.Tuning().listBlockSize, done);
}

std::string CRunSet::MergeHeading() const
{
    return m_order == ListOrder::Random ? "Merge previously randomized parts" : "Merge previously sorted parts";
}

CRunSet::Node CRunSet::NewRun()
{
    // Unnamed run files exist only while open: each holds a descriptor. When descriptors run
    // short, later runs go into the last file behind the runs it holds.
    const std::string& directory = m_context.RunDirectory();
    Node run;
    if (m_files < m_maxFiles || m_nodes.empty()) {
        run.file = std::make_shared<CTempFile>(directory);
        ++m_files;
    } else {
        run.file = m_nodes.back().file;
        run.begin = m_nodes.back().begin + m_nodes.back().bytes;
    }
    run.name = directory;
    return run;
}

bool CRunSet::MakeRuns(CListSource& source, CRunBuilder& builder, std::uint64_t passes,
                       const std::function<void(CLineArray&, const CListReader&)>& prepare)
{
    CRunContext& context = m_context;
    const bool shuffle = m_order == ListOrder::Random;
    m_maxFiles = std::max<std::uint64_t>(CProcessLimits::RaiseOpenFiles(), 2 * kSpareFiles) - kSpareFiles;
    CListReader reader;
    if (!source.Open(reader, context.Tuning().listBlockSize))
        return false;
    m_total = passes * reader.FileSize();
    context.Info("Reading strings...");
    while (reader.NextBlock()) {
        if (!context.KeepRunning())
            return false;
        m_done = reader.BytesRead();
        context.Progress(m_done, m_total);
        CLineArray& lines = reader.Lines();
        const std::size_t n = lines.Count();
        if (n == 0)
            continue;
        const std::uint64_t firstLine = m_lines;
        m_lines += n;
        context.Info2(PartsText(m_nodes.size()));
        context.Info(CResultsText::Format("%zu strings were read, %s...", n, shuffle ? "randomizing" : "sorting"));
        if (prepare)
            prepare(lines, reader);
        CRunBuilder::Written written;
        Node run;
        if (shuffle) {
            context.Info("Saving randomized strings into temp file...");
            run = NewRun();
            written = builder.Shuffle(lines.Entries(), n, context.Random().Next64(), run.file->File(), run.name);
        } else {
            builder.Order(lines.Entries(), n, reader.Data() + reader.BlockSize() + 2, firstLine);
            context.Info("Saving sorted strings into temp file...");
            run = NewRun();
            written = builder.Write(n, run.file->File(), run.name);
        }
        run.bytes = written.bytes;
        run.lines = written.lines;
        m_dropped += written.dropped;
        if (m_countRuns && run.bytes > 0)
            CountRun(run);
        m_nodes.push_back(std::move(run));
    }
    // The merge's buffers take the place of the block's.
    builder.Release();
    return context.KeepRunning();
}

void CRunSet::CountRun(const Node& run)
{
    // A descriptor of its own: the run may be merged and closed, or moved on as the result,
    // before the report has read it.
    auto file = std::make_shared<CFile>();
    if (!run.file->File().Duplicate(*file))
        throw CEngineError("failed to read file", run.name, CSystemError::Last());
    auto read = [file](char* data, std::size_t size, std::uint64_t offset) { return file->ReadAt(data, size, offset); };
    m_countRuns->Written(std::move(read), run.name, run.begin, run.begin + run.bytes);
}

bool CRunSet::Cascade(std::uint64_t afterwards, const MergeStep& step)
{
    std::vector<std::uint64_t> sizes;
    for (const Node& node : m_nodes)
        sizes.push_back(node.bytes);
    const std::vector<CMergePlan::Step> plan =
        CMergePlan::Plan(sizes, std::max<std::size_t>(m_context.Tuning().mergeFanIn, 2));
    if (plan.empty())
        return true;
    m_total = m_done + CMergePlan::BytesWritten(plan) + afterwards;
    m_context.Info2(MergeHeading());
    // Files still to be merged after each step: the runs, less each step's inputs, plus each
    // step's output but the last.
    std::size_t waiting = m_nodes.size();
    for (std::size_t s = 0; s < plan.size(); ++s) {
        const bool isFinal = s + 1 == plan.size();
        waiting -= plan[s].inputs.size();
        m_context.Info(
            CResultsText::Format("Merging %zu temp files, %zu file(s) left...", plan[s].inputs.size(), waiting));
        Node out;
        if (!step(plan[s].inputs, isFinal, out))
            return false;
        Release(plan[s].inputs);
        m_nodes.push_back(std::move(out));
        if (!isFinal)
            ++waiting;
    }
    return true;
}

std::vector<CMergeInput> CRunSet::Inputs(const std::vector<std::size_t>& inputs) const
{
    std::vector<CMergeInput> in;
    for (std::size_t i : inputs) {
        const Node& node = m_nodes[i];
        in.push_back({&node.file->File(), &node.name, node.begin, node.begin + node.bytes, node.lines});
    }
    return in;
}

void CRunSet::Release(const std::vector<std::size_t>& inputs)
{
    for (std::size_t i : inputs)
        m_nodes[i].file.reset();
}

void CRunSet::Progress(std::uint64_t bytes)
{
    m_done += bytes;
    m_context.Progress(m_done, m_total);
}
