#include "job/CProcessingJob.h"

#include "core/CEngineError.h"
#include "core/CRunContext.h"
#include "core/CTempDirectoryRule.h"
#include "core/IJobEvents.h"
#include "job/CActionTable.h"
#include "job/CJobPlan.h"
#include "report/CCountingThread.h"

#include "platform/CFileSystem.h"
#include "platform/CTickCounter.h"
#include "platform/CWallClock.h"

#include <memory>
#include <new>

CProcessingJob::CProcessingJob(IJobEvents* events) : m_events(events) {}

CProcessingJob::~CProcessingJob()
{
    StopWorker();
}

bool CProcessingJob::Prepare(CJobOptions options)
{
    m_options = std::move(options);
    m_random.Seed(m_options.seed ? *m_options.seed
                                 : CWallClock::Nanoseconds());
    m_report = {};
    if (!m_options.tuning.tempDirectory.empty()) {
        m_tempDirectory = m_options.tuning.tempDirectory;
        return true;
    }
    if (m_options.keepResultOpen) {
        // No target to be beside: the front end says where (tavro-cli: -T, else $TMPDIR).
        m_tempDirectory = m_options.runDirectory;
        return !m_tempDirectory.empty();
    }
    if (CJobPlan::WritesNothing(m_options)) {
        m_tempDirectory = m_options.runDirectory;
        return true;
    }
    // The temporary files replace the file the run finally writes: they go to its filesystem.
    // Through a symbolic link that is the filesystem of the file the link leads to.
    const std::string& reference = !m_options.merge && m_options.replaceInput ? m_options.inputFile
                                                                                : m_options.outputFile;
    std::string full;
    if (!CFileSystem::FullPath(reference, full))
        return false;
    std::string resolved;
    if (CFileSystem::ResolveTarget(reference, resolved))
        full = resolved;
    m_tempDirectory = CTempDirectoryRule::Choose(CFileSystem::MountRoot(full), CFileSystem::DirectoryOf(full),
                                                 &CFileSystem::IsWritableDirectory, &CFileSystem::IsTrustedDirectory);
    return true;
}

bool CProcessingJob::StartJob(CJobOptions options)
{
    // A previous worker has posted its last event; make sure it has returned. A stop asked of
    // it (RequestStop) must not stop the new run.
    m_thread.Join();
    m_keepRunning.Set();
    if (!Prepare(std::move(options)))
        return false;
    m_startTick = CTickCounter::Now();
    if (!m_thread.Start([this] { RunJob(); })) {
        // Without a worker nothing would ever end the run: report it as the run's error.
        m_report.error = CJobError{"failed to start the worker thread", {}, {}};
        CJobEvent event(JobEventKind::Error);
        event.error = *m_report.error;
        Post(std::move(event));
    }
    return true;
}

void CProcessingJob::StopWorker()
{
    if (!m_thread.IsStarted())
        return;
    m_keepRunning.Reset();
    m_thread.Join();
    m_keepRunning.Set();
}

void CProcessingJob::JoinWorker()
{
    m_thread.Join();
}

void CProcessingJob::Post(CJobEvent event)
{
    if (m_events)
        m_events->Post(std::move(event));
}

void CProcessingJob::RunJob()
{
    const std::uint32_t t0 = CTickCounter::Now();
    m_report = {};
    CRunContext context(m_options, m_tempDirectory, m_events, m_keepRunning, m_random);
    const std::vector<CJobPlan::Step> steps = CJobPlan::Steps(m_options);
    // Fed by the last step with the list it makes; it goes with the run.
    std::unique_ptr<CCountingThread> counter;
    if (m_options.report) {
        // A sort or a shuffle keeps both cores busy itself: the count then takes what it leaves.
        const ActionKind last = steps.empty() ? ActionKind::Report : steps.back().action;
        const bool sorts = last == ActionKind::SortByEmail || last == ActionKind::SortByDomain ||
                           last == ActionKind::Randomize;
        counter = std::make_unique<CCountingThread>(m_options.tuning.reportDomains, sorts);
        context.ObserveResult(counter.get());
    }
    std::optional<CJobError> error;
    bool cancelled = false;
    try {
        context.Begin(!(steps.size() == 1 && steps[0].action == ActionKind::Split));
        for (std::size_t i = 0; i < steps.size(); ++i) {
            CJobEvent started(JobEventKind::ActionStarted);
            started.step = int(i);
            context.Post(std::move(started));
            m_report.actions.push_back(CActionResult(steps[i].action));
            context.BeginStep(i, i + 1 == steps.size());
            CActionTable::Of(steps[i].action).run(context, m_report.actions.back());
            CJobEvent ended(JobEventKind::ActionEnded);
            ended.step = int(i);
            context.Post(std::move(ended));
            context.Info({});
            context.Info2({});
        }
        // A cancel that comes later finds the run complete: the target takes its result.
        cancelled = !m_keepRunning.IsSet();
        if (!cancelled)
            context.CheckListsUnchanged();
        // The report may still be reading what the last step wrote: it ends before the target
        // is replaced, and a failed read fails the run.
        if (counter && !cancelled)
            m_report.list = counter->Report();
        if (!cancelled && context.HasResult()) {
            const std::size_t step = context.ResultStep();
            m_report.target = context.PlaceResult();
            m_report.actions[step].target = m_report.target;
            context.Info({});
        }
        if (!cancelled)
            context.PlaceRemoved();
    } catch (const CEngineError& e) {
        error = e.Error();
    } catch (const std::bad_alloc&) {
        error = CJobError{"failed to allocate memory", {}, {}};
    } catch (const std::exception& e) {
        // A thread that cannot start, or anything else the libraries raise: still a report.
        error = CJobError{"unexpected error", {}, e.what()};
    } catch (...) {
        error = CJobError{"unexpected error", {}, {}};
    }
    if (error) {
        m_report.error = error;
        m_report.target = context.PlacedTarget();
        CJobEvent event(JobEventKind::Error);
        event.error = std::move(*error);
        Post(std::move(event));
        return;
    }
    m_report.cancelled = cancelled;
    if (m_options.keepResultOpen && !cancelled)
        m_report.result = context.TakeResult();
    m_report.elapsedMs = CTickCounter::Now() - t0;
    Post(CJobEvent(JobEventKind::Done));
}
