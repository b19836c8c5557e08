#include "actions/CSplitAction.h"

#include "core/CEngineError.h"
#include "platform/CFileSystem.h"
#include "platform/CFile.h"
#include "platform/CSystemError.h"
#include "list/CListReader.h"
#include "list/CListSource.h"
#include "list/CTempFile.h"
#include "core/CPartNamePattern.h"
#include "core/CActionResult.h"
#include "core/CRunContext.h"
#include "core/IListObserver.h"
#include "core/CResultsText.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

CSplitAction::CSplitAction(CRunContext& context) : m_context(context) {}

CSplitAction::~CSplitAction() = default;

void CSplitAction::Run(CActionResult& result)
{
    m_context.CheckFreeSpace(0, CFileSystem::RegularFileSize(m_context.InputFile()));
    const CPartNamePattern pattern(m_context.TargetFile());
    const CJobOptions::Split& split = *m_context.Options().split;
    m_result = &result;
    split.mode == SplitMode::ByEmails ? SplitByEmails(pattern) : SplitBySize(pattern);
    if (!m_context.KeepRunning())
        return;
    result.completed = true;
}

void CSplitAction::OpenNextPart(const CPartNamePattern& pattern)
{
    ++m_parts;
    m_partName = pattern.Name(m_parts);
    // A part named like the list being split would replace it before it is read.
    if (CFileSystem::SameFile(m_partName, m_context.InputFile()))
        throw CEngineError("failed to open output file for writing", m_partName, EEXIST);
    // Written unnamed in the directory the part goes to (through a link: of the file it leads
    // to), so that it is named only once complete and no copy is needed then.
    std::string real;
    const std::string directory = CFileSystem::DirectoryOf(CFileSystem::ResolveTarget(m_partName, real) ? real : m_partName);
    m_part = std::make_unique<CTempFile>(directory, "failed to open output file for writing", m_partName);
    m_context.Info2(CResultsText::Format("Creating part %" PRIu64 "...", m_parts));
}

void CSplitAction::WritePart(const char* data, std::size_t size)
{
    if (!m_part->File().Write(data, size))
        throw CEngineError("failed to write data", m_partName, CSystemError::Last());
}

void CSplitAction::WriteEntries(const CListReader& list, std::size_t first, std::size_t end)
{
    const CLineArray& lines = list.Lines();
    if (list.EmptyLines() == 0) {
        const char* stop = lines[end - 1].text + lines[end - 1].length + 1;
        WritePart(lines[first].text, std::size_t(stop - lines[first].text));
        return;
    }
    m_ranges.clear();
    for (std::size_t i = first; i < end; ++i) {
        char* text = const_cast<char*>(lines[i].text);
        const std::size_t size = std::size_t(lines[i].length) + 1;
        if (!m_ranges.empty() && static_cast<char*>(m_ranges.back().iov_base) + m_ranges.back().iov_len == text)
            m_ranges.back().iov_len += size;
        else
            m_ranges.push_back({text, size});
    }
    if (!m_part->File().WriteGather(m_ranges.data(), int(m_ranges.size())))
        throw CEngineError("failed to write data", m_partName, CSystemError::Last());
}

void CSplitAction::ClosePart()
{
    // A part is made from the list, which stays: no flush.
    m_part->Place(m_partName, CStagedFile::Durability::NoFlush, m_context.NewFileMode());
    m_part.reset();
    // Told even when the split does not complete: these files were changed.
    if (m_result->parts++ == 0)
        m_result->firstPart = m_partName;
    m_result->lastPart = m_partName;
    m_room = m_partSize;
}

