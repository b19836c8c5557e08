#include "platform/CFaultInjector.h"
#include "platform/CFileSystem.h"
#include "core/CPartNamePattern.h"
#include "ListActionTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using test::NoTempFiles;
using test::ReadFile;
using test::WriteFile;

TEST(PartNamePattern, NumberGoesBeforeTheExtensionOfTheLastComponent)
{
    struct Case {
        const char* base;
        const char* first;
    } cases[] = {
        {"/lists/out.txt", "/lists/out1.txt"},
        {"/lists/out", "/lists/out.1"},
        {"/lists/out.", "/lists/out.1"},
        {"/lists/.txt", "/lists/.txt.1"},
        {"/lists/.", "/lists/.1"},
        {"/li.sts/out", "/li.sts/out.1"},
        {"/lists/a.tar.gz", "/lists/a.tar1.gz"},
        {"out.txt", "out1.txt"},
        {".txt", ".txt.1"},
        {"/lists/%d%s.txt", "/lists/%d%s1.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPartNamePattern(c.base).Name(1), c.first) << c.base;
    EXPECT_EQ(CPartNamePattern("/lists/out.txt").Name(12), "/lists/out12.txt");
}

struct SplitFixture : ::testing::Test {
    test::TempDir dir;
    test::JobRunner run{dir};

    void Prepare(const std::string& input, bool byEmails, std::int64_t size, std::size_t blockSize = 1 << 20)
    {
        WriteFile(dir.File("in"), input);
        run.options.inputFile = dir.File("in");
        run.options.outputFile = dir.File("out.txt");
        run.options.split = CJobOptions::Split{(byEmails) ? SplitMode::ByEmails : SplitMode::BySize, std::uint64_t(size)};
        run.options.tuning.listBlockSize = blockSize;
    }
    std::vector<std::string> Parts() const
    {
        std::vector<std::string> parts;
        for (int p = 1; CFileSystem::Exists(dir.File("out" + std::to_string(p) + ".txt")); ++p)
            parts.push_back(ReadFile(dir.File("out" + std::to_string(p) + ".txt")));
        return parts;
    }
    static std::string Joined(const std::vector<std::string>& parts)
    {
        std::string all;
        for (const auto& p : parts)
            all += p;
        return all;
    }
    static std::string Result(int parts)
    {
        return "Split list:\nEmail list was split into " + std::to_string(parts) + " parts\n\n";
    }
};

TEST_F(SplitFixture, ByEmailsFullPartsAndRest)
{
    struct Case {
        std::string input;
        std::vector<std::string> parts;
    } cases[] = {
        {"a\nb\nc\nd\ne\n", {"a\nb\n", "c\nd\n", "e\n"}},
        {"a\nb\nc\nd\n", {"a\nb\n", "c\nd\n"}},
        {"", {}},
        // Empty lines go wherever they fall; a last line gets the file's delimiter.
        {"a\n\nb\n\nc\r\nd", {"a\nb\n", "c\r\nd\n"}},
        {"a\r\nb\r\nc", {"a\r\nb\r\n", "c\r\n"}},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        test::JobRunner r(d);
        WriteFile(d.File("in"), c.input);
        r.options.inputFile = d.File("in");
        r.options.outputFile = d.File("out.txt");
        r.options.split = CJobOptions::Split{(true) ? SplitMode::ByEmails : SplitMode::BySize, std::uint64_t(2)};
        ASSERT_EQ(r.Run(), "");
        for (std::size_t p = 0; p < c.parts.size(); ++p)
            EXPECT_EQ(ReadFile(d.File("out" + std::to_string(p + 1) + ".txt")), c.parts[p]);
        EXPECT_FALSE(CFileSystem::Exists(d.File("out" + std::to_string(c.parts.size() + 1) + ".txt")));
        EXPECT_EQ(r.Results(), Result(int(c.parts.size())));
        EXPECT_FALSE(CFileSystem::Exists(d.File("out.txt")));
    }
}

TEST_F(SplitFixture, ByEmailsAcrossBlocksKeepsCountsAndOrder)
{
    std::string input;
    for (int i = 0; i < 100; ++i)
        input += "user" + std::to_string(i) + "@example.com\n";
    Prepare(input, true, 7, 45);
    ASSERT_EQ(run.Run(), "");
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 15u);
    for (std::size_t p = 0; p < parts.size(); ++p)
        EXPECT_EQ(std::count(parts[p].begin(), parts[p].end(), '\n'), p + 1 < parts.size() ? 7 : 2);
    EXPECT_EQ(Joined(parts), input);
    EXPECT_EQ(run.Results(), Result(15));
}

TEST_F(SplitFixture, PartsAreNamedAfterTheInputWhenReplacing)
{
    Prepare("a\nb\nc\n", true, 2);
    run.options.replaceInput = true;
    run.options.outputFile.clear();
    WriteFile(dir.File("in3"), "older run\n");
    ASSERT_EQ(run.Run(), "");
    EXPECT_EQ(ReadFile(dir.File("in.1")), "a\nb\n");
    EXPECT_EQ(ReadFile(dir.File("in.2")), "c\n");
    EXPECT_EQ(ReadFile(dir.File("in")), "a\nb\nc\n");
    EXPECT_FALSE(CFileSystem::Exists(dir.File("in.3")));
}

TEST_F(SplitFixture, BySizeFillsPartsWithWholeLines)
{
    std::string line(99, 'x');
    line += '\n';
    std::string input;
    for (int i = 0; i < 25; ++i)
        input += line;
    Prepare(input, false, 1024);
    ASSERT_EQ(run.Run(), "");
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].size(), 1000u);
    EXPECT_EQ(parts[1].size(), 1000u);
    EXPECT_EQ(parts[2].size(), 500u);
    EXPECT_EQ(run.Results(), Result(3));
}

