// tavro-cli under hostile conditions: two runs on one list, results that cannot be written, an
// interrupt while the list goes to a reader that does not read.

#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Waits (up to ten seconds) until another process holds an exclusive lock on `name`.
bool WaitForExclusiveLock(const std::string& name)
{
    for (int tries = 0; tries < 1000; ++tries) {
        const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        const bool held = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0)
            close(fd);
        if (held)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(TwoRuns, TheSecondOnOneListIsRefusedWhicheverStartsFirst)
{
    test::TempDir dir;
    std::string list;
    for (int i = 0; i < 200000; ++i)
        list += "user" + std::to_string((i * 7) % 200000) + "@d.com\n";
    const std::string refused =
        "tavro-cli: the list is in use by another run: " + dir.File("l.txt") + "\ntavro-cli: no file was changed\n";
    const std::vector<std::string> sort = {"-q", "--replace", "--sort", "email", dir.File("l.txt")};

    // The filter first: it waits for its filter file's writer, holding its locks meanwhile.
    test::WriteFile(dir.File("l.txt"), list);
    ASSERT_EQ(mkfifo(dir.File("blocked").c_str(), 0600), 0);
    test::CliResult filter, later;
    std::thread first([&] {
        filter = test::RunCli({"-q", "--replace", "--filter", dir.File("blocked"), dir.File("l.txt")});
    });
    EXPECT_TRUE(WaitForExclusiveLock(dir.File("l.txt")));
    later = test::RunCli(sort);
    { test::LateWriter writer(dir.File("blocked"), "user1@\n", std::chrono::milliseconds(0)); }
    first.join();
    EXPECT_EQ(later.exitCode, 1);
    EXPECT_EQ(later.err, refused);
    EXPECT_EQ(filter.exitCode, 0) << filter.err;
    EXPECT_EQ(test::ReadFile(dir.File("l.txt")).find("user1@"), std::string::npos);

    // The sort first, held still while the filter tries.
    test::WriteFile(dir.File("l.txt"), list);
    test::WriteFile(dir.File("filter"), "user1@\n");
    test::CliResult sorted = test::RunCli(sort, [&](pid_t pid) {
        EXPECT_TRUE(WaitForExclusiveLock(dir.File("l.txt")));
        kill(pid, SIGSTOP);
        later = test::RunCli({"-q", "--replace", "--filter", dir.File("filter"), dir.File("l.txt")});
        kill(pid, SIGCONT);
    });
    EXPECT_EQ(sorted.exitCode, 0) << sorted.err;
    EXPECT_EQ(later.exitCode, 1);
    EXPECT_EQ(later.err, refused);
}

// Runs tavro-cli with its standard output on `out` (closed when -1); returns the exit status
// and what it wrote on standard error.
std::pair<int, std::string> RunWithStandardOutput(const std::vector<std::string>& args, int out)
{
    test::TempDir errors;
    const std::string errFile = errors.File("err");
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        if (out >= 0)
            dup2(out, 1);
        else
            close(1);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        std::string exe = TAVRO_CLI_PATH;
        argv.push_back(exe.data());
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), test::ReadFile(errFile)};
}

TEST(OutputErrors, ResultsThatCannotBeWrittenAreAnError)
{
    test::TempDir dir;
    test::WriteFile(dir.File("l.txt"), "b@y\na@x\n");
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int out;
        std::string err;
    };
    const std::string placed = "tavro-cli: the list was written to " + dir.File("out") + "\n";
    const std::vector<Case> cases = {
        {"results to a full device", {"--sort", "email", "-o", dir.File("out"), dir.File("l.txt")}, full,
         "tavro-cli: write error: No space left on device\n" + placed},
        {"JSON to a full device", {"--json", "--sort", "email", "-o", dir.File("out"), dir.File("l.txt")}, full,
         "tavro-cli: write error: No space left on device\n" + placed},
        {"results to a closed standard output", {"--sort", "email", "-o", dir.File("out"), dir.File("l.txt")}, -1,
         "tavro-cli: write error: Bad file descriptor\n" + placed},
        {"the list to a full device", {"-q", "--sort", "email", "-o", "-", dir.File("l.txt")}, full,
         "tavro-cli: write error: No space left on device\n"},
        {"nothing to write: -q", {"-q", "--sort", "email", "-o", dir.File("out"), dir.File("l.txt")}, full, ""},
    };
    for (const Case& c : cases) {
        const auto [status, err] = RunWithStandardOutput(c.args, c.out);
        EXPECT_EQ(status, c.err.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
        EXPECT_EQ(test::ReadFile(dir.File("out")), "a@x\nb@y\n") << c.name;
    }
    close(full);
}

// The list goes to a reader that takes nothing: SIGTERM still stops the run at once.
TEST(OutputErrors, AnInterruptStopsTheListGoingToASlowReader)
{
    test::TempDir dir;
    std::string list;
    for (int i = 0; i < 100000; ++i)
        list += "user" + std::to_string(i) + "@d.com\n";
    test::WriteFile(dir.File("l.txt"), list);
    auto r = test::RunCli({"-q", "--sort", "email", "-o", "-", dir.File("l.txt")}, [](pid_t pid) {
        // Until the pipe is full and the run waits on it (nobody reads yet).
        const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
        for (int tries = 0; tries < 1000 && test::ReadFile(wchan).find("pipe_wait_writable") == std::string::npos; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(r.exitCode, 130);
    EXPECT_EQ(r.err, "tavro-cli: interrupted; no file was changed\n");
    EXPECT_LT(r.out.size(), list.size());
}

} // namespace
