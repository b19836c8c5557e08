// Where lists come from and what the reader refuses: FIFOs are waited for (and kept in a file
// for an action that reads them twice), a stop ends the wait, lines that cannot be addresses
// stop every action before its target changes, and empty lines go wherever the blocks fall.

#include "list/CListReader.h"
#include "platform/CFileSystem.h"
#include "ListActionTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

using test::NoTempFiles;
using test::ReadFile;
using test::WriteFile;

struct ActionCase {
    const char* name;
    std::function<void(CJobOptions&, const test::TempDir&)> choose;
};

// Every action that reads the list, alone and after another one.
const std::vector<ActionCase>& EveryAction()
{
    static const std::vector<ActionCase> actions = {
        {"filter", [](CJobOptions& o, const test::TempDir& d) { o.filterFile = d.File("filter"); }},
        {"sort by email", [](CJobOptions& o, const test::TempDir&) { o.order = ListOrder::ByEmail; }},
        {"sort by domain, dedupe",
         [](CJobOptions& o, const test::TempDir&) {
             o.order = ListOrder::ByDomain;
             o.removeDuplicates = true;
         }},
        {"randomize", [](CJobOptions& o, const test::TempDir&) { o.order = ListOrder::Random; }},
        {"dedupe keeping the order", [](CJobOptions& o, const test::TempDir&) { o.removeDuplicates = true; }},
        {"include", [](CJobOptions& o, const test::TempDir&) { o.include = CJobOptions::Include{"me@here", 1}; }},
        {"extract", [](CJobOptions& o, const test::TempDir&) { o.extractCount = 2; }},
        // Parts larger than the list: none is complete, so none is named, before the error.
        {"split by count",
         [](CJobOptions& o, const test::TempDir&) { o.split = CJobOptions::Split{SplitMode::ByEmails, 1000}; }},
        {"split by size",
         [](CJobOptions& o, const test::TempDir&) { o.split = CJobOptions::Split{SplitMode::BySize, 100000}; }},
        {"filter, then sort",
         [](CJobOptions& o, const test::TempDir& d) {
             o.filterFile = d.File("filter");
             o.order = ListOrder::ByEmail;
         }},
    };
    return actions;
}

TEST(BadLines, StopEveryActionAndLeaveTheTargetAsItWas)
{
    struct Input {
        const char* name;
        std::string list;
        std::string filter;
        const char* where; // "list" or "filter": the file the error names
        const char* detail;
    };
    const std::string good = "a@x\nb@y\nc@z\n";
    const std::vector<Input> inputs = {
        {"CR-only list", "a@x\rb@y\rc@z\r", "q\n", "list", "line 1, byte 4"},
        {"a CR inside a line", "a@x\r\nb@\ry\r\nc@z\r\n", "q\n", "list", "line 2, byte 8"},
        {"a line longer than the block", "a@x\n\n" + std::string(65, 'y') + "\nc@z\n", "q\n", "list", "line 3, byte 6"},
        {"a CR inside a filter line", good, "q\nr\rs\n", "filter", "line 2, byte 4"},
    };
    for (const Input& input : inputs) {
        for (const ActionCase& action : EveryAction()) {
            const bool readsFilter = std::string(action.name).find("filter") != std::string::npos;
            if (std::string(input.where) == "filter" && !readsFilter)
                continue;
            test::TempDir dir;
            WriteFile(dir.File("list"), input.list);
            WriteFile(dir.File("filter"), input.filter);
            WriteFile(dir.File("out"), "before\n");
            test::JobRunner run(dir);
            run.options.inputFile = dir.File("list");
            run.options.outputFile = dir.File("out");
            run.options.tuning.listBlockSize = 64;
            run.options.tuning.filterBlockSize = 64;
            action.choose(run.options, dir);
            SCOPED_TRACE(std::string(input.name) + " / " + action.name);
            EXPECT_EQ(run.Run(), "line too long or not ended by a line feed");
            ASSERT_NE(run.sink.Error(), nullptr);
            EXPECT_EQ(run.sink.Error()->file, dir.File(input.where));
            EXPECT_EQ(run.sink.Error()->reason, input.detail);
            EXPECT_EQ(ReadFile(dir.File("out")), "before\n");
            EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"filter", "list", "out"}));
        }
    }
}

