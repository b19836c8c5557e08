#include "CCliRun.h"

#include "CJsonReport.h"
#include "CMessageQueue.h"
#include "CProgressLine.h"
#include "engine/job/CJobPlan.h"
#include "engine/job/CProcessingJob.h"
#include "engine/core/CEngineError.h"
#include "engine/core/CResultsText.h"
#include "engine/job/CResultsLog.h"
#include "engine/list/CListSource.h"

#include "platform/CFileSystem.h"
#include "platform/CTickCounter.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnSignal(int)
{
    g_interrupted = 1;
}

void InstallSignals()
{
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// What a run that did not complete left: nothing, or the split parts it wrote, or (a flush that
// failed after the rename) its target.
std::string ChangedFiles(const CJobReport& report)
{
    if (!report.target.empty())
        return "the list was written to " + report.target;
    for (const CActionResult& r : report.actions) {
        if (r.action == ActionKind::Split && r.parts > 0)
            return "no file was changed except the " + std::to_string(r.parts) + " split part(s) written: " +
                   (r.parts == 1 ? r.firstPart : r.firstPart + " to " + r.lastPart);
    }
    return "no file was changed";
}

// Where temporary files go without a target to be beside: -T, else $TMPDIR, else /tmp.
std::string SpoolDirectory(const std::string& chosen)
{
    if (!chosen.empty())
        return chosen;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

} // namespace

void CCliRun::PrepareStreams()
{
    CJobOptions& options = m_cl.options;
    // The engine reads standard input through its descriptor (and keeps it in a file first
    // when an action reads it twice).
    for (std::string& name : options.mergeFiles)
        if (name == "-")
            name = CListSource::kStandardInput;
    if (!options.merge && options.inputFile == "-")
        options.inputFile = CListSource::kStandardInput;
    if (options.outputFile == "-") {
        m_toStandardOutput = true;
        options.keepResultOpen = true;
        options.outputFile.clear();
        options.runDirectory = SpoolDirectory(options.runDirectory);
    }
}

int CCliRun::Execute()
{
    CJobOptions& options = m_cl.options;
    if (!options.runDirectory.empty() && !CFileSystem::IsWritableDirectory(options.runDirectory)) {
        std::fprintf(stderr, "tavro-cli: -T %s: not a writable directory\n", options.runDirectory.c_str());
        return 2;
    }
    PrepareStreams();
    InstallSignals();
    CMessageQueue queue;
    CProcessingJob job(&queue);
    const std::uint32_t started = CTickCounter::Now();
    if (!job.StartJob(options)) {
        std::fprintf(stderr, "tavro-cli: Failed to prepare temporary path.\nCannot continue.\n");
        return 1;
    }
    Watch(job, queue);
    return Report(job, double(CTickCounter::Now() - started) / 1000.0);
}

void CCliRun::Watch(CProcessingJob& job, CMessageQueue& queue)
{
    const std::vector<CJobPlan::Step> steps = CJobPlan::Steps(m_cl.options);
    const bool showProgress = !m_cl.quiet && isatty(STDERR_FILENO);
    CProgressLine progress(stderr);
    bool stopped = false;
    for (bool over = false; !over;) {
        if (g_interrupted && !stopped) {
            // The worker ends at its next poll; its events wait in the queue.
            job.RequestStop();
            stopped = true;
        }
        auto event = queue.Take(std::chrono::milliseconds(200));
        const std::uint32_t now = CTickCounter::Now();
        if (event) {
            switch (event->kind) {
            case JobEventKind::Done:
            case JobEventKind::Error:
                over = true;
                break;
            case JobEventKind::Info:
                progress.SetInfo(event->text);
                break;
            case JobEventKind::Progress:
                progress.SetProgress(event->done, event->total);
                break;
            case JobEventKind::ActionStarted:
                if (event->step >= 0 && std::size_t(event->step) < steps.size())
                    progress.SetAction(steps[std::size_t(event->step)].label, now);
                break;
            case JobEventKind::Info2:
            case JobEventKind::ActionEnded:
                break;
            }
        }
        if (showProgress && !over)
            progress.Draw(now, now - job.StartTick());
    }
    job.JoinWorker();
    if (showProgress)
        progress.Clear();
}

int CCliRun::Report(CProcessingJob& job, double seconds)
{
    const CJobReport& report = job.Report();
    if (report.error) {
        if (m_cl.json)
            Emit(CJsonReport::Make(report, CJsonReport::Status::Error, seconds) + "\n");
        else if (!m_cl.quiet)
            Emit(CResultsLog::Compose(report, CResultsLog::Headings::CompletedOnly));
        const std::string detail = report.error->Detail();
        std::fprintf(stderr, "tavro-cli: %s%s%s\ntavro-cli: %s\n", report.error->text.c_str(),
                     detail.empty() ? "" : ": ", detail.c_str(), ChangedFiles(report).c_str());
        return 1;
    }
    if (report.cancelled)
        return Interrupted(report, seconds);
    if (m_toStandardOutput) {
        // The list first; a failure here leaves part of it written. A reader that closed the
        // pipe ends the process quietly by SIGPIPE, as for any filter.
        CFile out = CFile::StandardOutput();
        if (!out.IsOpen() || !job.TakeResult().SendTo(out, [] { return g_interrupted == 0; })) {
            if (errno == EINTR && g_interrupted)
                return Interrupted(report, seconds);
            std::fprintf(stderr, "tavro-cli: write error: %s\n", std::strerror(errno));
            return 1;
        }
    }
    if (m_cl.json)
        Emit(CJsonReport::Make(report, CJsonReport::Status::Done, report.elapsedMs / 1000.0) + "\n");
    else if (!m_cl.quiet)
        Emit(CResultsLog::Compose(report) + "Processing has taken " + CResultsText::DurationPhrase(report.elapsedMs) +
             "\n");
    return FinishOutput(report);
}

int CCliRun::Interrupted(const CJobReport& report, double seconds)
{
    if (m_cl.json)
        Emit(CJsonReport::Make(report, CJsonReport::Status::Interrupted, seconds) + "\n");
    std::fprintf(stderr, "tavro-cli: interrupted; %s\n", ChangedFiles(report).c_str());
    FinishOutput(report);
    return 130;
}

void CCliRun::Emit(const std::string& text)
{
    // The list goes to standard output: the results go to standard error.
    std::FILE* results = m_toStandardOutput ? stderr : stdout;
    if (std::fputs(text.c_str(), results) < 0 && m_writeError == 0)
        m_writeError = errno;
}

int CCliRun::FinishOutput(const CJobReport& report)
{
    std::FILE* results = m_toStandardOutput ? stderr : stdout;
    if (std::fflush(results) != 0 && m_writeError == 0)
        m_writeError = errno;
    if (m_writeError == 0 && !std::ferror(results))
        return 0;
    // A script must not take a run whose results it could not read for one that did nothing.
    std::fprintf(stderr, "tavro-cli: write error: %s\n", std::strerror(m_writeError ? m_writeError : EIO));
    if (!report.target.empty())
        std::fprintf(stderr, "tavro-cli: the list was written to %s\n", report.target.c_str());
    return 1;
}
