// Counts past 2^32: a real run over 4,294,967,297 entries, streamed through a FIFO so that no
// disk holds them. The entries are lone CRs (empty lines of a CR LF list): counted, never matched
// or written, so the run costs only reading and cutting.

#include "TestSupport.h"

#include <fcntl.h>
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

    std::thread writer([&] {
        int fd = open(dir.File("list").c_str(), O_WRONLY);
        if (fd < 0)
            return;
        std::string chunk;
        for (int i = 0; i < (1 << 21); ++i)
            chunk += "\r\n";
        std::uint64_t left = entries;
        while (left > 0) {
            std::size_t n = std::size_t(std::min<std::uint64_t>(left, chunk.size() / 2));
            if (write(fd, chunk.data(), n * 2) != ssize_t(n * 2))
                break;
            left -= n;
        }
        close(fd);
    });

    test::JobRunner runner(dir);
    CProcessingJob& job = runner.job;
    job.singleList = true;
    job.filter = true;
    job.inputFile = dir.File("list");
    job.filterFile = dir.File("filter");
    job.outputFile = dir.File("out");
    job.listBlockSize = 1 << 20; // keeps the entries of a block in cache
    std::string error = runner.Run();
    writer.join();
    ASSERT_EQ(error, "");
    EXPECT_EQ(job.resultsLog,
              "Filter list:\r\n0 email(s) denied from the list of 4294967297 emails while filtering\r\n\r\n");
    EXPECT_EQ(test::ReadFile(dir.File("out")), "");
}

} // namespace
