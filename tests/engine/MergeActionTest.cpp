#include "platform/CFaultInjector.h"
#include "platform/CFileSystem.h"
#include "ListActionTestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::NoTempFiles;
using test::ReadFile;
using test::WriteFile;

struct MergeCase {
    const char* name;
    std::vector<std::string> files;
    std::size_t blockSize;
    std::string expected;
};

void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.name;
}

class MergeDelimiter : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeDelimiter, AppendsTheChosenDelimiterAfterFilesWithoutOne)
{
    const MergeCase& c = GetParam();
    test::TempDir dir;
    test::JobRunner run(dir);
    run.options.merge = true;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        WriteFile(dir.File("f" + std::to_string(i)), c.files[i]);
        run.options.mergeFiles.push_back(dir.File("f" + std::to_string(i)));
    }
    run.options.outputFile = dir.File("out");
    run.options.tuning.listBlockSize = c.blockSize;
    ASSERT_EQ(run.Run(), "");
    EXPECT_EQ(ReadFile(dir.File("out")), c.expected);
    EXPECT_EQ(run.Results(), std::to_string(c.files.size()) + " files merged\n\n");
    EXPECT_TRUE(NoTempFiles(dir));
}

const std::size_t kBig = CJobTuning::kListBlockSize;

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeDelimiter,
    ::testing::Values(
        MergeCase{"FirstWithoutFinalLf", {"a\nb", "c\n"}, kBig, "a\nb\nc\n"},
        MergeCase{"FirstLineDecidesLf", {"a\nb\r\nc", "d"}, kBig, "a\nb\r\nc\nd\n"},
        MergeCase{"FirstWithoutLfLaterCrLf", {"a", "b\r\nc\r\n"}, kBig, "a\r\nb\r\nc\r\n"},
        MergeCase{"NoLfAnywhere", {"a", "b", "c\r"}, kBig, "a\nb\nc\r\n"},
        MergeCase{"EmptyFirstDecidesNothing", {"", "x\r\ny", "z"}, kBig, "x\r\ny\r\nz\r\n"},
        MergeCase{"SameNameTwiceAndEmptyFiles", {"a\n", "", "b"}, kBig, "a\nb\n"},
        MergeCase{"TwoOwedBeforeTheFirstLf", {"a", "b", "c\r\nd"}, kBig, "a\r\nb\r\nc\r\nd\r\n"},
        // Blocks of 4: the first LF of the merged bytes decides, in whatever block it comes.
        MergeCase{"FirstLfPastTheFirstBlock", {"abcdef\r\nx", "g\n"}, 4, "abcdef\r\nx\r\ng\n"},
        MergeCase{"FirstLineOfTheFirstFileDecides", {"0123456789\n0123", "45\r\n"}, 4, "0123456789\n0123\n45\r\n"},
        MergeCase{"CrLfAcrossBlocks", {"abc\r\nd", "e"}, 4, "abc\r\nd\r\ne\r\n"},
        // An owed line end waits for at most a buffer of bytes behind it; then it is a LF.
        MergeCase{"NoLfInTheBufferBehindAnOwedLineEnd", {"a", "bcdefgh\r\n", "i"}, 4, "a\nbcdefgh\r\ni\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeAction, OutputMayBeOneOfTheInputs)
{
    test::TempDir dir;
    test::JobRunner run(dir);
    WriteFile(dir.File("a"), "a1\na2\n");
    WriteFile(dir.File("b"), "b1\n");
    run.options.merge = true;
    run.options.mergeFiles = {dir.File("a"), dir.File("b"), dir.File("a")};
    run.options.outputFile = dir.File("a");
    run.options.inputFile = dir.File("untouched");
    run.options.tuning.listBlockSize = 3;
    ASSERT_EQ(run.Run(), "");
    EXPECT_EQ(ReadFile(dir.File("a")), "a1\na2\nb1\na1\na2\n");
    EXPECT_EQ(run.Results(), "3 files merged\n\n");
}

// Files after the first are copied inside the kernel when it can copy between the lists and
// the temporary file, and through memory otherwise; the result is the same.
TEST(MergeAction, TemporaryFileOnAnotherFilesystem)
{
    if (!CFileSystem::IsWritableDirectory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm";
    std::string shm = "/dev/shm/tavro-merge-XXXXXX";
    ASSERT_NE(mkdtemp(shm.data()), nullptr);
    for (const std::string& tempDir : {std::string(), shm}) {
        test::TempDir dir;
        test::JobRunner run(dir);
        if (!tempDir.empty())
            run.options.tuning.tempDirectory = tempDir;
        WriteFile(dir.File("a"), "a1\r\na2");
        WriteFile(dir.File("b"), "b1\r\nb2");
        WriteFile(dir.File("c"), "c1\n");
        run.options.merge = true;
        run.options.mergeFiles = {dir.File("a"), dir.File("b"), dir.File("c"), dir.File("b")};
        run.options.outputFile = dir.File("out");
        run.options.tuning.listBlockSize = 4;
        ASSERT_EQ(run.Run(), "");
        EXPECT_EQ(ReadFile(dir.File("out")), "a1\r\na2\r\nb1\r\nb2\r\nc1\nb1\r\nb2\r\n") << tempDir;
    }
    std::filesystem::remove_all(shm);
}

TEST(MergeAction, CancelLeavesOutputAndRemovesTemporaryFile)
{
    for (const char* trigger : {"Merging data...", "1 file(s) merged"}) {
        test::TempDir dir;
        test::CancellingRunner run(dir, trigger, 1);
        WriteFile(dir.File("a"), "a1\na2\n");
        WriteFile(dir.File("b"), "b1\n");
        WriteFile(dir.File("out"), "old\n");
        run.options.merge = true;
        run.options.mergeFiles = {dir.File("a"), dir.File("b")};
        run.options.outputFile = dir.File("out");
        run.options.tuning.listBlockSize = 3;
        run.Run();
        EXPECT_TRUE(run.sink.Has(JobEventKind::Done)) << trigger;
        EXPECT_EQ(ReadFile(dir.File("out")), "old\n") << trigger;
        EXPECT_EQ(run.Results(), "") << trigger;
        EXPECT_TRUE(NoTempFiles(dir)) << trigger;
    }
}

TEST(MergeAction, Errors)
{
    test::TempDir dir;
    WriteFile(dir.File("a"), "a0\na1");
    WriteFile(dir.File("b"), "b1\n");
    WriteFile(dir.File("out"), "old\n");
    auto runWith = [&](auto setup) {
        test::JobRunner run(dir);
        run.options.merge = true;
        run.options.mergeFiles = {dir.File("a"), dir.File("b")};
        run.options.outputFile = dir.File("out");
        setup(run.options);
        std::string error = run.Run();
        CFaultInjector::DisarmAll();
        return error;
    };
    EXPECT_EQ(runWith([&](CJobOptions& o) { o.mergeFiles[1] = dir.File("missing"); }),
              "failed to open input file for reading");
    EXPECT_EQ(runWith([&](CJobOptions& o) { o.tuning.tempDirectory = dir.File("missing"); }), "failed to get temp file name");
    EXPECT_EQ(runWith([](CJobOptions&) { CFaultInjector::Arm(CFaultInjector::Read, 1); }),
              "failed to read from file");
    EXPECT_EQ(runWith([](CJobOptions&) { CFaultInjector::Arm(CFaultInjector::Write, 1); }),
              "failed to write into file");
    // The delimiter after "a1" is the second write.
    EXPECT_EQ(runWith([](CJobOptions&) { CFaultInjector::Arm(CFaultInjector::Write, 2); }),
              "failed to write info file");
    EXPECT_EQ(runWith([](CJobOptions&) { CFaultInjector::Arm(CFaultInjector::Rename, 1); }),
              "Failed to rename file");
    EXPECT_EQ(ReadFile(dir.File("out")), "old\n");
    EXPECT_TRUE(NoTempFiles(dir));
}

} // namespace
