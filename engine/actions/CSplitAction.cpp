#include "actions/CSplitAction.h"

#include "core/CEngineError.h"
#include "platform/CFileSystem.h"
#include "platform/CFile.h"
#include "platform/CSystemError.h"
#include "list/CListReader.h"
#include "list/CTempFile.h"
#include "actions/CPartNamePattern.h"
#include "core/CActionResult.h"
#include "core/CRunContext.h"
#include "core/CResultsText.h"
#include "core/IListObserver.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <new>

namespace {

// Position after the last LF among `size` bytes at `data`; `data` itself when there is none.
const char* AfterLastLf(const char* data, std::size_t size)
{
    const void* lf = memrchr(data, '\n', size);
    return lf ? static_cast<const char*>(lf) + 1 : data;
}

} // namespace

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

void CSplitAction::ClosePart()
{
    // A part is made from the list, which stays: no flush.
    m_part->Place(m_partName, CStagedFile::Durability::NoFlush);
    m_part.reset();
    // Told even when the split does not complete: these files were changed.
    if (m_result->parts++ == 0)
        m_result->firstPart = m_partName;
    m_result->lastPart = m_partName;
}

std::uint64_t CSplitAction::SplitByEmails(const CPartNamePattern& pattern)
{
    CRunContext& context = m_context;
    const std::uint64_t perPart = std::max<std::uint64_t>(context.Options().split->size, 1);
    CListReader list;
    list.Open(context.InputFile(), context.Tuning().listBlockSize);
    context.Info("Reading emails...");

    std::uint64_t inPart = 0; // emails in the open part
    // A range of entries is one stretch of the block: first entry's text to the last one's LF.
    auto writeRange = [&](const CLineArray& lines, std::size_t first, std::size_t last) {
        const char* begin = lines[first].text;
        const char* end = lines[last].text + lines[last].length + 1;
        WritePart(begin, std::size_t(end - begin));
    };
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
                writeRange(lines, a, a + k - 1);
                ClosePart();
                inPart = 0;
                a += k;
            }
            if (n > a) {
                if (!m_part)
                    OpenNextPart(pattern);
                writeRange(lines, a, n - 1);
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

void CSplitAction::CopyToPart(CFile& input, std::uint64_t offset, std::uint64_t size)
{
    CFile& part = m_part->File();
    constexpr std::size_t kCopyBufferSize = 1 << 20;
    while (size > 0) {
        if (m_copyInKernel) {
            bool unsupported = false;
            const std::int64_t n = input.CopyRangeTo(part, offset, size, unsupported);
            if (n < 0)
                throw CEngineError("failed to write data", m_partName, CSystemError::Last());
            offset += std::uint64_t(n);
            size -= std::uint64_t(n);
            if (unsupported) {
                m_copyInKernel = false;
                continue;
            }
            if (size > 0) // the file has become shorter since its size was taken
                throw CEngineError("failed to read data", m_context.InputFile());
        } else {
            if (!m_copyBuffer) {
                m_copyBuffer.reset(new (std::nothrow) char[kCopyBufferSize]);
                if (!m_copyBuffer)
                    throw CEngineError("failed to allocate memory");
            }
            const std::size_t chunk = std::size_t(std::min<std::uint64_t>(size, kCopyBufferSize));
            const std::int64_t got = input.ReadAt(m_copyBuffer.get(), chunk, offset);
            if (got <= 0)
                throw CEngineError("failed to read data", m_context.InputFile(), got < 0 ? CSystemError::Last() : 0);
            WritePart(m_copyBuffer.get(), std::size_t(got));
            offset += std::uint64_t(got);
            size -= std::uint64_t(got);
        }
    }
}

std::uint64_t CSplitAction::SplitFileBySize(const CPartNamePattern& pattern, CFile& input, std::uint64_t partSize)
{
    CRunContext& context = m_context;
    const std::int64_t fileSize = input.Size();
    if (fileSize < 0)
        throw CEngineError("failed to read data", context.InputFile(), CSystemError::Last());
    const auto end = std::uint64_t(fileSize);
    // Lines are short: a small window before the part's end nearly always holds a LF.
    constexpr std::size_t kWindow = 64 * 1024;
    std::unique_ptr<char[]> window(new char[kWindow]);
    auto readWindow = [&](std::uint64_t from, std::size_t size) {
        if (input.ReadAt(window.get(), size, from) != std::int64_t(size))
            throw CEngineError("failed to read data", context.InputFile(), CSystemError::Last());
    };

    // Parts may be small and many: "Creating part" tells the progress, these two are posted
    // once per buffer's worth of the list.
    std::uint64_t nextNotice = 0;
    std::uint64_t d = 0;
    while (d < end && context.KeepRunning()) {
        context.Progress(d, end);
        if (d >= nextNotice) {
            context.Info("Reading emails...");
            context.Info("Writing emails...");
            nextNotice = d + context.Tuning().listBlockSize;
        }
        std::uint64_t cut = 0;
        if (end - d <= partSize) {
            cut = end;
        } else {
            // After the last LF among the part size's bytes from d.
            for (std::uint64_t hi = d + partSize; hi > d && cut == 0;) {
                const std::uint64_t lo = std::max<std::uint64_t>(d, hi > kWindow ? hi - kWindow : 0);
                readWindow(lo, std::size_t(hi - lo));
                if (const void* lf = memrchr(window.get(), '\n', std::size_t(hi - lo)))
                    cut = lo + std::uint64_t(static_cast<const char*>(lf) - window.get()) + 1;
                hi = lo;
            }
            // None: the line at d is longer than a part and becomes one of its own, whole.
            for (std::uint64_t from = d + partSize; cut == 0;) {
                const std::size_t n = std::size_t(std::min<std::uint64_t>(kWindow, end - from));
                if (n == 0) {
                    cut = end;
                    break;
                }
                readWindow(from, n);
                if (const void* lf = std::memchr(window.get(), '\n', n))
                    cut = from + std::uint64_t(static_cast<const char*>(lf) - window.get()) + 1;
                from += n;
            }
        }
        OpenNextPart(pattern);
        CopyToPart(input, d, cut - d);
        ClosePart();
        d = cut;
    }
    return m_parts;
}

std::uint64_t CSplitAction::SplitBySize(const CPartNamePattern& pattern)
{
    CRunContext& context = m_context;
    const std::uint64_t partSize = std::max<std::uint64_t>(context.Options().split->size, 1);
    const std::size_t bufferSize = context.Tuning().listBlockSize;
    CFile input;
    if (!input.OpenRead(context.InputFile()))
        throw CEngineError("failed to open file for reading", context.InputFile(), CSystemError::Last());
    // A part no larger than the buffer cannot take a line longer than the buffer either, so
    // the cuts need no pass over every byte; pipes and devices are read through the buffer,
    // and so is the list when the report counts it.
    IListObserver* report = context.ResultObserver();
    if (partSize <= bufferSize && input.IsRegularFile() && !report)
        return SplitFileBySize(pattern, input, partSize);

    std::unique_ptr<char[]> buffer(new (std::nothrow) char[bufferSize]);
    if (!buffer)
        throw CEngineError("failed to allocate memory");

    std::uint64_t room = partSize; // bytes the open (or next) part may still take
    // A line that fits in no part (longer than the part size or the buffer) is written as a part
    // of its own, whole; this is set while its bytes are being written.
    bool ownPart = false;
    std::size_t keep = 0; // unfinished last line moved to the buffer's start
    char* const data = buffer.get();
    for (;;) {
        context.Info("Reading emails...");
        const std::int64_t got = input.Read(data + keep, bufferSize - keep);
        if (got < 0)
            throw CEngineError("failed to read data", context.InputFile(), CSystemError::Last());
        if (report)
            report->Bytes(data + keep, std::size_t(got));
        const std::size_t filled = keep + std::size_t(got);
        const bool last = filled < bufferSize;
        keep = 0;
        if (!context.KeepRunning())
            break;
        context.Info("Writing emails...");

        std::size_t d = 0;
        while (d < filled) {
            if (ownPart) {
                const void* lf = std::memchr(data + d, '\n', filled - d);
                const std::size_t end = lf ? std::size_t(static_cast<const char*>(lf) - data) + 1 : filled;
                WritePart(data + d, end - d);
                d = end;
                if (lf || last) {
                    ClosePart();
                    ownPart = false;
                    room = partSize;
                }
                continue;
            }
            const std::size_t avail = filled - d;
            if (avail > room || (avail == room && !last)) {
                // The part ends inside this buffer: it takes the whole lines that fit.
                const std::size_t j = std::size_t(AfterLastLf(data + d, std::size_t(room)) - data);
                if (j > d) {
                    if (!m_part)
                        OpenNextPart(pattern);
                    WritePart(data + d, j - d);
                    ClosePart();
                    room = partSize;
                    d = j;
                } else if (m_part) {
                    // The next line does not fit behind what the part holds: it starts the next.
                    ClosePart();
                    room = partSize;
                } else {
                    OpenNextPart(pattern);
                    ownPart = true;
                }
            } else if (last) {
                if (!m_part)
                    OpenNextPart(pattern);
                WritePart(data + d, avail);
                ClosePart();
                room = partSize;
                d = filled;
            } else {
                const std::size_t j = std::size_t(AfterLastLf(data + d, avail) - data);
                if (j > d) {
                    if (!m_part)
                        OpenNextPart(pattern);
                    WritePart(data + d, j - d);
                    room -= j - d;
                } else if (d == 0) {
                    // The whole buffer is one unfinished line: longer than the buffer.
                    if (m_part) {
                        ClosePart();
                        room = partSize;
                    }
                    OpenNextPart(pattern);
                    ownPart = true;
                    continue;
                }
                keep = filled - j;
                std::memmove(data, data + j, keep);
                break;
            }
        }
        if (last)
            break;
    }
    // A cancel leaves the part being written unnamed: only complete parts are named.
    if (m_part && m_context.KeepRunning())
        ClosePart();
    return m_parts;
}
