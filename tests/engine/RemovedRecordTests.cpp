// The record of removed emails: what duplicate removal writes to it, in which order, and that
// it is placed only with the run's result.

#include "ListActionTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <cctype>
#include <map>
#include <random>
#include <set>

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t begin = 0, lf; (lf = text.find('\n', begin)) != std::string::npos; begin = lf + 1)
        lines.push_back(text.substr(begin, lf - begin));
    return lines;
}

// Addresses from a small pool, in several letter cases: many repeats, near and far apart.
std::string RepeatingList(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::string list;
    for (int i = 0; i < count; ++i) {
        std::string a = "user" + std::to_string(rng() % 300) + "@d" + std::to_string(rng() % 7) + ".com";
        if (rng() % 4 == 0)
            a[0] = 'U';
        if (rng() % 6 == 0)
            a.back() = 'M';
        list += a + "\n";
    }
    return list;
}

struct RecordRun {
    test::TempDir dir;
    test::JobRunner runner{dir};

    explicit RecordRun(const std::string& list)
    {
        test::WriteFile(dir.File("list"), list);
        runner.options.inputFile = dir.File("list");
        runner.options.outputFile = dir.File("out");
        runner.options.removedFile = dir.File("removed");
        runner.options.removeDuplicates = true;
    }
    std::string Removed() const { return test::ReadFile(dir.File("removed")); }
};

TEST(RemovedRecord, OrderKeepingRemovalRecordsEachRepeatInListOrderWithTheFirstCopy)
{
    const std::string list = RepeatingList(3, 4000);
    // The plain rule: a line whose folded text came before repeats the first line that had it.
    std::string expected;
    std::map<std::string, std::string> first;
    for (const std::string& line : Lines(list)) {
        const auto [it, isNew] = first.emplace(Lower(line), line);
        if (!isNew)
            expected += "duplicate\t" + it->second + "\t" + line + "\n";
    }
    struct Case {
        const char* name;
        std::size_t blockSize, fanIn;
    };
    for (const Case& c : std::vector<Case>{{"one run", 1 << 20, 128}, {"runs in a cascade", 900, 2}}) {
        RecordRun run(list);
        run.runner.options.tuning.listBlockSize = c.blockSize;
        run.runner.options.tuning.mergeFanIn = c.fanIn;
        ASSERT_EQ(run.runner.Run(), "") << c.name;
        EXPECT_EQ(run.Removed(), expected) << c.name;
        RecordRun plain(list);
        plain.runner.options.removedFile.reset();
        plain.runner.options.tuning = run.runner.options.tuning;
        ASSERT_EQ(plain.runner.Run(), "") << c.name;
        EXPECT_EQ(test::ReadFile(run.dir.File("out")), test::ReadFile(plain.dir.File("out"))) << c.name;
        EXPECT_EQ(run.runner.Results(), plain.runner.Results()) << c.name;
        EXPECT_TRUE(test::NoTempFiles(run.dir)) << c.name;
    }
}

TEST(RemovedRecord, SortRecordsWhatItDropsBesideTheLineKeptBeforeIt)
{
    const std::string list = RepeatingList(5, 4000);
    for (std::size_t blockSize : {std::size_t(1) << 20, std::size_t(900)}) {
        RecordRun run(list), plain(list);
        plain.runner.options.removedFile.reset();
        for (RecordRun* r : {&run, &plain}) {
            r->runner.options.order = ListOrder::ByEmail;
            r->runner.options.tuning.listBlockSize = blockSize;
            r->runner.options.tuning.mergeFanIn = 3;
            r->runner.options.tuning.cutMergeBytes = 1000;
            ASSERT_EQ(r->runner.Run(), "");
        }
        const std::string out = test::ReadFile(run.dir.File("out"));
        EXPECT_EQ(out, test::ReadFile(plain.dir.File("out"))) << blockSize;
        EXPECT_EQ(run.runner.Results(), plain.runner.Results()) << blockSize;
        // Kept and dropped lines together are the list; each dropped line equals, letter case
        // aside, a line that was kept, and the lines come in the sorted order (letters folded to
        // upper case).
        auto folded = [](std::string s) {
            for (char& c : s)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            return s;
        };
        std::multiset<std::string> all, listLines;
        for (const std::string& line : Lines(out))
            all.insert(line);
        const std::set<std::string> kept(all.begin(), all.end());
        std::string previous;
        for (const std::string& record : Lines(run.Removed())) {
            const std::size_t tab1 = record.find('\t'), tab2 = record.find('\t', tab1 + 1);
            ASSERT_EQ(record.substr(0, tab1), "duplicate");
            const std::string detail = record.substr(tab1 + 1, tab2 - tab1 - 1), line = record.substr(tab2 + 1);
            EXPECT_EQ(Lower(detail), Lower(line));
            EXPECT_TRUE(kept.count(detail)) << detail;
            EXPECT_LE(previous, folded(line));
            previous = folded(line);
            all.insert(line);
        }
        for (const std::string& line : Lines(list))
            listLines.insert(line);
        EXPECT_EQ(all, listLines) << blockSize;
    }
}

TEST(RemovedRecord, StepsRecordInTheirOrderAndAnEmptyRecordIsWrittenToo)
{
    RecordRun run("b@spam.com\nA@x\na@x\nb@spam.com\nc@y\n");
    test::WriteFile(run.dir.File("filter"), "spam.com\n");
    run.runner.options.filterFile = run.dir.File("filter");
    run.runner.options.filterMatch = FilterMatch::Domain;
    ASSERT_EQ(run.runner.Run(), "");
    EXPECT_EQ(test::ReadFile(run.dir.File("out")), "A@x\nc@y\n");
    EXPECT_EQ(run.Removed(), "filter\tspam.com\tb@spam.com\nfilter\tspam.com\tb@spam.com\nduplicate\tA@x\ta@x\n");

    RecordRun none("a@x\nb@x\n");
    ASSERT_EQ(none.runner.Run(), "");
    EXPECT_EQ(none.Removed(), "");
}

TEST(RemovedRecord, AFailedOrCancelledRunLeavesNoRecord)
{
    const std::string list = RepeatingList(9, 3000);
    {
        RecordRun run(list);
        test::WriteFile(run.dir.File("removed"), "old\n");
        run.runner.options.filterFile = run.dir.File("missing filter");
        EXPECT_EQ(run.runner.Run(), "failed to open file");
        EXPECT_EQ(run.Removed(), "old\n");
        EXPECT_EQ(run.dir.Entries(), (std::vector<std::string>{"list", "removed"}));
    }
    test::TempDir dir;
    test::WriteFile(dir.File("list"), list);
    test::CancellingRunner cancelled(dir, "Merging", 1);
    cancelled.options.inputFile = dir.File("list");
    cancelled.options.outputFile = dir.File("out");
    cancelled.options.removedFile = dir.File("removed");
    cancelled.options.removeDuplicates = true;
    cancelled.options.tuning.listBlockSize = 900;
    cancelled.Run();
    EXPECT_TRUE(cancelled.job.Report().cancelled);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"list"}));
}

TEST(RemovedRecord, ATargetThatCannotBeWrittenStopsTheRunBeforeAnyWork)
{
    RecordRun run("a@x\na@x\n");
    run.runner.options.removedFile = run.dir.File("no such folder/removed");
    EXPECT_EQ(run.runner.Run(), "failed to open file");
    EXPECT_EQ(run.runner.sink.Error()->file, run.dir.File("no such folder/removed"));
    EXPECT_EQ(run.dir.Entries(), (std::vector<std::string>{"list"}));
}

} // namespace
