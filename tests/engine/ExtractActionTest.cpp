#include "platform/CFaultInjector.h"
#include "platform/CFileSystem.h"
#include "ListActionTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using test::NoTempFiles;
using test::ReadFile;
using test::WriteFile;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string NumberedList(int n)
{
    std::string list;
    for (int i = 0; i < n; ++i)
        list += "line" + std::to_string(1000 + i) + "\n";
    return list;
}

struct ExtractRun {
    test::TempDir dir;
    test::JobRunner run{dir};
    ExtractRun(const std::string& input, std::int64_t k, std::size_t blockSize, std::uint64_t seed = 12345)
    {
        WriteFile(dir.File("in"), input);
        run.options.inputFile = dir.File("in");
        run.options.outputFile = dir.File("out");
        run.options.extractCount = std::uint64_t(k);
        run.options.tuning.listBlockSize = blockSize;
        run.options.seed = seed;
    }
};

TEST(ExtractAction, TakesExactlyMinKEDistinctLinesInFileOrder)
{
    const std::string input = NumberedList(50);
    const auto all = Lines(input);
    for (std::int64_t k : {1, 7, 25, 49, 50, 51, 1000}) {
        for (std::size_t blockSize : {std::size_t(16), std::size_t(100), CJobTuning::kListBlockSize}) {
            ExtractRun e(input, k, blockSize);
            ASSERT_EQ(e.run.Run(), "");
            const auto got = Lines(ReadFile(e.dir.File("out")));
            const std::size_t expected = std::size_t(std::min<std::int64_t>(k, 50));
            ASSERT_EQ(got.size(), expected) << "k " << k << " block " << blockSize;
            // A subsequence of the input: distinct lines, in file order.
            std::size_t at = 0;
            for (const auto& line : got) {
                while (at < all.size() && all[at] != line)
                    ++at;
                ASSERT_LT(at, all.size()) << line << " out of order or not an input line";
                ++at;
            }
            EXPECT_EQ(e.run.job.Report().actions.at(0).extracted, expected);
            // Asked for more than the list holds: the results say so.
            const std::string line = k > 50 ? std::to_string(k) + " email(s) requested, only 50 in the list: all 50 kept\n\n"
                                            : std::to_string(expected) +
                                                  " random email(s) extracted from the list of 50 emails\n\n";
            EXPECT_EQ(e.run.Results(), "Extract random sublist:\n" + line);
            EXPECT_TRUE(NoTempFiles(e.dir));
        }
    }
}

// Every line must be equally likely to be picked, also when most lines are wanted and the list
// spans several blocks. Chi-squared over the per-line counts of many seeded runs, 19 degrees of
// freedom: 43.8 is the 0.1 per cent point.
TEST(ExtractAction, EveryLineEquallyLikely)
{
    const std::string input = NumberedList(20);
    const auto all = Lines(input);
    for (std::int64_t k : {3, 14}) {
        std::map<std::string, int> picked;
        const int runs = 2000;
        for (int r = 0; r < runs; ++r) {
            ExtractRun e(input, k, 40, std::uint64_t(r) + 1);
            ASSERT_EQ(e.run.Run(), "");
            for (const auto& line : Lines(ReadFile(e.dir.File("out"))))
                ++picked[line];
        }
        const double expected = double(runs) * double(k) / 20.0;
        double chi2 = 0;
        for (const auto& line : all) {
            const double d = picked[line] - expected;
            chi2 += d * d / expected;
        }
        EXPECT_LT(chi2, 43.8) << "k " << k;
    }
}

TEST(ExtractAction, CountsEntriesNotLineFeeds)
{
    struct Case {
        std::string input;
        std::int64_t k;
        std::string output;
        const char* result;
    } cases[] = {
        {"", 5, "", "5 email(s) requested, only 0 in the list: all 0 kept\n\n"},
        {"\n\na\n\nb\n\n", 5, "a\nb\n", "5 email(s) requested, only 2 in the list: all 2 kept\n\n"},
        {"a\r\n\r\nb", 3, "a\r\nb\r\n", "3 email(s) requested, only 2 in the list: all 2 kept\n\n"},
        {"a\nb", 2, "a\nb\n", "2 random email(s) extracted from the list of 2 emails\n\n"},
    };
    for (const Case& c : cases) {
        ExtractRun e(c.input, c.k, 8);
        ASSERT_EQ(e.run.Run(), "");
        EXPECT_EQ(ReadFile(e.dir.File("out")), c.output);
        EXPECT_EQ(e.run.Results(), std::string("Extract random sublist:\n") + c.result);
    }
}

