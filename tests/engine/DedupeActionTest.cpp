// Duplicate removal that keeps the list's order, against a plain first-occurrence reference,
// whatever the blocks, the fan-in and the number of line numbers held in memory.

#include "platform/CFaultInjector.h"
#include "dedupe/COrdinalSet.h"
#include "ListActionTestSupport.h"
#include "PlainOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

using test::JobRunner;
using test::TempDir;

// The first line of each email, letter case and line end aside, in the list's order; lines that
// are empty without their line end are none; lines end with LF.
std::string FirstOccurrences(const std::vector<std::string>& lines)
{
    std::set<std::string> seen;
    std::string out;
    for (const auto& l : lines)
        if (!plain::Email(l).empty() && seen.insert(plain::Upper(plain::Email(l))).second)
            out += l + "\n";
    return out;
}

// The emails among the lines.
std::size_t Emails(const std::vector<std::string>& lines)
{
    return std::size_t(std::count_if(lines.begin(), lines.end(), [](const auto& l) { return !plain::Email(l).empty(); }));
}

// Addresses that repeat near and far, in other letter cases, with and without a CR; a few lone
// CRs (empty lines of a CR LF list).
std::vector<std::string> MakeLines(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < n; ++i) {
        if (rng() % 40 == 0) {
            lines.push_back("\r");
            continue;
        }
        if (!lines.empty() && rng() % 3 == 0) {
            std::string copy = plain::Email(lines[rng() % lines.size()]);
            if (rng() % 2)
                for (char& c : copy)
                    if (c >= 'a' && c <= 'z' && rng() % 3 == 0)
                        c = char(c - 32);
            if (rng() % 4 == 0)
                copy += "\r";
            lines.push_back(copy);
            continue;
        }
        std::string s = "user" + std::to_string(rng() % 400) + "@d" + std::to_string(rng() % 9) + ".com";
        if (rng() % 10 == 0)
            s += "\r";
        lines.push_back(s);
    }
    return lines;
}

struct Outcome {
    std::string error;
    std::string output;
    std::string results;
};

Outcome RunDedupe(const std::string& input, std::size_t listBlock, std::size_t fanIn, bool shuffle = false)
{
    TempDir dir;
    test::WriteFile(dir.File("in.txt"), input);
    JobRunner r(dir);
    r.options.inputFile = dir.File("in.txt");
    r.options.outputFile = dir.File("out.txt");
    r.options.removeDuplicates = true;
    if (shuffle)
        r.options.order = ListOrder::Random;
    r.options.tuning.listBlockSize = listBlock;
    r.options.tuning.mergeMemory = 64;
    r.options.tuning.mergeFanIn = fanIn;
    Outcome o;
    o.error = r.Run();
    EXPECT_TRUE(test::NoTempFiles(dir));
    o.output = test::ReadFile(dir.File("out.txt"));
    o.results = r.Results();
    return o;
}

TEST(Dedupe, KeepsTheFirstOfEachLineInItsPlaceWhateverTheBlocks)
{
    auto lines = MakeLines(700, 4);
    std::string input;
    for (const auto& l : lines)
        input += l + "\n";
    const std::string expected = FirstOccurrences(lines);
    const auto kept = std::count(expected.begin(), expected.end(), '\n');
    ASSERT_LT(std::size_t(kept), lines.size());
    // One run, a few, and dozens merged two or three at a time.
    for (std::size_t block : {input.size() + 10, input.size() / 3 + 40, std::size_t(300)}) {
        for (std::size_t fanIn : {CJobTuning::kMergeFanIn, std::size_t(3), std::size_t(2)}) {
            SCOPED_TRACE("block " + std::to_string(block) + ", fan-in " + std::to_string(fanIn));
            Outcome o = RunDedupe(input, block, fanIn);
            EXPECT_EQ(o.error, "");
            EXPECT_EQ(o.output, expected);
            EXPECT_EQ(o.results, "Remove duplicates:\n" + std::to_string(Emails(lines)) + " email(s) processed, " +
                                     std::to_string(Emails(lines) - std::size_t(kept)) + " duplicate(s) removed\n\n");
        }
    }
}

TEST(Dedupe, LargeBlocksSortedInHalvesOnBothCores)
{
    // Blocks of thousands of lines are keyed and sorted in two halves at once, and almost all
    // of them land in one bucket: the kept line must still be the earliest of its group,
    // whichever half holds it.
    auto lines = MakeLines(12000, 7);
    std::string input;
    for (const auto& l : lines)
        input += l + "\n";
    const std::string expected = FirstOccurrences(lines);
    for (std::size_t block : {input.size() + 10, input.size() / 2 + 40}) {
        SCOPED_TRACE("block " + std::to_string(block));
        Outcome o = RunDedupe(input, block, CJobTuning::kMergeFanIn);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.output, expected);
    }
}

