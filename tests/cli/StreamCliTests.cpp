// Lists that can be read once only, through tavro-cli: standard input read from where it stands
// (merged among files, after a header a shell has read), FIFOs whose writer comes late, and
// lines that cannot be addresses, which stop the run with the target as it was.

#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(CliStreams, MergeTakesEveryByteOfStandardInputWhereverItStands)
{
    test::TempDir dir;
    test::WriteFile(dir.File("x"), "x");
    test::WriteFile(dir.File("y"), "y\r\n");
    const std::string x = dir.File("x"), y = dir.File("y");
    // More than a 20 MiB block through the pipe, without a final LF.
    std::string big;
    for (int i = 0; big.size() <= (std::size_t(21) << 20); ++i)
        big += "user" + std::to_string(i) + "@example.com\n";
    big += "last@example.com";
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        std::string standardInput;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"first, no final LF", {"-", x}, "a@x\nb@y", "a@x\nb@y\nx\n"},
        {"last, after a file without LF", {x, "-"}, "a@x\nb@y\n", "x\na@x\nb@y\n"},
        {"between, its CR LF decides", {x, "-", y}, "s1\r\ns2", "x\r\ns1\r\ns2\r\ny\r\n"},
        {"between, a file's CR LF decides", {y, "-", x}, "s1\ns2", "y\r\ns1\ns2\r\nx\r\n"},
        {"empty", {x, "-", x}, "", "x\nx\n"},
        {"more than a block", {x, "-", x}, big, "x\n" + big + "\nx\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-q", "--merge", "-o", dir.File("out")};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        auto r = test::RunCli(args, {}, &c.standardInput);
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        EXPECT_TRUE(test::ReadFile(dir.File("out")) == c.expected) << c.name;
    }
}

TEST(CliStreams, StandardInputGoesOnAfterTheHeaderAShellHasRead)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "header\nb@x\na@x\nb@x\n");
    test::WriteFile(dir.File("y"), "y\r\n");
    struct Case {
        std::string options;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"--sort email", "a@x\nb@x\nb@x\n"},
        {"--dedupe", "b@x\na@x\n"},
        {"--extract 5", "b@x\na@x\nb@x\n"},
        // After a file that decides the line end, the copy inside the kernel starts there too.
        {"--merge '" + dir.File("y") + "' -", "y\r\nb@x\na@x\nb@x\n"},
        {"--merge - '" + dir.File("y") + "'", "b@x\na@x\nb@x\ny\r\n"},
    };
    for (const Case& c : cases) {
        // The list is standard input itself, a regular file that stands past its first line.
        const bool merge = c.options.rfind("--merge", 0) == 0;
        const std::string command = "(read header; '" + std::string(TAVRO_CLI_PATH) + "' -q -o '" + dir.File("out") +
                                    "' " + c.options + (merge ? "" : " -") + ") < '" + dir.File("list") + "' > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << c.options;
        EXPECT_EQ(test::ReadFile(dir.File("out")), c.expected) << c.options;
    }
}

TEST(CliStreams, ASocketAsStandardInput)
{
    // A socket cannot be opened by name: it is read through the descriptor, here by an action
    // that reads its list twice (kept in a file first).
    test::TempDir dir;
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ends[1], 0);
        dup2(open("/dev/null", O_WRONLY), 1);
        execl(TAVRO_CLI_PATH, TAVRO_CLI_PATH, "-q", "--dedupe", "-o", dir.File("out").c_str(), "-", nullptr);
        _exit(127);
    }
    close(ends[1]);
    const std::string list = "b@x\na@x\nB@x\n";
    ASSERT_EQ(write(ends[0], list.data(), list.size()), ssize_t(list.size()));
    shutdown(ends[0], SHUT_WR);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ends[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "b@x\na@x\n");
}

TEST(CliStreams, AFifoWhoseWriterStartsASecondLater)
{
    const std::string list = "b@y\nA@x\nb@Y\nc@z\n";
    struct Case {
        const char* name;
        std::vector<std::string> args; // FIFO stands for the FIFO, LIST for a file with the list
        std::string written;           // what the writer puts in the FIFO
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"list, read once", {"--sort", "email", "FIFO"}, list, "A@x\nb@Y\nb@y\nc@z\n"},
        {"list, read twice", {"--dedupe", "FIFO"}, list, "b@y\nA@x\nc@z\n"},
        {"filter file, read twice", {"--filter", "FIFO", "LIST"}, "b@\n", "A@x\nc@z\n"},
        {"merge input", {"--merge", "LIST", "FIFO", "LIST"}, "m@x", list + "m@x\n" + list},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
        test::WriteFile(dir.File("list"), list);
        std::vector<std::string> args = {"-q", "-o", dir.File("out")};
        for (const std::string& a : c.args)
            args.push_back(a == "FIFO" ? dir.File("fifo") : a == "LIST" ? dir.File("list") : a);
        test::CliResult r;
        {
            test::LateWriter writer(dir.File("fifo"), c.written, std::chrono::seconds(1));
            r = test::RunCli(args);
        }
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        EXPECT_EQ(test::ReadFile(dir.File("out")), c.expected) << c.name;
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"fifo", "list", "out"})) << c.name;
    }
}

TEST(CliStreams, ALineThatCannotBeAnAddressStopsTheRunAndLeavesTheTarget)
{
    test::TempDir dir;
    test::WriteFile(dir.File("mac"), "a@x\rb@y\rc@z\r");
    test::WriteFile(dir.File("cr"), "a@x\nb@y\n\nc@\rz\n");
    std::string longLine = "a@x\n" + std::string((std::size_t(20) << 20) + 1, 'y') + "\nc@z\n";
    test::WriteFile(dir.File("long"), longLine);
    test::WriteFile(dir.File("good"), "a@x\n");
    const std::string mac = "a@x\rb@y\rc@z\r";
    struct Case {
        std::vector<std::string> args;
        std::string standardInput;
        std::string message; // after "tavro-cli: line too long or not ended by a line feed: "
    };
    const std::vector<Case> cases = {
        {{"--sort", "email", "-o", dir.File("out"), dir.File("mac")}, "", dir.File("mac") + ": line 1, byte 4"},
        {{"--replace", "--filter", dir.File("good"), dir.File("mac")}, "", dir.File("mac") + ": line 1, byte 4"},
        {{"--include", "me@here", "--every", "1", "-o", dir.File("out"), dir.File("cr")}, "",
         dir.File("cr") + ": line 4, byte 12"},
        {{"--dedupe", "-o", dir.File("out"), dir.File("long")}, "", dir.File("long") + ": line 2, byte 5"},
        {{"--filter", "/dev/zero", "-o", dir.File("out"), dir.File("good")}, "", "/dev/zero: line 1, byte 1"},
        {{"--extract", "1", "-o", dir.File("out"), "-"}, mac, "/dev/stdin: line 1, byte 4"},
    };
    for (const Case& c : cases) {
        test::WriteFile(dir.File("out"), "before\n");
        auto r = test::RunCli(c.args, {}, &c.standardInput);
        EXPECT_EQ(r.exitCode, 1) << test::Joined(c.args);
        EXPECT_EQ(r.err, "tavro-cli: line too long or not ended by a line feed: " + c.message +
                             "\ntavro-cli: no file was changed\n")
            << test::Joined(c.args);
        EXPECT_EQ(test::ReadFile(dir.File("out")), "before\n") << test::Joined(c.args);
        EXPECT_EQ(test::ReadFile(dir.File("mac")), mac);
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cr", "good", "long", "mac", "out"})) << test::Joined(c.args);
    }
}

} // namespace
