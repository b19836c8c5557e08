#pragma once

// Helpers shared by the tests of the include, extract, split and merge actions.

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

// Clears the job's keep-running flag when the n-th Info or Info2 text equal to `trigger` is
// posted, as a cancel from the front end would at that moment.
class CancellingSink : public RecordingSink {
public:
    CancellingSink(std::string trigger, int n) : m_trigger(std::move(trigger)), m_left(n) {}
    void Post(CStatusMessage message) override
    {
        bool hit = (message.kind == JobMessage::Info || message.kind == JobMessage::Info2) &&
                   message.text == m_trigger && --m_left == 0;
        RecordingSink::Post(std::move(message));
        if (hit && job)
            job->keepRunning.Reset();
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
        job.tempDir = dir.Path().string();
        job.random.Seed(1);
    }
    void Run() { job.RunJob(); }
    CancellingSink sink;
    CProcessingJob job;
};

} // namespace test
