// A killed run and a full disk: the target is always either as it was or complete, and no
// temporary file outlives a run that ended on its own.

#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

namespace {

std::string MakeList(std::size_t lines, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::string list;
    list.reserve(lines * 24);
    for (std::size_t i = 0; i < lines; ++i) {
        list += "user" + std::to_string(rng() % 100000000) + "@domain" + std::to_string(rng() % 50000) + ".com\n";
    }
    return list;
}


TEST(KilledRun, ReplaceLeavesTheOriginalOrTheCompleteResult)
{
    // About 250 MB: long enough to be caught in run generation, merging and the final rename.
    // The list lives on a tmpfs of its own, whose root is the temporary directory: a killed run
    // must leave nothing there (its files have no names), unless the kill fell between linking
    // the complete result beside the list and renaming it over the list.
    test::TempDir outer;
    test::OwnTmpfs own(outer.File("fs"), "2g");
    if (!own.Mounted())
        GTEST_SKIP() << own.WhyNot();
    struct {
        std::string root;
        std::string File(const std::string& name) const { return root + "/" + name; }
    } dir{outer.File("fs")};
    const std::string original = MakeList(10000000, 1);
    test::WriteFile(dir.File("list"), original);
    auto sorted = test::RunCli({"-q", "--sort", "email", "-o", dir.File("sorted"), dir.File("list")});
    ASSERT_EQ(sorted.exitCode, 0) << sorted.err;
    const std::string expected = test::ReadFile(dir.File("sorted"));
    std::filesystem::remove(dir.File("sorted"));

    bool sawOriginal = false, sawSorted = false;
    for (int delayMs : {300, 1500, 3000, 5000}) {
        auto r = test::RunCli({"-q", "--replace", "--sort", "email", dir.File("list")}, [&](pid_t pid) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            kill(pid, SIGKILL);
        });
        std::string now = test::ReadFile(dir.File("list"));
        bool isOriginal = now == original, isSorted = now == expected;
        EXPECT_TRUE(isOriginal || isSorted) << "killed after " << delayMs << " ms: " << now.size() << " bytes";
        sawOriginal = sawOriginal || isOriginal;
        sawSorted = sawSorted || isSorted;
        if (isSorted)
            test::WriteFile(dir.File("list"), original);
        for (const auto& e : std::filesystem::directory_iterator(dir.root)) {
            const std::string name = e.path().filename().string();
            if (name == "list")
                continue;
            EXPECT_TRUE(name.rfind("tvr", 0) == 0 && test::ReadFile(e.path().string()) == expected)
                << "killed after " << delayMs << " ms: " << name << " left behind";
            std::filesystem::remove(e.path());
        }
    }
    // At least one kill must have landed mid-run, or the test proved nothing.
    EXPECT_TRUE(sawOriginal);
}

TEST(DiskFull, EveryWritingActionReportsItAndLosesNothing)
{
    test::TempDir dir;
    test::OwnTmpfs small(dir.File("small"), "1m");
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    const std::string list = MakeList(200000, 2); // about 5 MB: cannot fit in 1 MB
    const std::string shortList = MakeList(25000, 3); // about 600 KB: fits, until lines are added
    test::WriteFile(dir.File("list"), list);
    test::WriteFile(dir.File("short"), shortList);
    test::WriteFile(dir.File("filter"), "nothing-matches-this\n");
    test::WriteFile(dir.File("small/out"), "previous result\n");

    // Less than 1 MB is free on the tmpfs; the need is rounded up to whole megabytes.
    auto noSpace = [&](std::size_t bytes) {
        return "not enough free disk space for temporary files (need " + std::to_string((bytes + (1 << 20) - 1) >> 20) +
               " MB, 0 MB free): " + dir.File("small") + "\n";
    };
    struct Case {
        std::vector<std::string> args;
        std::string input;
        // The error, when the action knows before writing that the list cannot fit; empty when
        // it finds out from a full device.
        std::string checked;
    };
    const std::vector<Case> cases = {
        {{"--clean"}, dir.File("list"), noSpace(list.size())},
        {{"--filter", dir.File("filter")}, dir.File("list"), noSpace(list.size())},
        {{"--include", "a@b.c", "--every", "10"}, dir.File("list"), noSpace(list.size())},
        {{"--extract", "150000"}, dir.File("list"), noSpace(list.size())},
        {{"--split-count", "100000"}, dir.File("list"), noSpace(list.size())},
        // The list fits; the added lines do not.
        {{"--include", std::string(40, 'x') + "@example.com", "--every", "1"}, dir.File("short"), ""},
        // The sort may also find out from the full device, while it writes its runs.
        {{"--sort", "domain", "--dedupe"}, dir.File("list"), ""},
        {{"--randomize"}, dir.File("list"), ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", dir.File("small/out"), c.input});
        auto r = test::RunCli(args);
        EXPECT_EQ(r.exitCode, 1) << c.args[0];
        if (!c.checked.empty())
            EXPECT_EQ(r.err, "tavro-cli: " + c.checked + "tavro-cli: no file was changed\n") << c.args[0];
        else
            EXPECT_TRUE(r.err.find("fail") != std::string::npos || r.err.find("not enough free disk space") != std::string::npos)
                << c.args[0] << ": " << r.err;
        EXPECT_EQ(test::ReadFile(dir.File("small/out")), "previous result\n") << c.args[0];
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.File("small")))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"out"}) << c.args[0];
        EXPECT_EQ(test::ReadFile(dir.File("list")), list);
    }

    auto merged = test::RunCli({"-q", "--merge", "-o", dir.File("small/out"), dir.File("short"), dir.File("list")});
    EXPECT_EQ(merged.exitCode, 1);
    EXPECT_EQ(merged.err, "tavro-cli: " + noSpace(shortList.size() + list.size()) + "tavro-cli: no file was changed\n");
    EXPECT_EQ(test::ReadFile(dir.File("small/out")), "previous result\n");
}

} // namespace
