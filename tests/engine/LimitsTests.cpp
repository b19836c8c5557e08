// Counts past 2^32: a real run over 4,294,967,297 entries, streamed through a FIFO so that no
// disk holds them. The entries are all "x", denied by the filter "x": counted twice, never
// written, so the run costs only reading, cutting and matching.

#include "TestSupport.h"

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(Limits, ProcessedCountPastTwoToTheThirtySecond)
{
    test::TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("list").c_str(), 0600), 0);
    test::WriteFile(dir.File("filter"), "x\n");
    const std::uint64_t entries = (std::uint64_t(1) << 32) + 1;

    // Both ends are opened before the run starts (a writer's non-blocking open needs a reader).
    // The writer never blocks for good: it polls and gives up once the run has ended.
    int keepReader = open(dir.File("list").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(keepReader, 0);
    int fd = open(dir.File("list").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::atomic<bool> runEnded{false};
    std::thread writer([&] {
        std::string chunk;
        for (int i = 0; i < (1 << 21); ++i)
            chunk += "x\n";
        std::uint64_t left = entries * 2; // bytes
        std::size_t at = 0;               // offset in the chunk
        while (left > 0 && !runEnded) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            std::size_t n = std::size_t(std::min<std::uint64_t>(left, chunk.size() - at));
            ssize_t done = write(fd, chunk.data() + at, n);
            if (done <= 0)
                continue;
            left -= std::uint64_t(done);
            at = (at + std::size_t(done)) % chunk.size();
        }
        close(fd);
    });

    test::JobRunner runner(dir);
    test::ChooseFilter(runner.options, dir);
    runner.options.tuning.listBlockSize = 1 << 20; // keeps the entries of a block in cache
    std::string error = runner.Run();
    runEnded = true;
    writer.join();
    close(keepReader);
    ASSERT_EQ(error, "");
    EXPECT_EQ(runner.Results(),
              "Filter list:\n4294967297 email(s) denied from the list of 4294967297 emails while filtering\n\n");
    EXPECT_EQ(test::ReadFile(dir.File("out")), "");
}

} // namespace
