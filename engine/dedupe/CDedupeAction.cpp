#include "dedupe/CDedupeAction.h"

#include "core/AsciiCase.h"
#include "core/CActionResult.h"
#include "core/CEngineError.h"
#include "core/CRunContext.h"
#include "dedupe/CLineOffsets.h"
#include "dedupe/COrdinalSet.h"
#include "core/IRemovedLines.h"
#include "list/EmailText.h"
#include "list/CListReader.h"
#include "list/CListSource.h"
#include "list/CListWriter.h"
#include "list/CTempFile.h"
#include "sort/CMergeOutput.h"
#include "sort/CRunBuilder.h"
#include "sort/CRunMerger.h"

#include "platform/CFileSystem.h"
#include "platform/CSystemError.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Line numbers held in memory before they go to a file, with the numbers they repeat: 8 MiB.
constexpr std::size_t kOrdinalsInMemory = std::size_t(1) << 19;

} // namespace

CDedupeAction::CDedupeAction(CRunContext& context)
    : m_context(context), m_removed(context.RemovedLines()), m_runs(context, ListOrder::ByEmail)
{
}

CDedupeAction::~CDedupeAction() = default;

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
    // Pass 1. Until the runs are known, progress counts the list read twice and the runs once.
    // With a record of removed emails every repeat is left to the last merge.
    CRunBuilder builder([&dropped](std::uint64_t line) { dropped.Add(line); }, !m_removed);
    CListSource source(context, context.InputFile(), CListSource::Passes::Two);
    if (!m_runs.MakeRuns(source, builder, 3, [this](CLineArray& lines, const CListReader& reader) {
            FoldBlock(lines, reader);
        }))
        return;
    // Pass 2; the list is read once more behind it.
    auto step = [&](const std::vector<std::size_t>& inputs, bool isFinal, CRunSet::Node& out) {
        return MergeStep(inputs, isFinal, dropped, out);
    };
    if (!m_runs.Cascade(size, step))
        return;
    // A single run holds no repeats any more, unless they were left to the merge.
    CRunSet::Node single;
    if (m_removed && m_runs.Count() == 1 && !MergeStep({0}, true, dropped, single))
        return;
    m_runs.ReleaseAll();
    WriteKept(source, dropped, result);
}

bool CDedupeAction::MergeStep(const std::vector<std::size_t>& inputs, bool isFinal, COrdinalSet& dropped,
                              CRunSet::Node& out)
{
    const std::string& directory = m_context.RunDirectory();
    const std::vector<CMergeInput> in = m_runs.Inputs(inputs);
    const std::size_t buffer = std::max<std::size_t>(m_context.Tuning().mergeMemory / in.size(), 16);
    CRunMerger merger(ListOrder::ByEmail, buffer, [this] { return m_context.KeepRunning(); });
    std::unique_ptr<CMergeOutput> output;
    if (!isFinal) {
        out.file = std::make_shared<CTempFile>(directory);
        out.name = directory;
        output = std::make_unique<CMergeOutput>(out.file->File(), directory);
    }
    std::string last;
    std::uint64_t lastNumber = 0;
    bool haveLast = false;
    // With a record, repeats reach the last merge, where the first of a group is known.
    const bool drop = !(m_removed && output);
    auto take = [&](const NumberedKey& key) {
        // The records' emails are folded already: equal ones have the same bytes.
        if (drop && haveLast && last.size() == key.length && std::memcmp(last.data(), key.text, key.length) == 0) {
            dropped.Add(key.number, lastNumber);
            return;
        }
        last.assign(key.text, key.length);
        lastNumber = key.number;
        haveLast = true;
        ++out.lines;
        if (output)
            output->AddNumbered(key.text, key.length, key.number);
    };
    if (!merger.ForEachInOrder<ListOrder::ByEmail, NumberedKey>(in, take, [&] { m_runs.Progress(buffer); }))
        return false;
    if (output) {
        output->Flush();
        out.bytes = output->BytesWritten();
    }
    return true;
}

void CDedupeAction::WriteKept(CListSource& source, COrdinalSet& dropped, CActionResult& result)
{
    CRunContext& context = m_context;
    context.Info2("Removing duplicates...");
    context.Info("Reading emails...");
    dropped.StartReading();
    CListWriter output(context);
    CListReader list;
    if (!source.Open(list, context.Tuning().listBlockSize))
        return;
    if (m_removed && !m_list.OpenRead(source.ReopenName()))
        throw CEngineError("failed to open file", context.InputFile(), CSystemError::Last());
    std::uint64_t line = 0, read = 0;
    std::uint64_t kept = 0;
    std::uint64_t next = dropped.Next(&kept);
    while (list.NextBlock()) {
        if (!context.KeepRunning())
            return;
        const CLineArray& lines = list.Lines();
        const std::uint64_t first = line;
        for (std::size_t i = 0; i < lines.Count(); ++i, ++line) {
            if (line == next) {
                if (m_removed)
                    RecordRepeat(lines, i, first, kept);
                next = dropped.Next(&kept);
                continue;
            }
            output.Add(lines[i].text, std::size_t(lines[i].length) + 1);
        }
        output.Flush();
        m_runs.Progress(list.BytesRead() - read);
        read = list.BytesRead();
    }
    // The list holds other lines than it did: it changed between the passes.
    if (line != m_runs.Lines())
        throw CEngineError("inconsistent input data :(", context.InputFile());
    output.Commit();
    result.processed = m_runs.Lines();
    result.duplicates = dropped.Count();
    result.completed = true;
}

void CDedupeAction::FoldBlock(CLineArray& lines, const CListReader& reader)
{
    // The block is read again in the last pass: its bytes here serve the runs only.
    for (LineEntry& e : lines) {
        if (m_offsets)
            m_offsets->Add(reader.BlockOffset() + std::uint64_t(e.text - reader.Data()));
        ascii::ToUpper(const_cast<char*>(e.text), std::size_t(e.length));
    }
}

void CDedupeAction::RecordRepeat(const CLineArray& lines, std::size_t i, std::uint64_t first, std::uint64_t kept)
{
    const std::string_view line = emailtext::WithoutLineEnd(lines[i].text, std::size_t(lines[i].length));
    if (kept >= first) {
        const LineEntry& e = lines[std::size_t(kept - first)];
        m_removed->Removed("duplicate", emailtext::WithoutLineEnd(e.text, std::size_t(e.length)), line);
        return;
    }
    m_removed->Removed("duplicate", m_offsets->TextOf(kept, m_list, std::size_t(lines[i].length)), line);
}