std::uint64_t CSplitAction::SplitByEmails(const CPartNamePattern& pattern)
{
    CRunContext& context = m_context;
    const std::uint64_t perPart = std::max<std::uint64_t>(context.Options().split->size, 1);
    CListReader list;
    if (!CListSource(context, context.InputFile()).Open(list, context.Tuning().listBlockSize))
        return m_parts;
    context.Info("Reading emails...");

    std::uint64_t inPart = 0; // emails in the open part
    while (list.NextBlock() && context.KeepRunning()) {
        context.Progress(list.BytesRead(), list.FileSize());
        const CLineArray& lines = list.Lines();
        const std::size_t n = lines.Count();
        if (n > 0) {
            // The parts together are the list read: the report counts it as it comes.
            if (IListObserver* report = context.ResultObserver())
                report->Bytes(lines[0].text, std::size_t(lines[n - 1].text + lines[n - 1].length + 1 - lines[0].text));
            context.Info("Writing emails");
            std::size_t a = 0;
            while (n - a >= perPart - inPart) {
                const std::size_t k = std::size_t(perPart - inPart);
                if (!m_part)
                    OpenNextPart(pattern);
                WriteEntries(list, a, a + k);
                ClosePart();
                inPart = 0;
                a += k;
            }
            if (n > a) {
                if (!m_part)
                    OpenNextPart(pattern);
                WriteEntries(list, a, n);
                inPart += n - a;
            }
        }
        context.Info("Reading emails...");
    }
    // A cancel leaves the part being written unnamed: only complete parts are named.
    if (m_part && m_context.KeepRunning())
        ClosePart();
    return m_parts;
}

std::uint64_t CSplitAction::SplitBySize(const CPartNamePattern& pattern)
{
    CRunContext& context = m_context;
    m_partSize = std::max<std::uint64_t>(context.Options().split->size, 1);
    m_room = m_partSize;
    CListReader list;
    list.SetReadFailureText("failed to read data");
    if (!CListSource(context, context.InputFile()).Open(list, context.Tuning().listBlockSize, "failed to open file for reading"))
        return m_parts;
    for (;;) {
        context.Info("Reading emails...");
        if (!list.NextBlock() || !context.KeepRunning())
            break;
        context.Progress(list.BytesRead(), list.FileSize());
        context.Info("Writing emails...");
        // The file's bytes: a last line without LF is written without the reader's end mark.
        const std::size_t size = list.LinesEnd() - list.EndMark();
        if (IListObserver* report = context.ResultObserver())
            report->Bytes(list.Data(), size);
        CutBySize(pattern, list.Data(), size);
    }
    // A cancel leaves the part being written unnamed: only complete parts are named.
    if (m_part && m_context.KeepRunning())
        ClosePart();
    return m_parts;
}

void CSplitAction::CutBySize(const CPartNamePattern& pattern, const char* data, std::size_t size)
{
    std::size_t d = 0;
    while (d < size) {
        const std::size_t left = size - d;
        if (left <= m_room) {
            // The rest of the block fits; the part stays open for the next one.
            if (!m_part)
                OpenNextPart(pattern);
            WritePart(data + d, left);
            m_room -= left;
            return;
        }
        // The part ends inside these lines: it takes the whole lines that fit.
        const void* lf = memrchr(data + d, '\n', std::size_t(m_room));
        if (lf) {
            const std::size_t take = std::size_t(static_cast<const char*>(lf) - (data + d)) + 1;
            if (!m_part)
                OpenNextPart(pattern);
            WritePart(data + d, take);
            ClosePart();
            d += take;
        } else if (m_part) {
            // The next line does not fit behind what the part holds: it starts the next.
            ClosePart();
        } else {
            d += WriteOwnPart(pattern, data + d, left);
        }
    }
}

std::size_t CSplitAction::WriteOwnPart(const CPartNamePattern& pattern, const char* data, std::size_t size)
{
    const void* lf = std::memchr(data, '\n', size);
    const std::size_t length = lf ? std::size_t(static_cast<const char*>(lf) - data) + 1 : size;
    OpenNextPart(pattern);
    WritePart(data, length);
    ClosePart();
    return length;
}
