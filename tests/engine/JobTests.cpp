#include "platform/CFaultInjector.h"
#include "core/COptionRules.h"
#include "core/CResultsText.h"
#include "job/CResultsLog.h"
#include "core/CTempDirectoryRule.h"
#include "TestSupport.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace {

TEST(ProcessingJob, PostsEventsInOrderAndEndsActionsWithEmptyInfos)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "a@x\nb@y\n");
    test::WriteFile(dir.File("filter"), "x\n");
    test::JobRunner runner(dir);
    test::ChooseFilter(runner.options, dir);
    ASSERT_EQ(runner.Run(), "");

    std::vector<std::string> trace;
    for (const auto& e : runner.sink.events) {
        switch (e.kind) {
        case JobEventKind::ActionStarted: trace.push_back("start:" + std::to_string(e.step)); break;
        case JobEventKind::ActionEnded: trace.push_back("end:" + std::to_string(e.step)); break;
        case JobEventKind::Info: trace.push_back("info:" + e.text); break;
        case JobEventKind::Info2: trace.push_back("info2:" + e.text); break;
        case JobEventKind::Progress: trace.push_back("progress:" + std::to_string(e.done) + "/" + std::to_string(e.total)); break;
        case JobEventKind::Done: trace.push_back("done"); break;
        case JobEventKind::Error: trace.push_back("error"); break;
        }
    }
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "start:0", "info:Check filter file...", "progress:2/10", "info:Reading emails...", "progress:10/10",
                         "info:2 email(s) read, filtering...", "info2:0 email(s) processed...", "info:Reading emails...",
                         "info:Renaming temporary file into output file...", "end:0", "info:", "info2:", "done"}));
    EXPECT_EQ(runner.Results(), "Filter list:\n1 email(s) denied from the list of 2 emails while filtering\n\n");
    ASSERT_EQ(runner.job.Report().actions.size(), 1u);
    EXPECT_EQ(runner.job.Report().actions[0].target, dir.File("out"));
}

TEST(ProcessingJob, CancelLeavesTheTargetAndRemovesTheTemporaryFile)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "a@x\nb@y\nc@z\n");
    test::WriteFile(dir.File("filter"), "x\n");
    test::WriteFile(dir.File("out"), "before\n");

    // Stands in for the front end's StopWorker: asks for a stop when the first block is read.
    struct CancellingSink : test::RecordingSink {
        CProcessingJob* job = nullptr;
        void Post(CJobEvent e) override
        {
            if (e.text.find("read, filtering") != std::string::npos)
                job->RequestStop();
            RecordingSink::Post(std::move(e));
        }
    } sink;
    CProcessingJob job(&sink);
    sink.job = &job;
    CJobOptions options;
    options.tuning.tempDirectory = dir.Path().string();
    options.tuning.listBlockSize = 4;
    test::ChooseFilter(options, dir);
    ASSERT_TRUE(job.Prepare(options));
    job.RunJob();
    EXPECT_TRUE(sink.Has(JobEventKind::Done));
    EXPECT_TRUE(sink.Has(JobEventKind::ActionEnded));
    EXPECT_TRUE(job.Report().cancelled);
    EXPECT_EQ(test::ReadFile(dir.File("out")), "before\n");
    EXPECT_EQ(CResultsLog::Compose(job.Report()), "Filter list:\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"filter", "list", "out"}));
}

