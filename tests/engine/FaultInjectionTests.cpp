// Every action under injected faults: whichever open, read, write, rename, flush or link fails,
// the run ends with one of the engine's error texts, the target is exactly as before (or, when
// only the directory's flush after the rename failed, the complete result), split parts are
// whole, no temporary or run file is left, and the next run works. Once with unnamed temporary
// files and once with the named ones of filesystems that refuse them.

#include "platform/CFaultInjector.h"
#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace {

const std::set<std::string> kErrorTexts = {
    "failed to get temp file name", "failed to open file", "failed to read file",
    "failed to allocate memory", "failed to reallocate memory", "failed to open output file for writing",
    "failed to write data", "Failed to rename file", "failed to open file for reading", "failed to read data",
    "failed to open input file for reading", "failed to read from file", "failed to write into file",
    "failed to write info file", "failed to open temp file for writing",
};

struct Action {
    const char* name;
    std::function<void(CJobOptions&, const test::TempDir&)> choose;
};

void SingleList(CJobOptions& o, const test::TempDir& dir)
{
    o.inputFile = dir.File("list");
    o.outputFile = dir.File("out.txt");
}

// The clean action reads a list of its own, with something to clean.
void DirtyList(CJobOptions& o, const test::TempDir& dir)
{
    test::WriteFile(dir.File("dirty"), test::DirtyList());
    o.inputFile = dir.File("dirty");
    o.outputFile = dir.File("out.txt");
    o.clean = true;
}

const std::vector<Action> kActions = {
    {"clean", [](CJobOptions& o, const test::TempDir& d) { DirtyList(o, d); }},
    {"filter", [](CJobOptions& o, const test::TempDir& d) { SingleList(o, d); o.filterFile = d.File("filter"); }},
    {"sort by email", [](CJobOptions& o, const test::TempDir& d) { SingleList(o, d); o.order = ListOrder::ByEmail; }},
    {"sort by domain, dedupe", [](CJobOptions& o, const test::TempDir& d) { SingleList(o, d); o.order = ListOrder::ByDomain; o.removeDuplicates = true; }},
    {"randomize", [](CJobOptions& o, const test::TempDir& d) { SingleList(o, d); o.order = ListOrder::Random; }},
    {"include", [](CJobOptions& o, const test::TempDir& d) { SingleList(o, d); o.include = CJobOptions::Include{"me@here", 3}; }},
    {"extract", [](CJobOptions& o, const test::TempDir& d) { SingleList(o, d); o.extractCount = 7; }},
    {"split by count", [](CJobOptions& o, const test::TempDir& d) { SingleList(o, d); o.split = CJobOptions::Split{SplitMode::ByEmails, 6}; }},
    {"split by size", [](CJobOptions& o, const test::TempDir& d) { SingleList(o, d); o.split = CJobOptions::Split{SplitMode::BySize, 64}; }},
    // Chains: the target takes the last list once, whichever step fails.
    {"filter, sort by domain, include", [](CJobOptions& o, const test::TempDir& d) {
         SingleList(o, d);
         o.filterFile = d.File("filter");
         o.order = ListOrder::ByDomain;
         o.include = CJobOptions::Include{"me@here", 5};
     }},
    {"clean, filter, sort by domain, dedupe, split", [](CJobOptions& o, const test::TempDir& d) {
         DirtyList(o, d);
         o.lowerCaseUsers = true;
         o.filterFile = d.File("filter");
         o.order = ListOrder::ByDomain;
         o.removeDuplicates = true;
         o.split = CJobOptions::Split{SplitMode::ByEmails, 6};
     }},
    {"filter, randomize, split", [](CJobOptions& o, const test::TempDir& d) {
         SingleList(o, d);
         o.filterFile = d.File("filter");
         o.order = ListOrder::Random;
         o.seed = 3;
         o.split = CJobOptions::Split{SplitMode::ByEmails, 6};
     }},
    {"merge", [](CJobOptions& o, const test::TempDir& d) {
         o.merge = true;
         o.outputFile = d.File("out.txt");
         o.mergeFiles = {d.File("list"), d.File("filter"), d.File("list")};
     }},
};

std::string List()
{
    std::string list;
    for (int i = 0; i < 40; ++i)
        list += "user" + std::to_string((i * 37) % 40) + "@d" + std::to_string(i % 7) + ".com\n";
    return list;
}

