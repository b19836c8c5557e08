#include "platform/CFaultInjector.h"
#include "platform/CFileSystem.h"
#include "ListActionTestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::ReadFile;
using test::WriteFile;

using test::NoTempFiles;

struct IncludeCase {
    const char* name;
    std::string input;
    std::int64_t period;
    std::size_t blockSize;
    std::string expected;
    const char* result;
};

void PrintTo(const IncludeCase& c, std::ostream* os)
{
    *os << c.name;
}

class IncludeLayout : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(IncludeLayout, InsertsAfterEveryNthEmail)
{
    const IncludeCase& c = GetParam();
    test::TempDir dir;
    test::JobRunner run(dir);
    WriteFile(dir.File("in"), c.input);
    run.options.inputFile = dir.File("in");
    run.options.outputFile = dir.File("out");
    run.options.include = CJobOptions::Include{"x@y.z", std::uint64_t(c.period)};
    run.options.tuning.listBlockSize = c.blockSize;

    ASSERT_EQ(run.Run(), "");
    EXPECT_EQ(ReadFile(dir.File("out")), c.expected);
    EXPECT_EQ(ReadFile(dir.File("in")), c.input);
    EXPECT_EQ(run.job.Report().actions.at(0).target, dir.File("out"));
    EXPECT_EQ(run.Results(), std::string("Include email into the list:\n") + c.result);
    EXPECT_TRUE(NoTempFiles(dir));
}

const std::size_t kBig = CJobTuning::kListBlockSize;

INSTANTIATE_TEST_SUITE_P(
    Cases, IncludeLayout,
    ::testing::Values(
        IncludeCase{"PeriodTwo", "a\nb\nc\nd\ne\n", 2, kBig, "a\nb\nx@y.z\nc\nd\nx@y.z\ne\n",
                    "Email 'x@y.z' is included 2 time(s) into the list of 5 emails\n\n"},
        IncludeCase{"PeriodOneAlsoAfterLast", "a\nb\n", 1, kBig, "a\nx@y.z\nb\nx@y.z\n",
                    "Email 'x@y.z' is included 2 time(s) into the list of 2 emails\n\n"},
        IncludeCase{"PeriodLargerThanList", "a\nb\nc\n", 10, kBig, "a\nb\nc\n",
                    "Email 'x@y.z' is included 0 time(s) into the list of 3 emails\n\n"},
        // Blocks of 12 bytes: a1..d4 in the first, so the second insertion follows f6.
        IncludeCase{"PeriodRunsAcrossBlocks", "a1\nb2\nc3\nd4\ne5\nf6\ng7\n", 3, 12,
                    "a1\nb2\nc3\nx@y.z\nd4\ne5\nf6\nx@y.z\ng7\n",
                    "Email 'x@y.z' is included 2 time(s) into the list of 7 emails\n\n"},
        IncludeCase{"CrLfDelimiter", "a\r\nb\r\nc\r\n", 2, kBig, "a\r\nb\r\nx@y.z\r\nc\r\n",
                    "Email 'x@y.z' is included 1 time(s) into the list of 3 emails\n\n"},
        IncludeCase{"LastLineCompletedLf", "a\nb", 2, kBig, "a\nb\nx@y.z\n",
                    "Email 'x@y.z' is included 1 time(s) into the list of 2 emails\n\n"},
        IncludeCase{"LastLineCompletedCrLf", "a\r\nb", 2, kBig, "a\r\nb\r\nx@y.z\r\n",
                    "Email 'x@y.z' is included 1 time(s) into the list of 2 emails\n\n"},
        // Empty lines go wherever they fall, inside a range too.
        IncludeCase{"EmptyLines", "\na\n\nb\n\nc\n\n", 2, kBig, "a\nb\nx@y.z\nc\n",
                    "Email 'x@y.z' is included 1 time(s) into the list of 3 emails\n\n"},
        // A CR that ends the file is the last line's own: the email after it takes the list's
        // line end.
        IncludeCase{"LastLineEndsInCrLfStyle", "a\nb\r", 1, kBig, "a\nx@y.z\nb\r\nx@y.z\n",
                    "Email 'x@y.z' is included 2 time(s) into the list of 2 emails\n\n"},
        IncludeCase{"LastLineEndsInCrCrLfStyle", "a\r\nb\r", 1, kBig, "a\r\nx@y.z\r\nb\r\nx@y.z\r\n",
                    "Email 'x@y.z' is included 2 time(s) into the list of 2 emails\n\n"},
        IncludeCase{"EmptyList", "", 3, kBig, "",
                    "Email 'x@y.z' is included 0 time(s) into the list of 0 emails\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IncludeAction, CancelLeavesTargetAndRemovesTemporaryFile)
{
    test::TempDir dir;
    test::CancellingRunner run(dir, "Writing emails...", 2);
    WriteFile(dir.File("in"), "a\nb\nc\nd\ne\nf\n");
    WriteFile(dir.File("out"), "old\n");
    run.options.inputFile = dir.File("in");
    run.options.outputFile = dir.File("out");
    run.options.include = CJobOptions::Include{"x@y.z", 1};
    run.options.tuning.listBlockSize = 4;

    run.Run();
    EXPECT_TRUE(run.sink.Has(JobEventKind::Done));
    EXPECT_EQ(ReadFile(dir.File("out")), "old\n");
    EXPECT_EQ(run.job.Report().actions.at(0).target, "");
    EXPECT_EQ(run.Results(), "Include email into the list:\n");
    EXPECT_TRUE(NoTempFiles(dir));
}

TEST(IncludeAction, Errors)
{
    test::TempDir dir;
    WriteFile(dir.File("in"), "a\nb\nc\n");
    auto prepare = [&](test::JobRunner& run) {
        run.options.inputFile = dir.File("in");
        run.options.outputFile = dir.File("out");
        run.options.include = CJobOptions::Include{"x@y.z", 1};
    };
    {
        test::JobRunner run(dir);
        prepare(run);
        run.options.inputFile = dir.File("missing");
        EXPECT_EQ(run.Run(), "failed to open file");
    }
    {
        test::JobRunner run(dir);
        prepare(run);
        run.options.tuning.tempDirectory = dir.File("no-such-dir");
        EXPECT_EQ(run.Run(), "failed to get temp file name");
    }
    {
        test::JobRunner run(dir);
        prepare(run);
        CFaultInjector::Arm(CFaultInjector::Write, 1);
        EXPECT_EQ(run.Run(), "failed to write data");
        CFaultInjector::DisarmAll();
    }
    {
        test::JobRunner run(dir);
        prepare(run);
        // The output is new: linking it to its name is the replace step.
        CFaultInjector::Arm(CFaultInjector::Link, 1);
        EXPECT_EQ(run.Run(), "Failed to rename file");
        CFaultInjector::DisarmAll();
    }
    EXPECT_FALSE(CFileSystem::Exists(dir.File("out")));
    EXPECT_TRUE(NoTempFiles(dir));
}

} // namespace
