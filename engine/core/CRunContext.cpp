#include "core/CRunContext.h"

#include "core/CEngineError.h"
#include "core/IJobEvents.h"
#include "list/CTempFile.h"

#include "CManualResetEvent.h"
#include "CTickCounter.h"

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

std::string CRunContext::ReplaceTarget(CTempFile& file)
{
    std::string target = TargetFile();
    Info("Renaming temporary file into output file...");
    file.ReplaceTarget(target);
    m_inputFile = target;
    return target;
}