// Where the runs work: a tmpfs where there is one, since every run flushes its replaced file
// and directory to the device, which costs milliseconds on a disk and nothing there.
std::filesystem::path Scratch()
{
    return access("/dev/shm", W_OK | X_OK) == 0 ? std::filesystem::path("/dev/shm")
                                                : std::filesystem::temp_directory_path();
}

// Sets up a directory, runs the action with small blocks, returns the error (empty on success).
struct FaultRun {
    test::TempDir dir{Scratch()};
    test::JobRunner runner{dir};
    std::string error;

    FaultRun(const Action& action)
    {
        test::WriteFile(dir.File("list"), List());
        test::WriteFile(dir.File("filter"), "d3.COM\n");
        test::WriteFile(dir.File("out.txt"), "previous\n");
        runner.options.tuning.listBlockSize = 200;
        runner.options.tuning.mergeMemory = 100;
        runner.options.tuning.filterBlockSize = 100;
        action.choose(runner.options, dir);
    }
    std::string Go()
    {
        error = runner.Run();
        return error;
    }
    bool TemporaryFilesLeft() const
    {
        for (const auto& name : dir.Entries())
            if (name.rfind("tvr", 0) == 0)
                return true;
        return false;
    }
};

// The split's parts present in the directory, by name.
std::map<std::string, std::string> Parts(const test::TempDir& dir)
{
    std::map<std::string, std::string> parts;
    for (const auto& name : dir.Entries())
        if (name.rfind("out", 0) == 0 && name != "out.txt")
            parts[name] = test::ReadFile(dir.File(name));
    return parts;
}

class FaultInjection : public ::testing::TestWithParam<bool> {
protected:
    test::NamedTempFiles m_mode{GetParam()};
};

TEST_P(FaultInjection, EveryFaultOfEveryActionEndsCleanly)
{
    const bool named = GetParam();
    std::vector<std::pair<CFaultInjector::Kind, const char*>> kinds = {
        {CFaultInjector::Open, "open"}, {CFaultInjector::Write, "write"}, {CFaultInjector::Rename, "rename"},
        {CFaultInjector::Flush, "flush"},
    };
    // Reading goes the same way for both kinds of files, and named files are never linked.
    if (!named)
        kinds.insert(kinds.end(), {{CFaultInjector::Read, "read"}, {CFaultInjector::ShortWrite, "short write"},
                                   {CFaultInjector::Link, "link"}});
    for (const auto& action : kActions) {
        const bool split = std::string(action.name).rfind("split", 0) == 0;
        FaultRun clean(action);
        ASSERT_EQ(clean.Go(), "") << action.name;
        const std::string expected = test::ReadFile(clean.dir.File("out.txt"));
        const std::vector<std::string> expectedFiles = clean.dir.Entries();
        const std::map<std::string, std::string> expectedParts = Parts(clean.dir);

        for (const auto& [kind, kindName] : kinds) {
            for (long nth = 1; nth < 200; ++nth) {
                FaultRun run(action);
                CFaultInjector::DisarmAll();
                CFaultInjector::Arm(kind, nth);
                run.Go();
                const long fired = CFaultInjector::Fired();
                CFaultInjector::DisarmAll();
                if (fired == 0)
                    break; // the action does fewer operations of this kind
                std::string where = std::string(action.name) + ", " + kindName + " #" + std::to_string(nth);
                EXPECT_FALSE(run.TemporaryFilesLeft()) << where;
                EXPECT_EQ(test::ReadFile(run.dir.File("list")), List()) << where;
                for (const auto& [name, bytes] : Parts(run.dir))
                    EXPECT_EQ(bytes, expectedParts.at(name)) << where << ": " << name;
                if (run.error.empty()) {
                    // A fault the action may pass over (a permission tidy-up): the result is whole.
                    EXPECT_TRUE(test::ReadFile(run.dir.File("out.txt")) == expected) << where;
                } else {
                    EXPECT_TRUE(kErrorTexts.count(run.error)) << where << ": " << run.error;
                    // The second flush is the directory's, after the rename.
                    const bool renamed = kind == CFaultInjector::Flush && nth == 2;
                    if (!split) {
                        EXPECT_EQ(test::ReadFile(run.dir.File("out.txt")), renamed ? expected : "previous\n") << where;
                    }
                }
                // The next run in the same place works and gives the clean result.
                EXPECT_EQ(run.Go(), "") << where;
                EXPECT_TRUE(test::ReadFile(run.dir.File("out.txt")) == expected) << where;
                EXPECT_EQ(run.dir.Entries(), expectedFiles) << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TemporaryFiles, FaultInjection, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

} // namespace
