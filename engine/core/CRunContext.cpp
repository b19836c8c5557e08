#include "core/CRunContext.h"

#include "core/CEngineError.h"
#include "core/CResultsText.h"
#include "core/IJobEvents.h"
#include "list/CRemovedLog.h"
#include "list/CTempFile.h"

#include "platform/CFileSystem.h"
#include "platform/CSystemError.h"
#include "platform/CManualResetEvent.h"
#include "platform/CTickCounter.h"

#include <cerrno>
#include <cinttypes>
#include <vector>

CRunContext::CRunContext(const CJobOptions& options, std::string tempDirectory, IJobEvents* events,
                         const CManualResetEvent& keepRunning, CRandomGenerator& random)
    : m_options(options)
    , m_tempDirectory(std::move(tempDirectory))
    , m_inputFile(options.inputFile)
    , m_events(events)
    , m_keepRunning(keepRunning)
    , m_random(random)
{
}

CRunContext::~CRunContext() = default;

bool CRunContext::KeepRunning() const
{
    return m_keepRunning.IsSet();
}

void CRunContext::Post(CJobEvent event)
{
    if (event.kind == JobEventKind::ActionStarted)
        m_progressPosted = false;
    if (m_events)
        m_events->Post(std::move(event));
}

void CRunContext::Info(std::string text)
{
    CJobEvent event(JobEventKind::Info);
    event.text = std::move(text);
    Post(std::move(event));
}

void CRunContext::Info2(std::string text)
{
    CJobEvent event{JobEventKind::Info2};
    event.text = std::move(text);
    Post(std::move(event));
}

void CRunContext::Progress(std::uint64_t done, std::uint64_t total)
{
    std::uint32_t now = CTickCounter::Now();
    if (m_progressPosted && done < total && now - m_lastProgress < 100)
        return;
    m_progressPosted = true;
    m_lastProgress = now;
    CJobEvent event(JobEventKind::Progress);
    event.done = done;
    event.total = total;
    Post(std::move(event));
}

void CRunContext::Begin(bool writesTarget)
{
    // A report alone has no target.
    if (!m_options.keepResultOpen && !TargetFile().empty())
        CheckWritable(TargetFile());
    StartRemoved();
    m_guard.Take(m_options, writesTarget && !m_options.keepResultOpen ? TargetFile() : std::string());
    m_newFileMode = m_guard.SourceMode() & CFile::NormalMode();
}

void CRunContext::StartRemoved()
{
    if (!m_options.removedFile)
        return;
    const std::string& removed = *m_options.removedFile;
    CheckWritable(removed);
    // The record is made where it will be named, so that placing it is one rename; a device
    // or a FIFO is written to at the end, from the run directory.
    CFileSystem::TargetKind kind;
    std::string full, resolved;
    std::string directory = RunDirectory();
    if (CFileSystem::InspectTarget(removed, kind) && kind != CFileSystem::TargetKind::CharacterDevice &&
        kind != CFileSystem::TargetKind::Fifo && CFileSystem::FullPath(removed, full)) {
        if (CFileSystem::ResolveTarget(removed, resolved))
            full = resolved;
        directory = CFileSystem::DirectoryOf(full);
    }
    m_removed = std::make_unique<CRemovedLog>(directory, removed);
}

IRemovedLines* CRunContext::RemovedLines()
{
    return m_removed.get();
}

void CRunContext::PlaceRemoved()
{
    if (!m_removed)
        return;
    m_removed->Place(NewFileMode());
    m_removed.reset();
}

void CRunContext::CheckWritable(const std::string& target)
{
    CFileSystem::TargetKind kind;
    if (!CFileSystem::InspectTarget(target, kind))
        throw CEngineError("failed to open file", target, CSystemError::Last());
    if (kind == CFileSystem::TargetKind::Directory)
        throw CEngineError("failed to open file", target, EISDIR);
    if (kind == CFileSystem::TargetKind::Other)
        throw CEngineError(CJobError{"failed to open file", target, "not a file, a character device or a FIFO"});
}

unsigned CRunContext::NewFileMode() const
{
    return m_newFileMode;
}

void CRunContext::KeepResult(CTempFile file)
{
    m_result = std::make_unique<CTempFile>(std::move(file));
    m_resultStep = m_step;
    m_inputFile = m_result->File().ReopenPath();
}

std::string CRunContext::PlaceResult()
{
    if (!m_result)
        return {};
    if (m_options.keepResultOpen) {
        m_handedOver = m_result->Detach();
        m_result.reset();
        return {};
    }
    const std::string& target = TargetFile();
    Info("Renaming temporary file into output file...");
    CFileSystem::TargetKind kind;
    if (!CFileSystem::InspectTarget(target, kind))
        throw CEngineError("failed to open file", target, CSystemError::Last());
    if (kind == CFileSystem::TargetKind::CharacterDevice || kind == CFileSystem::TargetKind::Fifo) {
        // Nothing to replace: the list is written to it, as to standard output.
        CFile out;
        if (!out.OpenWrite(target))
            throw CEngineError("failed to open file", target, CSystemError::Last());
        if (!m_result->File().SendTo(out))
            throw CEngineError("failed to write data", target, CSystemError::Last());
    } else {
        const bool input = m_guard.IsRead(target);
        // A new target is locked while it gets its name, like the one it would replace.
        m_result->File().TryLock(true);
        try {
            m_result->Place(target, input ? CStagedFile::Durability::Flush : CStagedFile::Durability::NoFlush,
                            NewFileMode());
        } catch (const CEngineError&) {
            if (m_result->IsPlaced())
                m_placedTarget = target;
            throw;
        }
    }
    m_placedTarget = target;
    m_result.reset();
    m_inputFile = target;
    return target;
}

void CRunContext::CheckFreeSpace(std::uint64_t runBytes, std::uint64_t outputBytes) const
{
    struct Need {
        std::string directory;
        std::uint64_t device;
        std::uint64_t freeBytes;
        std::uint64_t bytes;
    };
    std::vector<Need> needs;
    auto add = [&needs](const std::string& directory, std::uint64_t bytes) {
        std::uint64_t device = 0, freeBytes = 0;
        if (bytes == 0 || !CFileSystem::FreeSpace(directory, device, freeBytes))
            return std::uint64_t(-1);
        for (Need& need : needs) {
            if (need.device == device) {
                need.bytes += bytes;
                return device;
            }
        }
        needs.push_back({directory, device, freeBytes, bytes});
        return device;
    };
    add(RunDirectory(), runBytes);
    const std::uint64_t outputDevice = add(TempDirectory(), outputBytes);
    // A temporary directory on another filesystem than the target's: the replace copies the
    // output there while the temporary file still stands.
    std::string real;
    std::uint64_t targetDevice = 0, targetFree = 0;
    if (outputDevice != std::uint64_t(-1) && CFileSystem::ResolveTarget(TargetFile(), real) &&
        CFileSystem::FreeSpace(CFileSystem::DirectoryOf(real), targetDevice, targetFree) && targetDevice != outputDevice)
        add(CFileSystem::DirectoryOf(real), outputBytes);

    constexpr std::uint64_t kMegabyte = std::uint64_t(1) << 20;
    for (const Need& need : needs) {
        if (need.bytes <= need.freeBytes)
            continue;
        // Rounded so that the need never looks smaller than what is free.
        throw CEngineError(CResultsText::Format("not enough free disk space for temporary files (need %" PRIu64
                                                " MB, %" PRIu64 " MB free)",
                                                (need.bytes + kMegabyte - 1) / kMegabyte, need.freeBytes / kMegabyte),
                           need.directory);
    }
}