TEST(Dedupe, LineEndsAndOddInput)
{
    // CR LF lines keep their bytes; a CR is the line's end, no part of the email; the last line
    // without LF is completed in the file's style; empty lines, a lone CR too, are no lines.
    EXPECT_EQ(RunDedupe("A@x\r\nb@y\r\na@X\r\n\r\nB@Y", 1000, 128).output, "A@x\r\nb@y\r\n");
    EXPECT_EQ(RunDedupe("a@x\na@x\r\nA@X\n", 1000, 128).output, "a@x\n");
    EXPECT_EQ(RunDedupe("\r\nb@y\r\na@x\nB@Y\n\r\na@X\r\n", 6, 2).output, "b@y\r\na@x\n");
    EXPECT_EQ(RunDedupe("\r\nb@y\r\na@x\nB@Y\n\r\na@X\r\n", 1000, 128).results,
              "Remove duplicates:\n4 email(s) processed, 2 duplicate(s) removed\n\n");
    EXPECT_EQ(RunDedupe("b\n\n\nB\na", 3, 2).output, "b\na\n");
    EXPECT_EQ(RunDedupe("", 1000, 128).output, "");
    EXPECT_EQ(RunDedupe("x\nX\nx\n", 2, 2).results, "Remove duplicates:\n3 email(s) processed, 2 duplicate(s) removed\n\n");
}

TEST(Dedupe, WithRandomizeTheResultIsAPermutationOfTheDeduplicatedList)
{
    auto lines = MakeLines(400, 5);
    std::string input;
    for (const auto& l : lines)
        input += l + "\n";
    std::string expected = FirstOccurrences(lines);
    Outcome o = RunDedupe(input, 500, 3, true);
    EXPECT_EQ(o.error, "");
    auto sortedLines = [](const std::string& text) {
        std::vector<std::string> v;
        std::size_t start = 0;
        for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
            v.push_back(text.substr(start, lf - start));
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sortedLines(o.output), sortedLines(expected));
    EXPECT_NE(o.output, expected);
    EXPECT_EQ(o.results.rfind("Remove duplicates:\n" + std::to_string(Emails(lines)) + " email(s) processed, ", 0), 0u);
    EXPECT_NE(o.results.find("Randomize list:\n"), std::string::npos);
}

TEST(Dedupe, CancelAndErrorsLeaveTheTargetAndNoFile)
{
    auto lines = MakeLines(300, 6);
    std::string input;
    for (const auto& l : lines)
        input += l + "\n";
    for (const char* trigger : {"Saving sorted strings", "Merging", "Reading emails..."}) {
        TempDir dir;
        test::WriteFile(dir.File("in.txt"), input);
        test::WriteFile(dir.File("out.txt"), "old\n");
        test::CancellingRunner r(dir, trigger, 1);
        r.options.inputFile = dir.File("in.txt");
        r.options.outputFile = dir.File("out.txt");
        r.options.removeDuplicates = true;
        r.options.tuning.listBlockSize = 400;
        r.options.tuning.mergeFanIn = 3;
        r.Run();
        EXPECT_TRUE(r.sink.Has(JobEventKind::Done)) << trigger;
        EXPECT_EQ(test::ReadFile(dir.File("out.txt")), "old\n") << trigger;
        EXPECT_EQ(r.Results(), "Remove duplicates:\n") << trigger;
        EXPECT_TRUE(test::NoTempFiles(dir)) << trigger;
    }
    for (CFaultInjector::Kind kind : {CFaultInjector::Open, CFaultInjector::Read, CFaultInjector::Write}) {
        for (long nth = 1;; ++nth) {
            TempDir dir;
            test::WriteFile(dir.File("in.txt"), input);
            test::WriteFile(dir.File("out.txt"), "old\n");
            JobRunner r(dir);
            r.options.inputFile = dir.File("in.txt");
            r.options.outputFile = dir.File("out.txt");
            r.options.removeDuplicates = true;
            r.options.tuning.listBlockSize = 400;
            r.options.tuning.mergeFanIn = 3;
            CFaultInjector::Arm(kind, nth);
            std::string error = r.Run();
            const long fired = CFaultInjector::Fired();
            CFaultInjector::DisarmAll();
            if (fired == 0)
                break;
            EXPECT_NE(error, "") << kind << " #" << nth;
            EXPECT_EQ(test::ReadFile(dir.File("out.txt")), "old\n") << kind << " #" << nth;
            EXPECT_TRUE(test::NoTempFiles(dir)) << kind << " #" << nth;
        }
    }
}

TEST(OrdinalSet, GivesBackInOrderWhatWentToFilesAndWhatStayed)
{
    TempDir dir;
    std::mt19937_64 rng(9);
    std::vector<std::uint64_t> numbers;
    for (int i = 0; i < 1000; ++i)
        numbers.push_back(rng() % 100000);
    COrdinalSet set(dir.Path().string(), 7);
    for (std::uint64_t n : numbers)
        set.Add(n);
    EXPECT_EQ(set.Count(), numbers.size());
    set.StartReading();
    std::sort(numbers.begin(), numbers.end());
    for (std::uint64_t n : numbers)
        ASSERT_EQ(set.Next(), n);
    EXPECT_EQ(set.Next(), ~std::uint64_t(0));
}

TEST(Dedupe, NearlyEveryLineARepeat)
{
    // Every line is one of three addresses: the result is the first of each.
    std::string input;
    for (int i = 0; i < 3000; ++i)
        input += i % 3 == 0 ? "a@x\n" : i % 3 == 1 ? "B@y\n" : "A@X\n";
    Outcome o = RunDedupe(input, 97, 2);
    EXPECT_EQ(o.output, "a@x\nB@y\n");
    EXPECT_EQ(o.results, "Remove duplicates:\n3000 email(s) processed, 2998 duplicate(s) removed\n\n");
}

} // namespace
