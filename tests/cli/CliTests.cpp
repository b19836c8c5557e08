#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

TEST(Cli, FiltersAListAndPrintsTheResults)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "a@spam.com\nb@ok.com\nc@SpAm.org\n");
    test::WriteFile(dir.File("filter"), " spam \n");
    auto r = test::RunCli({"--filter", dir.File("filter"), "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "b@ok.com\n");
    EXPECT_EQ(r.out.rfind("Filter list:\n2 email(s) denied from the list of 3 emails while filtering\n\nProcessing has taken ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.err, ""); // not a terminal: no progress
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"filter", "list", "out"}));
}

TEST(Cli, ReplaceRewritesTheInput)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "a@x.com\r\nb@y.com\r\n");
    test::WriteFile(dir.File("filter"), "x.COM\r\n");
    auto r = test::RunCli({"-q", "--replace", "--filter", dir.File("filter"), dir.File("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("list")), "b@y.com\r\n");
}

TEST(Cli, HelpAndVersion)
{
    auto help = test::RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--filter FILE"), std::string::npos);
    auto version = test::RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tavro-cli 1.0.0\n");
}

TEST(Cli, EngineErrorExitsWithOneAndLeavesNoFile)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "a@b.c\n");
    auto r = test::RunCli({"--filter", dir.File("missing"), "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(r.exitCode, 1);
    // The fixed text, the file and the system's reason on one line, then what the run left.
    EXPECT_EQ(r.err, "tavro-cli: failed to open file: " + dir.File("missing") + ": No such file or directory\n"
                     "tavro-cli: no file was changed\n");
    // Only completed steps print results.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"list"});
}

TEST(Cli, InterruptCancelsAndLeavesTheTargetAsItWas)
{
    // The list is a FIFO that the test holds open, so the run waits inside its first block
    // until the test lets it go.
    test::TempDir dir;
    test::WriteFile(dir.File("filter"), "spam\n");
    test::WriteFile(dir.File("out"), "old result\n");
    ASSERT_EQ(mkfifo(dir.File("list").c_str(), 0600), 0);
    int fd = open(dir.File("list").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "a@b.c\n", 6), 6);
    auto r = test::RunCli({"--filter", dir.File("filter"), "-o", dir.File("out"), dir.File("list")}, [&](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(pid, SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        close(fd);
    });
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "old result\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"filter", "list", "out"}));
}

} // namespace