TEST(ProcessingJob, InjectedFaultsEndTheRunWithTheirTextAndLoseNothing)
{
    struct Case {
        CFaultInjector::Kind kind;
        long nth;
        const char* error;
        const char* file; // the file the error names, in dir
    };
    // Opens: filter (measured), filter (read into the matcher), temporary output, list. Reads: the
    // filter's block, its end, its block again, the list's block.
    const std::vector<Case> cases = {
        {CFaultInjector::Open, 1, "failed to open file", "filter"},
        {CFaultInjector::Open, 2, "failed to open file", "filter"},
        {CFaultInjector::Open, 3, "failed to get temp file name", ""},
        {CFaultInjector::Open, 4, "failed to open file", "list"},
        {CFaultInjector::Read, 2, "failed to read file", "filter"},
        {CFaultInjector::Read, 3, "failed to read file", "filter"},
        {CFaultInjector::Read, 4, "failed to read file", "list"},
        {CFaultInjector::Write, 1, "failed to write data", "list"},
        {CFaultInjector::ShortWrite, 1, "failed to write data", "list"},
        {CFaultInjector::Rename, 1, "Failed to rename file", "list"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::WriteFile(dir.File("list"), "a@x\nb@y\n");
        test::WriteFile(dir.File("filter"), "x\n");
        test::WriteFile(dir.File("list.orig"), "a@x\nb@y\n");
        test::JobRunner runner(dir);
        test::ChooseFilter(runner.options, dir);
        runner.options.replaceInput = true;
        CFaultInjector::Arm(c.kind, c.nth);
        std::string error = runner.Run();
        CFaultInjector::DisarmAll();
        EXPECT_EQ(error, c.error) << c.kind << "/" << c.nth;
        // The error names the file (the directory for a temporary file) and the system's reason.
        ASSERT_NE(runner.sink.Error(), nullptr);
        EXPECT_EQ(runner.sink.Error()->file, *c.file ? dir.File(c.file) : dir.Path().string()) << c.error;
        EXPECT_FALSE(runner.sink.Error()->reason.empty()) << c.error;
        EXPECT_EQ(test::ReadFile(dir.File("list")), "a@x\nb@y\n") << c.error;
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"filter", "list", "list.orig"})) << c.error;
        EXPECT_FALSE(runner.sink.Has(JobEventKind::Done));
        EXPECT_TRUE(runner.job.Report().error.has_value());

        // The next run works.
        test::JobRunner again(dir);
        test::ChooseFilter(again.options, dir);
        again.options.replaceInput = true;
        EXPECT_EQ(again.Run(), "");
        EXPECT_EQ(test::ReadFile(dir.File("list")), "b@y\n");
    }
}

TEST(ProcessingJob, ErrorNamesAMissingListAndTheSystemsReason)
{
    test::TempDir dir;
    test::WriteFile(dir.File("filter"), "x\n");
    test::JobRunner runner(dir);
    test::ChooseFilter(runner.options, dir);
    runner.options.inputFile = dir.File("missing.txt");
    EXPECT_EQ(runner.Run(), "failed to open file");
    const CJobError* error = runner.sink.Error();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Detail(), dir.File("missing.txt") + ": No such file or directory");
    // The heading of the action that failed stays in the results text.
    EXPECT_EQ(runner.Results(), "Filter list:\n");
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
        void Post(CJobEvent e) override
        {
            bool last = e.kind == JobEventKind::Done || e.kind == JobEventKind::Error;
            RecordingSink::Post(std::move(e));
            if (last) {
                std::lock_guard<std::mutex> lock(mutex);
                finished = true;
                done.notify_all();
            }
        }
    } sink;
    CProcessingJob job(&sink);
    CJobOptions options;
    test::ChooseFilter(options, dir);
    ASSERT_TRUE(job.StartJob(options));
    {
        std::unique_lock<std::mutex> lock(sink.mutex);
        ASSERT_TRUE(sink.done.wait_for(lock, std::chrono::seconds(30), [&] { return sink.finished; }));
    }
    job.JoinWorker();
    EXPECT_TRUE(sink.Has(JobEventKind::Done));
    EXPECT_EQ(CResultsLog::Compose(job.Report()), "Filter list:\n1 email(s) denied from the list of 2 emails while filtering\n\n");
    EXPECT_EQ(test::ReadFile(dir.File("out")), "a@x\n");
    EXPECT_FALSE(job.TempDirectory().empty());
    job.StopWorker(); // nothing to stop: returns at once
    EXPECT_TRUE(job.KeepRunning());
}

TEST(ProcessingJob, StartJobRefusesAPathThatCannotBeExpanded)
{
    CProcessingJob job;
    CJobOptions empty;
    empty.outputFile = "";
    EXPECT_FALSE(job.StartJob(empty));
    CJobOptions tooLong;
    tooLong.replaceInput = true;
    tooLong.inputFile = "/" + std::string(5000, 'a');
    EXPECT_FALSE(job.StartJob(tooLong));
    EXPECT_FALSE(job.HasWorker());
}