TEST(ListSource, AFifoWaitsForItsWriterAndIsKeptWhenReadTwice)
{
    struct Case {
        const char* name;
        std::function<void(CJobOptions&, const test::TempDir&)> choose;
        bool filterIsFifo;
        std::string expected;
    };
    const std::string list = "b@y\nA@x\nb@Y\nc@z";
    const std::vector<Case> cases = {
        {"sort, read once", [](CJobOptions& o, const test::TempDir&) { o.order = ListOrder::ByEmail; }, false,
         "A@x\nb@Y\nb@y\nc@z\n"},
        {"include, read once", [](CJobOptions& o, const test::TempDir&) { o.include = CJobOptions::Include{"me@here", 2}; },
         false, "b@y\nA@x\nme@here\nb@Y\nc@z\nme@here\n"},
        {"dedupe, read twice", [](CJobOptions& o, const test::TempDir&) { o.removeDuplicates = true; }, false,
         "b@y\nA@x\nc@z\n"},
        {"extract all, read twice", [](CJobOptions& o, const test::TempDir&) { o.extractCount = 9; }, false,
         "b@y\nA@x\nb@Y\nc@z\n"},
        {"filter file, read twice", [](CJobOptions& o, const test::TempDir& d) { o.filterFile = d.File("filter"); },
         true, "A@x\nc@z\n"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        std::filesystem::create_directory(dir.File("runs"));
        ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
        WriteFile(dir.File("list"), list);
        test::JobRunner run(dir);
        run.options.inputFile = c.filterIsFifo ? dir.File("list") : dir.File("fifo");
        run.options.outputFile = dir.File("out");
        run.options.runDirectory = dir.File("runs");
        run.options.tuning.listBlockSize = 8;
        run.options.tuning.filterBlockSize = 8;
        c.choose(run.options, dir);
        if (c.filterIsFifo)
            run.options.filterFile = dir.File("fifo");
        std::string error;
        {
            test::LateWriter writer(dir.File("fifo"), c.filterIsFifo ? "b@\n" : list, std::chrono::milliseconds(300));
            error = run.Run();
        }
        EXPECT_EQ(error, "") << c.name;
        EXPECT_EQ(ReadFile(dir.File("out")), c.expected) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("runs"))) << c.name;
        EXPECT_TRUE(NoTempFiles(dir)) << c.name;
    }
}

TEST(ListSource, AStopWhileAFifoHasNoWriterEndsTheRunCancelled)
{
    struct Case {
        const char* name;
        std::function<void(CJobOptions&, const test::TempDir&)> choose;
    };
    const std::vector<Case> cases = {
        {"list of a sort", [](CJobOptions& o, const test::TempDir& d) {
             o.inputFile = d.File("fifo");
             o.order = ListOrder::ByEmail;
         }},
        {"filter file", [](CJobOptions& o, const test::TempDir& d) {
             o.inputFile = d.File("list");
             o.filterFile = d.File("fifo");
         }},
        {"merge input", [](CJobOptions& o, const test::TempDir& d) {
             o.merge = true;
             o.mergeFiles = {d.File("list"), d.File("fifo")};
         }},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
        WriteFile(dir.File("list"), "a@x\n");
        WriteFile(dir.File("out"), "before\n");
        test::JobRunner run(dir);
        run.options.outputFile = dir.File("out");
        c.choose(run.options, dir);
        std::thread stopper([&run] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            run.job.RequestStop();
        });
        const std::string error = run.Run();
        stopper.join();
        EXPECT_EQ(error, "") << c.name;
        EXPECT_TRUE(run.job.Report().cancelled) << c.name;
        EXPECT_EQ(ReadFile(dir.File("out")), "before\n") << c.name;
        EXPECT_TRUE(NoTempFiles(dir)) << c.name;
    }
}

TEST(BlankLines, IncludeAndSplitByCountDropThemWhereverTheBlocksFall)
{
    std::string list;
    for (int i = 0; i < 40; ++i) {
        list += "user" + std::to_string(i) + "@x.com" + (i % 5 == 0 ? "\r\n" : "\n");
        if (i % 3 == 0)
            list += i % 2 ? "\n" : "\n\n";
    }
    list = "\n" + list;
    struct Case {
        const char* name;
        std::function<void(CJobOptions&)> choose;
        std::function<std::string(const test::TempDir&)> output;
    };
    const std::vector<Case> cases = {
        {"include", [](CJobOptions& o) { o.include = CJobOptions::Include{"me@here", 3}; },
         [](const test::TempDir& d) { return ReadFile(d.File("out")); }},
        {"split by count", [](CJobOptions& o) { o.split = CJobOptions::Split{SplitMode::ByEmails, 7}; },
         [](const test::TempDir& d) {
             std::string parts;
             for (int p = 1; CFileSystem::Exists(d.File("out." + std::to_string(p))); ++p)
                 parts += "[" + ReadFile(d.File("out." + std::to_string(p))) + "]";
             return parts;
         }},
    };
    for (const Case& c : cases) {
        std::string reference;
        for (std::size_t blockSize : {std::size_t(1) << 20, std::size_t(16), std::size_t(17), std::size_t(23),
                                      std::size_t(31), std::size_t(40), std::size_t(64)}) {
            test::TempDir dir;
            WriteFile(dir.File("list"), list);
            test::JobRunner run(dir);
            run.options.inputFile = dir.File("list");
            run.options.outputFile = dir.File("out");
            run.options.tuning.listBlockSize = blockSize;
            c.choose(run.options);
            ASSERT_EQ(run.Run(), "") << c.name << " block " << blockSize;
            const std::string output = c.output(dir);
            if (reference.empty()) {
                reference = output;
                EXPECT_NE(reference.front(), '\n') << c.name;
                EXPECT_EQ(reference.find("\n\n"), std::string::npos) << c.name;
                EXPECT_EQ(reference.find("[\n"), std::string::npos) << c.name;
                EXPECT_NE(reference.find("user39@x.com\n"), std::string::npos) << c.name;
            }
            EXPECT_EQ(output, reference) << c.name << " block " << blockSize;
        }
    }
}

} // namespace