// Parts joined are the input byte for byte; every part holds whole lines and no more than the
// part size, and could not have taken the next line.
void CheckSizeSplit(const std::string& input, const std::vector<std::string>& parts, std::size_t partSize)
{
    std::string all;
    for (const auto& p : parts)
        all += p;
    ASSERT_EQ(all, input);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        ASSERT_FALSE(p.empty());
        if (i + 1 < parts.size()) {
            ASSERT_EQ(p.back(), '\n') << "part " << i + 1;
            std::size_t nextLine = parts[i + 1].find('\n');
            nextLine = nextLine == std::string::npos ? parts[i + 1].size() : nextLine + 1;
            ASSERT_GT(p.size() + nextLine, partSize) << "part " << i + 1 << " could take the next line";
        }
        if (p.size() > partSize) {
            // A line that fits nowhere: alone in its part.
            ASSERT_EQ(p.find('\n'), p.size() - 1 + (p.back() == '\n' ? 0 : 1)) << "part " << i + 1;
        }
    }
}

TEST_F(SplitFixture, BySizeWithLinesStraddlingBuffers)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        std::string input;
        const int lines = int(rng() % 60);
        for (int i = 0; i < lines; ++i) {
            input += std::string(1 + rng() % 30, char('a' + i % 26));
            input += rng() % 4 == 0 ? "\r\n" : "\n";
            if (rng() % 10 == 0)
                input += "\n";
        }
        if (rng() % 3 == 0)
            input += "tail";
        const std::size_t partSize = 10 + rng() % 90;
        // Lines of up to 32 bytes with their CR LF, so each fits in a block.
        const std::size_t bufferSize = 31 + rng() % 70;
        test::TempDir d;
        test::JobRunner r(d);
        WriteFile(d.File("in"), input);
        r.options.inputFile = d.File("in");
        r.options.outputFile = d.File("p");
        r.options.split = CJobOptions::Split{(false) ? SplitMode::ByEmails : SplitMode::BySize, std::uint64_t(std::int64_t(partSize))};
        r.options.tuning.listBlockSize = bufferSize;
        ASSERT_EQ(r.Run(), "");
        std::vector<std::string> parts;
        for (int p = 1; CFileSystem::Exists(d.File("p." + std::to_string(p))); ++p)
            parts.push_back(ReadFile(d.File("p." + std::to_string(p))));
        SCOPED_TRACE("round " + std::to_string(round));
        CheckSizeSplit(input, parts, partSize);
        EXPECT_EQ(r.Results(), Result(int(parts.size())));
    }
}

TEST_F(SplitFixture, BySizeLongLinesGetPartsOfTheirOwn)
{
    const std::string longer(50, 'L'); // longer than the part size
    const std::string huge(64, 'H');   // and as long as the block
    const std::string input = "a\nb\n" + longer + "\nc\n" + huge + "\nd\n" + huge;
    Prepare(input, false, 20, 64);
    ASSERT_EQ(run.Run(), "");
    auto parts = Parts();
    std::vector<std::string> expected = {"a\nb\n", longer + "\n", "c\n", huge + "\n", "d\n", huge};
    EXPECT_EQ(parts, expected);
}

TEST_F(SplitFixture, BySizeEdgeFiles)
{
    struct Case {
        std::string input;
        std::int64_t size;
        std::vector<std::string> parts;
    } cases[] = {
        {"", 10, {}},
        {"abc\ndef", 100, {"abc\ndef"}},
        {"abc\ndef", 7, {"abc\ndef"}},            // the rest fits exactly
        {"abc\ndefg", 7, {"abc\n", "defg"}},
        {"no line end at all", 5, {"no line end at all"}},
        {"ab\ncd\n", 3, {"ab\n", "cd\n"}},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        test::JobRunner r(d);
        WriteFile(d.File("in"), c.input);
        r.options.inputFile = d.File("in");
        r.options.outputFile = d.File("p");
        r.options.split = CJobOptions::Split{(false) ? SplitMode::ByEmails : SplitMode::BySize, std::uint64_t(c.size)};
        r.options.tuning.listBlockSize = 32;
        ASSERT_EQ(r.Run(), "") << c.input;
        std::vector<std::string> parts;
        for (int p = 1; CFileSystem::Exists(d.File("p." + std::to_string(p))); ++p)
            parts.push_back(ReadFile(d.File("p." + std::to_string(p))));
        EXPECT_EQ(parts, c.parts) << c.input;
    }
}

