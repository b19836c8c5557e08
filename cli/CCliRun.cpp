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

#include <csignal>
#include <cstdlib>
#include <cstdio>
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
    // The list goes to standard output: the results go to standard error.
    std::FILE* results = m_toStandardOutput ? stderr : stdout;
    const CJobReport& report = job.Report();
    if (report.error) {
        if (m_cl.json)
            std::fprintf(results, "%s\n", CJsonReport::Make(report, CJsonReport::Status::Error, seconds).c_str());
        else if (!m_cl.quiet)
            std::fputs(CResultsLog::Compose(report, CResultsLog::Headings::CompletedOnly).c_str(), results);
        std::fflush(results);
        const std::string detail = report.error->Detail();
        std::fprintf(stderr, "tavro-cli: %s%s%s\ntavro-cli: %s\n", report.error->text.c_str(),
                     detail.empty() ? "" : ": ", detail.c_str(), ChangedFiles(report).c_str());
        return 1;
    }
    if (report.cancelled) {
        if (m_cl.json)
            std::fprintf(results, "%s\n", CJsonReport::Make(report, CJsonReport::Status::Interrupted, seconds).c_str());
        std::fprintf(stderr, "tavro-cli: interrupted; %s\n", ChangedFiles(report).c_str());
        return 130;
    }
    if (m_toStandardOutput) {
        // The list first; a failure here (a closed pipe) leaves part of it written.
        CFile out = CFile::StandardOutput();
        if (!out.IsOpen() || !job.TakeResult().SendTo(out)) {
            std::fprintf(stderr, "tavro-cli: failed to write data: standard output\n");
            return 1;
        }
    }
    if (m_cl.json) {
        std::fprintf(results, "%s\n",
                     CJsonReport::Make(report, CJsonReport::Status::Done, report.elapsedMs / 1000.0).c_str());
        return 0;
    }
    if (m_cl.quiet)
        return 0;
    std::fputs(CResultsLog::Compose(report).c_str(), results);
    std::fprintf(results, "Processing has taken %s\n", CResultsText::DurationPhrase(report.elapsedMs).c_str());
    return 0;
}
