#pragma once

#include "core/CJobEvent.h"
#include "core/CJobOptions.h"
#include "core/CJobReport.h"
#include "core/CRandomGenerator.h"

#include "platform/CManualResetEvent.h"
#include "platform/CWorkerThread.h"

#include <cstdint>
#include <string>

class IJobEvents;

// One worker that carries out a run of chosen actions, and its outcome. A front end hands the
// options to StartJob on its own thread; the worker then reads them, posts events through the
// front end's IJobEvents, and fills the report, which the front end reads after Done or Error
// once JoinWorker has returned. The job owns its thread and its stop flag; it may run again.
class CProcessingJob {
public:
    explicit CProcessingJob(IJobEvents* events = nullptr);
    ~CProcessingJob();
    CProcessingJob(const CProcessingJob&) = delete;
    CProcessingJob& operator=(const CProcessingJob&) = delete;

    // Takes the options, seeds the random source (from options.seed, else the clock) and
    // chooses the temporary directory. False when that directory cannot be found (the target's
    // full path cannot be made): then nothing runs.
    bool Prepare(CJobOptions options);
    // Prepare, then the worker starts (after a previous one has returned). When the thread
    // cannot start the run reports that as its error.
    bool StartJob(CJobOptions options);
    // Asks a running worker to stop at its next poll and waits for it to end.
    void StopWorker();
    // Asks the worker to stop without waiting (safe from any thread, the worker's included).
    void RequestStop() { m_keepRunning.Reset(); }
    // Waits for a worker that has posted Done or Error to return.
    void JoinWorker();
    bool HasWorker() const { return m_thread.IsStarted(); }
    bool KeepRunning() const { return m_keepRunning.IsSet(); }

    // The worker's body; also callable directly after Prepare (tests run jobs on their own
    // thread this way).
    void RunJob();

    const CJobOptions& Options() const { return m_options; }
    const CJobReport& Report() const { return m_report; }
    // The final list of a run with keepResultOpen, for the front end to keep (once).
    CFile TakeResult() { return std::move(m_report.result); }
    const std::string& TempDirectory() const { return m_tempDirectory; }
    // Tick count when the worker started (for a front end's elapsed-time display).
    std::uint32_t StartTick() const { return m_startTick; }

private:
    void Post(CJobEvent event);

    IJobEvents* m_events;
    CWorkerThread m_thread;
    CManualResetEvent m_keepRunning{true};
    CJobOptions m_options;
    std::string m_tempDirectory;
    CRandomGenerator m_random;
    CJobReport m_report;
    std::uint32_t m_startTick = 0;
};