TEST_F(SplitFixture, APartNamedLikeTheListStopsBeforeTruncatingIt)
{
    // List "out2.txt", parts named after "out.txt": the second part would be the list itself.
    for (bool byEmails : {true, false}) {
        const std::string list = "a@x\nb@y\nc@z\nd@w\n";
        WriteFile(dir.File("out2.txt"), list);
        Prepare(list, byEmails, byEmails ? 1 : 4);
        run.options.inputFile = dir.File("out2.txt");
        EXPECT_EQ(run.Run(), "failed to open output file for writing") << byEmails;
        EXPECT_EQ(ReadFile(dir.File("out2.txt")), list) << byEmails;
    }
}

// Parts on another filesystem than the list: each is written unnamed where it goes.
TEST(SplitAction, BySizeIntoAnotherFilesystem)
{
    if (!CFileSystem::IsWritableDirectory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm";
    test::TempDir dir;
    std::string pattern = "/dev/shm/tavro-split-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string target = pattern + "/out";
    std::string input;
    for (int i = 0; i < 3000; ++i)
        input += "user" + std::to_string(i) + "@example.com\n";
    test::JobRunner run(dir);
    WriteFile(dir.File("in"), input);
    run.options.inputFile = dir.File("in");
    run.options.outputFile = target;
    run.options.split = CJobOptions::Split{(false) ? SplitMode::ByEmails : SplitMode::BySize, std::uint64_t(10000)};
    EXPECT_EQ(run.Run(), "");
    std::string joined;
    int parts = 0;
    for (; CFileSystem::Exists(target + "." + std::to_string(parts + 1)); ++parts)
        joined += ReadFile(target + "." + std::to_string(parts + 1));
    std::filesystem::remove_all(pattern);
    EXPECT_EQ(parts, 7);
    EXPECT_EQ(joined, input);
}

TEST(SplitAction, CancelKeepsOnlyFinishedPartsAndAddsNoResult)
{
    for (bool byEmails : {true, false}) {
        test::TempDir dir;
        test::CancellingRunner run(dir, "Creating part 2...", 1);
        WriteFile(dir.File("in"), "aa\nbb\ncc\ndd\nee\nff\n");
        run.options.inputFile = dir.File("in");
        run.options.outputFile = dir.File("out");
        run.options.split = CJobOptions::Split{(byEmails) ? SplitMode::ByEmails : SplitMode::BySize, std::uint64_t(byEmails ? 1 : 3)};
        run.options.tuning.listBlockSize = 6;
        run.Run();
        EXPECT_TRUE(run.sink.Has(JobEventKind::Done));
        EXPECT_EQ(ReadFile(dir.File("out.1")), "aa\n");
        // The part written when the cancel came is named only if it was complete (by count it
        // is, within the block; by size the cancel comes before its line).
        const bool second = CFileSystem::Exists(dir.File("out.2"));
        if (second) {
            EXPECT_EQ(ReadFile(dir.File("out.2")), "bb\n");
        }
        EXPECT_FALSE(CFileSystem::Exists(dir.File("out.3")));
        EXPECT_EQ(run.Results(), "Split list:\n");
        EXPECT_EQ(run.job.Report().actions.at(0).parts, second ? 2u : 1u);
        EXPECT_EQ(run.job.Report().actions.at(0).lastPart, dir.File(second ? "out.2" : "out.1"));
    }
}

TEST(SplitAction, Errors)
{
    for (bool byEmails : {true, false}) {
        test::TempDir dir;
        WriteFile(dir.File("in"), "a\nb\nc\n");
        auto runWith = [&](auto setup) {
            test::JobRunner run(dir);
            run.options.inputFile = dir.File("in");
            run.options.outputFile = dir.File("out");
            run.options.split = CJobOptions::Split{(byEmails) ? SplitMode::ByEmails : SplitMode::BySize, std::uint64_t(byEmails ? 2 : 4)};
            setup(run.options);
            std::string error = run.Run();
            CFaultInjector::DisarmAll();
            return error;
        };
        EXPECT_EQ(runWith([&](CJobOptions& o) { o.inputFile = dir.File("missing"); }),
                  byEmails ? "failed to open file" : "failed to open file for reading");
        // Found before any work.
        EXPECT_EQ(runWith([&](CJobOptions& o) { o.outputFile = dir.File("no-dir/out"); }), "failed to open file");
        EXPECT_EQ(runWith([](CJobOptions&) { CFaultInjector::Arm(CFaultInjector::Read, 1); }),
                  byEmails ? "failed to read file" : "failed to read data");
        EXPECT_EQ(runWith([](CJobOptions&) { CFaultInjector::Arm(CFaultInjector::Write, 2); }),
                  "failed to write data");
        // The part finished before the failure stays.
        EXPECT_EQ(ReadFile(dir.File("out.1")), "a\nb\n");
    }
}

} // namespace