TEST(JobPlan, StepsComeInTheFixedOrderWithTheirLabels)
{
    struct Case {
        CJobOptions options;
        std::vector<std::string> labels;
    };
    auto with = [](auto fill) {
        CJobOptions o;
        fill(o);
        return o;
    };
    const CJobOptions all = with([](CJobOptions& o) {
        o.filterFile = "f";
        o.order = ListOrder::ByDomain;
        o.removeDuplicates = true;
        o.include = CJobOptions::Include{"x@y", 3};
        o.extractCount = 5;
        o.split = CJobOptions::Split{SplitMode::BySize, 1024};
    });
    const CJobOptions dedupeAndShuffle = with([](CJobOptions& o) {
        o.order = ListOrder::Random;
        o.removeDuplicates = true;
    });
    const CJobOptions dedupeAlone = with([](CJobOptions& o) { o.removeDuplicates = true; });
    const CJobOptions merge = with([](CJobOptions& o) {
        o.merge = true;
        o.filterFile = "ignored in merge mode";
    });
    const CJobOptions byEmail = with([](CJobOptions& o) { o.order = ListOrder::ByEmail; });
    const std::vector<Case> cases = {
        {all, {"Filtering list", "Sorting list by domain", "Including email", "Extracting random sublist", "Splitting list"}},
        {dedupeAndShuffle, {"Removing duplicates", "Randomizing list"}},
        {dedupeAlone, {"Removing duplicates"}},
        {merge, {"Merging lists into single list"}},
        {byEmail, {"Sorting list by email"}},
        {CJobOptions{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> labels;
        for (const auto& step : CJobPlan::Steps(c.options))
            labels.push_back(step.label);
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(OptionRules, NumbersAndNamesAsBothFrontEndsReadThem)
{
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> counts = {
        {"1", 1}, {" \t42\t ", 42}, {"2147483647", 2147483647}, {"0007", 7},
        {"2147483648", std::nullopt}, {"0", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt},
        {"-1", std::nullopt}, {"+1", std::nullopt}, {"1 2", std::nullopt}, {"12a", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"\n5", std::nullopt},
    };
    for (const auto& [text, value] : counts)
        EXPECT_EQ(COptionRules::ReadCount(text), value) << "'" << text << "'";
    EXPECT_EQ(COptionRules::ReadPartKilobytes("2097151"), 2097151u);
    EXPECT_EQ(COptionRules::ReadPartKilobytes("2097152"), std::nullopt);

    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> sizes = {
        {"1M", 1u << 20}, {"64m", 64u << 20}, {"2G", std::uint64_t(2) << 30}, {"4096K", 4u << 20},
        {"1048576", 1u << 20}, {"1K", std::nullopt}, {"M", std::nullopt}, {"1T", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, value] : sizes)
        EXPECT_EQ(COptionRules::ReadMemorySize(text), value) << "'" << text << "'";

    EXPECT_EQ(COptionRules::Trim(" \t\r\n\v\f a b \f\v\n\r\t "), "a b");
}

TEST(OptionRules, IncludeEmailNeedsOneAtWithTextOnBothSides)
{
    const std::string longest = std::string(250, 'a') + "@b.c";
    for (const std::string& good : {std::string("a@b"), std::string("first.last+tag@example.org"), longest})
        EXPECT_EQ(COptionRules::CheckIncludeEmail(good), std::nullopt) << good;
    const std::string message = *COptionRules::CheckIncludeEmail("");
    EXPECT_NE(message.find("one @"), std::string::npos);
    for (const std::string& bad : {std::string(""), std::string("plain"), std::string("@b.c"), std::string("a@"),
                                   std::string("a@b@c"), std::string("a b@c"), std::string("a@b\tc"),
                                   std::string("a@b\nc"), std::string("a@b\r"), "a" + longest})
        EXPECT_EQ(COptionRules::CheckIncludeEmail(bad), message) << bad;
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
