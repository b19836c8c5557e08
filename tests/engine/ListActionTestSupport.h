#pragma once

// Helpers shared by the tests of the include, extract, split and merge actions.

#include "job/CResultsLog.h"
#include "TestSupport.h"

#include <string>

namespace test {

// True when no temporary file ("tvr...") is left in the directory.
inline bool NoTempFiles(const TempDir& dir)
{
    for (const auto& name : dir.Entries())
        if (name.rfind("tvr", 0) == 0)
            return false;
    return true;
}

// Asks the job to stop when the n-th Info or Info2 text that contains `trigger` is posted, as a
// cancel from the front end would at that moment.
class CancellingSink : public RecordingSink {
public:
    CancellingSink(std::string trigger, int n) : m_trigger(std::move(trigger)), m_left(n) {}
    void Post(CJobEvent event) override
    {
        bool hit = (event.kind == JobEventKind::Info || event.kind == JobEventKind::Info2) &&
                   event.text.find(m_trigger) != std::string::npos && --m_left == 0;
        RecordingSink::Post(std::move(event));
        if (hit && job)
            job->RequestStop();
    }
    CProcessingJob* job = nullptr;

private:
    std::string m_trigger;
    int m_left;
};

// A job like JobRunner's, but cancelled at a chosen status text.
struct CancellingRunner {
    CancellingRunner(const TempDir& dir, std::string trigger, int n) : sink(std::move(trigger), n), job(&sink)
    {
        sink.job = &job;
        options.tuning.tempDirectory = dir.Path().string();
        options.seed = 1;
    }
    void Run()
    {
        job.Prepare(options);
        job.RunJob();
    }
    std::string Results() const { return CResultsLog::Compose(job.Report()); }
    CancellingSink sink;
    CProcessingJob job;
    CJobOptions options;
};

} // namespace test
