// The free-space check before a step writes: what goes to one filesystem adds up, the error
// names the directory whose filesystem is short, and a list that cannot fit stops the action
// before it reads or writes anything.

#include "core/CEngineError.h"
#include "core/CRandomGenerator.h"
#include "core/CRunContext.h"

#include "platform/CFileSystem.h"
#include "platform/CManualResetEvent.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// A run's context whose temporary and run directories are given.
struct Context {
    Context(const std::string& tempDirectory, const std::string& runDirectory, const std::string& target)
    {
        options.runDirectory = runDirectory;
        options.outputFile = target;
        context = std::make_unique<CRunContext>(options, tempDirectory, nullptr, keepRunning, random);
    }
    // The error's text and file, or empty when the check passes.
    std::pair<std::string, std::string> Check(std::uint64_t runBytes, std::uint64_t outputBytes)
    {
        try {
            context->CheckFreeSpace(runBytes, outputBytes);
        } catch (const CEngineError& e) {
            return {e.Error().text, e.Error().file};
        }
        return {};
    }
    CJobOptions options;
    CManualResetEvent keepRunning{true};
    CRandomGenerator random;
    std::unique_ptr<CRunContext> context;
};

const std::string kText = "not enough free disk space for temporary files (need ";

TEST(FreeSpace, RunsAndOutputOnOneFilesystemAddUp)
{
    test::TempDir dir;
    std::uint64_t device = 0, freeBytes = 0;
    ASSERT_TRUE(CFileSystem::FreeSpace(dir.Path().string(), device, freeBytes));
    // Far from the edge, so that other writers on the machine do not change the answer.
    const std::uint64_t most = freeBytes / 5 * 3;
    Context c(dir.Path().string(), dir.Path().string(), dir.File("out"));
    EXPECT_EQ(c.Check(most, 0).first, "");
    EXPECT_EQ(c.Check(0, most).first, "");
    const auto [text, file] = c.Check(most, most);
    EXPECT_EQ(text.rfind(kText, 0), 0u) << text;
    EXPECT_EQ(file, dir.Path().string());
    EXPECT_EQ(c.Check(0, freeBytes * 2).first.rfind(kText, 0), 0u);
    // A directory that cannot be asked is left to the step that writes there.
    Context missing(dir.File("missing"), dir.File("missing"), dir.File("missing/out"));
    EXPECT_EQ(missing.Check(most, most).first, "");
}


TEST(FreeSpace, RunFilesElsewhereAreCheckedOnTheirOwnFilesystem)
{
    test::TempDir dir;
    test::OwnTmpfs small(dir.File("runs"), "2m");
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    Context c(dir.Path().string(), dir.File("runs"), dir.File("out"));
    constexpr std::uint64_t kMb = 1 << 20;
    // The output goes to the big filesystem; only the runs count on the small one.
    EXPECT_EQ(c.Check(kMb, 100 * kMb).first, "");
    EXPECT_EQ(c.Check(3 * kMb + 1, 0), std::make_pair(kText + "4 MB, 2 MB free)", dir.File("runs")));

    // Output written on the big filesystem for a target on the small one, where the replace
    // copies it.
    Context out(dir.Path().string(), dir.Path().string(), dir.File("runs/out"));
    EXPECT_EQ(out.Check(0, kMb).first, "");
    EXPECT_EQ(out.Check(0, 3 * kMb), std::make_pair(kText + "3 MB, 2 MB free)", dir.File("runs")));
}

TEST(FreeSpace, AListThatCannotFitStopsTheActionBeforeItStarts)
{
    test::TempDir dir;
    test::OwnTmpfs small(dir.File("small"), "1m");
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    std::string list;
    for (int i = 0; list.size() < (std::size_t(3) << 20); ++i)
        list += "user" + std::to_string(i) + "@example.com\n";
    test::WriteFile(dir.File("list"), list);
    test::WriteFile(dir.File("filter"), "nothing\n");
    const std::vector<std::pair<const char*, std::function<void(CJobOptions&)>>> actions = {
        {"filter", [&](CJobOptions& o) { o.filterFile = dir.File("filter"); }},
        {"include", [](CJobOptions& o) { o.include = CJobOptions::Include{"me@here", 2}; }},
        {"extract", [](CJobOptions& o) { o.extractCount = 10; }},
        {"split", [](CJobOptions& o) { o.split = CJobOptions::Split{SplitMode::ByEmails, 1000}; }},
        {"merge", [&](CJobOptions& o) { o.merge = true; o.mergeFiles = {dir.File("list"), dir.File("filter")}; }},
    };
    for (const auto& [name, choose] : actions) {
        test::JobRunner run(dir);
        run.options.tuning.tempDirectory = dir.File("small");
        run.options.inputFile = dir.File("list");
        run.options.outputFile = dir.File("small/out");
        choose(run.options);
        const std::uint64_t need = (list.size() + (run.options.merge ? 8 : 0) + (1 << 20) - 1) >> 20;
        EXPECT_EQ(run.Run(), kText + std::to_string(need) + " MB, 1 MB free)") << name;
        ASSERT_NE(run.sink.Error(), nullptr);
        EXPECT_EQ(run.sink.Error()->file, dir.File("small")) << name;
        EXPECT_FALSE(run.sink.Has(JobEventKind::Progress)) << name;
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.File("small")))
            left.push_back(e.path().filename().string());
        EXPECT_TRUE(left.empty()) << name;
    }
}

} // namespace
