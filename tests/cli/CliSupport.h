#pragma once

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The arguments of a command line, for a failure's message.
inline std::string Joined(const std::vector<std::string>& args)
{
    std::string joined;
    for (const auto& a : args)
        joined += a + " ";
    return joined;
}

// Runs tavro-cli with `args`. `whileRunning`, when given, is called with the child's pid
// right after it started (to send it signals); output is collected until it exits. `input`,
// when given, is what the child reads on its standard input (a pipe), else it reads nothing.
inline CliResult RunCli(const std::vector<std::string>& args,
                        const std::function<void(pid_t)>& whileRunning = {},
                        const std::string* input = nullptr)
{
    int outPipe[2], errPipe[2], inPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || pipe(inPipe) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        dup2(inPipe[0], 0);
        close(outPipe[0]);
        close(errPipe[0]);
        close(inPipe[1]);
        std::vector<char*> argv;
        std::string exe = TAVRO_CLI_PATH;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    close(inPipe[0]);
    if (whileRunning)
        whileRunning(pid);
    CliResult result;
    // The input is fed as the child takes it, while its output is read.
    std::size_t fed = 0;
    const std::string none;
    const std::string& feed = input ? *input : none;
    fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
    signal(SIGPIPE, SIG_IGN);
    pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {inPipe[1], POLLOUT, 0}};
    if (feed.empty()) {
        close(inPipe[1]);
        fds[2].fd = -1;
    }
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 3, -1) < 0)
            break;
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(fds[2].fd, feed.data() + fed, feed.size() - fed);
            if (n > 0)
                fed += std::size_t(n);
            if (n < 0 || fed == feed.size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, std::size_t(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace test
