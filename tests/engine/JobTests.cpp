#include "CFaultInjector.h"
#include "core/CResultsText.h"
#include "core/CTempDirectoryRule.h"
#include "TestSupport.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <set>

namespace {

TEST(ProcessingJob, PostsStatusInOrderAndEndsActionsWithEmptyInfos)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "a@x\nb@y\n");
    test::WriteFile(dir.File("filter"), "x\n");
    test::JobRunner runner(dir);
    test::ChooseFilter(runner.job, dir);
    ASSERT_EQ(runner.Run(), "");

    std::vector<std::string> trace;
    for (const auto& m : runner.sink.messages)
        trace.push_back(std::to_string(int(m.kind)) + ":" + (m.kind == JobMessage::ActionStart || m.kind == JobMessage::ActionEnd ? std::to_string(m.index) : m.text));
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "1029:0", "1025:Check filter file...", "1025:Reading emails...",
                         "1025:2 email(s) read, filtering...", "1026:0 email(s) processed...", "1025:Reading emails...",
                         "1025:Renaming temporary file into output file...", "1030:0", "1025:", "1026:", "1027:"}));
    EXPECT_EQ(runner.sink.labels, std::vector<std::string>{"Filtering list"});
}

TEST(ProcessingJob, CancelLeavesTheTargetAndRemovesTheTemporaryFile)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "a@x\nb@y\nc@z\n");
    test::WriteFile(dir.File("filter"), "x\n");
    test::WriteFile(dir.File("out"), "before\n");

    // Stands in for the front end's StopWorker: clears the flag when the first block is read.
    struct CancellingSink : test::RecordingSink {
        CProcessingJob* job = nullptr;
        void Post(CStatusMessage m) override
        {
            if (m.text.find("read, filtering") != std::string::npos)
                job->keepRunning.Reset();
            RecordingSink::Post(std::move(m));
        }
    } sink;
    CProcessingJob job(&sink);
    sink.job = &job;
    job.tempDir = dir.Path().string();
    job.listBlockSize = 4;
    test::ChooseFilter(job, dir);
    job.RunJob();
    EXPECT_TRUE(sink.Has(JobMessage::Done));
    EXPECT_TRUE(sink.Has(JobMessage::ActionEnd));
    EXPECT_EQ(test::ReadFile(dir.File("out")), "before\n");
    EXPECT_EQ(job.resultsLog, "Filter list:\r\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"filter", "list", "out"}));
}

TEST(ProcessingJob, InjectedFaultsEndTheRunWithTheirTextAndLoseNothing)
{
    struct Case {
        CFaultInjector::Kind kind;
        long nth;
        const char* error;
    };
    // Opens: filter, temporary output, list. Reads: filter block, list block.
    const std::vector<Case> cases = {
        {CFaultInjector::Open, 1, "failed to open file"},
        {CFaultInjector::Open, 2, "failed to get temp file name"},
        {CFaultInjector::Open, 3, "failed to open file"},
        {CFaultInjector::Read, 2, "failed to read file"},
        {CFaultInjector::Write, 1, "failed to write data"},
        {CFaultInjector::ShortWrite, 1, "failed to write data"},
        {CFaultInjector::Rename, 1, "Failed to rename file"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::WriteFile(dir.File("list"), "a@x\nb@y\n");
        test::WriteFile(dir.File("filter"), "x\n");
        test::WriteFile(dir.File("list.orig"), "a@x\nb@y\n");
        test::JobRunner runner(dir);
        test::ChooseFilter(runner.job, dir);
        runner.job.replaceInput = true;
        CFaultInjector::Arm(c.kind, c.nth);
        std::string error = runner.Run();
        CFaultInjector::DisarmAll();
        EXPECT_EQ(error, c.error) << c.kind << "/" << c.nth;
        EXPECT_EQ(test::ReadFile(dir.File("list")), "a@x\nb@y\n") << c.error;
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"filter", "list", "list.orig"})) << c.error;
        EXPECT_FALSE(runner.sink.Has(JobMessage::Done));

        // The next run works.
        test::JobRunner again(dir);
        test::ChooseFilter(again.job, dir);
        again.job.replaceInput = true;
        EXPECT_EQ(again.Run(), "");
        EXPECT_EQ(test::ReadFile(dir.File("list")), "b@y\n");
    }
}