TEST(ExtractAction, CancelInEitherPassLeavesNothing)
{
    for (const char* trigger : {"Reading emails...", "Extracting emails..."}) {
        test::TempDir dir;
        test::CancellingRunner run(dir, trigger, 2);
        WriteFile(dir.File("in"), NumberedList(30));
        WriteFile(dir.File("out"), "old\n");
        run.options.inputFile = dir.File("in");
        run.options.outputFile = dir.File("out");
        run.options.extractCount = 20;
        run.options.tuning.listBlockSize = 30;
        run.Run();
        EXPECT_TRUE(run.sink.Has(JobEventKind::Done)) << trigger;
        EXPECT_EQ(ReadFile(dir.File("out")), "old\n") << trigger;
        EXPECT_EQ(run.Results(), "Extract random sublist:\n") << trigger;
        EXPECT_TRUE(NoTempFiles(dir)) << trigger;
    }
}

// Rewrites the list when the counting pass reports its count, as another program might.
class RewritingSink : public test::RecordingSink {
public:
    RewritingSink(std::string file, std::string bytes) : m_file(std::move(file)), m_bytes(std::move(bytes)) {}
    void Post(CJobEvent event) override
    {
        if (event.kind == JobEventKind::Info2 && event.text.find("email(s) found") != std::string::npos &&
            event.text.find("extracted") == std::string::npos)
            WriteFile(m_file, m_bytes);
        RecordingSink::Post(std::move(event));
    }

private:
    std::string m_file;
    std::string m_bytes;
};

TEST(ExtractAction, ListChangedBetweenThePasses)
{
    for (int linesAfter : {40, 2}) {
        test::TempDir dir;
        RewritingSink sink(dir.File("in"), NumberedList(linesAfter));
        CProcessingJob job(&sink);
        CJobOptions options;
        options.tuning.tempDirectory = dir.Path().string();
        WriteFile(dir.File("in"), NumberedList(10));
        options.inputFile = dir.File("in");
        options.outputFile = dir.File("out");
        options.extractCount = 5;
        ASSERT_TRUE(job.Prepare(options));
        job.RunJob();
        EXPECT_EQ(sink.ErrorText(), "inconsistent input data :(") << linesAfter;
        EXPECT_FALSE(CFileSystem::Exists(dir.File("out")));
        EXPECT_TRUE(NoTempFiles(dir));
    }
}

TEST(ExtractAction, Errors)
{
    test::TempDir dir;
    WriteFile(dir.File("in"), NumberedList(10));
    auto runWith = [&](auto setup) {
        test::JobRunner run(dir);
        run.options.inputFile = dir.File("in");
        run.options.outputFile = dir.File("out");
        run.options.extractCount = 4;
        setup(run.options);
        std::string error = run.Run();
        CFaultInjector::DisarmAll();
        return error;
    };
    EXPECT_EQ(runWith([&](CJobOptions& o) { o.inputFile = dir.File("missing"); }), "failed to open file");
    EXPECT_EQ(runWith([&](CJobOptions& o) { o.tuning.tempDirectory = dir.File("missing"); }), "failed to get temp file name");
    // Two reads count the list; the third is the first of the second pass.
    EXPECT_EQ(runWith([](CJobOptions&) { CFaultInjector::Arm(CFaultInjector::Read, 3); }), "failed to read file");
    EXPECT_EQ(runWith([](CJobOptions&) { CFaultInjector::Arm(CFaultInjector::Write, 1); }), "failed to write data");
    // The output is new: linking it to its name is the replace step.
    EXPECT_EQ(runWith([](CJobOptions&) { CFaultInjector::Arm(CFaultInjector::Link, 1); }), "Failed to rename file");
    EXPECT_FALSE(CFileSystem::Exists(dir.File("out")));
    EXPECT_TRUE(NoTempFiles(dir));
}

} // namespace