TEST(ProcessingJob, StartJobRunsTheWorkerAndReportsOnItsThread)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "a@x\nb@y\n");
    test::WriteFile(dir.File("filter"), "y\n");
    struct WaitingSink : test::RecordingSink {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        void Post(CStatusMessage m) override
        {
            bool last = m.kind == JobMessage::Done || m.kind == JobMessage::Error;
            RecordingSink::Post(std::move(m));
            if (last) {
                std::lock_guard<std::mutex> lock(mutex);
                finished = true;
                done.notify_all();
            }
        }
    } sink;
    CProcessingJob job(&sink);
    job.resultsLog = "left from an earlier run";
    ASSERT_TRUE(job.StartJob([&](CProcessingJob& j) { test::ChooseFilter(j, dir); }));
    {
        std::unique_lock<std::mutex> lock(sink.mutex);
        ASSERT_TRUE(sink.done.wait_for(lock, std::chrono::seconds(30), [&] { return sink.finished; }));
    }
    job.JoinWorker();
    EXPECT_TRUE(sink.Has(JobMessage::Done));
    EXPECT_EQ(job.resultsLog, "Filter list:\r\n1 email(s) denied from the list of 2 emails while filtering\r\n\r\n");
    EXPECT_EQ(test::ReadFile(dir.File("out")), "a@x\n");
    EXPECT_FALSE(job.tempDir.empty());
    job.StopWorker(); // nothing to stop: returns at once
    EXPECT_TRUE(job.KeepRunning());
}

TEST(ProcessingJob, StartJobRefusesAPathThatCannotBeExpanded)
{
    CProcessingJob job;
    EXPECT_FALSE(job.StartJob([](CProcessingJob& j) {
        j.singleList = true;
        j.replaceInput = false;
        j.outputFile = "";
    }));
    EXPECT_FALSE(job.StartJob([](CProcessingJob& j) {
        j.singleList = true;
        j.replaceInput = true;
        j.inputFile = "/" + std::string(5000, 'a');
    }));
    EXPECT_FALSE(job.thread.IsStarted());
}

TEST(TempDirectoryRule, PrefersTempAtTheMountRootThenTheRootThenTheTargetsDirectory)
{
    struct Case {
        std::string root;
        std::set<std::string> writable;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/mnt/data", {"/mnt/data/TEMP", "/mnt/data"}, "/mnt/data/TEMP"},
        {"/mnt/data", {"/mnt/data"}, "/mnt/data"},
        {"/mnt/data", {}, "/mnt/data/lists"},
        {"/", {"/TEMP"}, "/TEMP"},
        {"/", {"/"}, "/"},
    };
    for (const auto& c : cases) {
        auto writable = [&](const std::string& p) { return c.writable.count(p) > 0; };
        EXPECT_EQ(CTempDirectoryRule::Choose(c.root, "/mnt/data/lists", writable), c.expected);
    }
}

TEST(ResultsText, DurationPhrase)
{
    const std::vector<std::pair<std::uint32_t, std::string>> cases = {
        {0, ""},
        {500, "0.5 seconds"},
        {1000, "1 second(s)"},
        {1500, "1.5 seconds"},
        {1050, "1.05 seconds"},
        {1005, "1.005 seconds"},
        {59999, "59.999 seconds"},
        {60000, "1 minute"},
        {61000, "1 minute 1 second(s)"},
        {120000, "2 minutes"},
        {3600000, "1 hour"},
        {3601000, "1 hour 1 second(s)"},
        {3725500, "1 hour 2 minutes 5.5 seconds"},
        {7203000, "2 hours 3 second(s)"},
        {7200050, "2 hours 0.05 seconds"},
    };
    for (const auto& [ms, phrase] : cases)
        EXPECT_EQ(CResultsText::DurationPhrase(ms), phrase) << ms;
}

} // namespace
