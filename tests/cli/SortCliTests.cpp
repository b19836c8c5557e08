#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(CliSort, ByEmailAndByDomainWithDuplicateRemoval)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "b@y.com\na@z.com\nB@y.com\nc@x.com\na@z.com\n");

    auto r = test::RunCli({"--sort", "email", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "B@y.com\na@z.com\na@z.com\nb@y.com\nc@x.com\n");
    EXPECT_EQ(r.out.rfind("Sort list by entire email:\n5 email(s) sorted by entire email\n\nProcessing has taken ", 0), 0u)
        << r.out;

    r = test::RunCli({"--sort", "domain", "--dedupe", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "c@x.com\nB@y.com\na@z.com\n");
    EXPECT_EQ(r.out.rfind("Sort list by domain:\n5 email(s) sorted by domain then by username\n2 duplicate(s) found\n\n", 0), 0u)
        << r.out;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"list", "out"}));
}

TEST(CliSort, DedupeAloneKeepsTheListsOrder)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "b@y.com\na@z.com\nB@y.com\nc@x.com\na@z.com\n");
    auto r = test::RunCli({"--dedupe", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "b@y.com\na@z.com\nc@x.com\n");
    EXPECT_EQ(r.out.rfind("Remove duplicates:\n5 email(s) processed, 2 duplicate(s) removed\n\n", 0), 0u) << r.out;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"list", "out"}));
}

TEST(CliSort, RandomizeWithASeedRepeats)
{
    test::TempDir dir;
    std::string list;
    for (int i = 0; i < 100; ++i)
        list += "user" + std::to_string(i) + "@example.com\n";
    test::WriteFile(dir.File("list"), list);
    auto a = test::RunCli({"--randomize", "--seed", "7", "-o", dir.File("a"), dir.File("list")});
    auto b = test::RunCli({"-q", "--randomize", "--seed", "7", "-o", dir.File("b"), dir.File("list")});
    EXPECT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.out.rfind("Randomize list:\n100 email(s) randomized\n\n", 0), 0u) << a.out;
    std::string shuffled = test::ReadFile(dir.File("a"));
    EXPECT_EQ(shuffled, test::ReadFile(dir.File("b")));
    EXPECT_NE(shuffled, list);
    std::string sortedBack;
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t lf; (lf = shuffled.find('\n', start)) != std::string::npos; start = lf + 1)
            lines.push_back(shuffled.substr(start, lf - start + 1));
        std::vector<std::string> original;
        start = 0;
        for (std::size_t lf; (lf = list.find('\n', start)) != std::string::npos; start = lf + 1)
            original.push_back(list.substr(start, lf - start + 1));
        std::sort(lines.begin(), lines.end());
        std::sort(original.begin(), original.end());
        EXPECT_EQ(lines, original);
    }
}

TEST(CliSort, ReplaceSortsTheInputInPlace)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "b\r\na\r\n");
    auto r = test::RunCli({"-q", "--replace", "--sort", "email", dir.File("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("list")), "a\r\nb\r\n");
}

} // namespace

namespace {

// The random choices depend on the seed alone, not on where run files go or where the list ends.
TEST(CliSort, OneSeedOneResultWhateverTheTemporaryFolderAndTheOutput)
{
    test::TempDir dir;
    std::string list;
    for (int i = 0; i < 1000; ++i)
        list += "user" + std::to_string(i) + "@example.com\n";
    test::WriteFile(dir.File("list"), list);
    std::filesystem::create_directory(dir.File("runs"));
    const std::vector<std::string> chosen = {"-q", "--randomize", "--extract", "3", "--seed", "1"};
    auto run = [&](std::vector<std::string> where) {
        std::vector<std::string> args = chosen;
        args.insert(args.end(), where.begin(), where.end());
        args.push_back(dir.File("list"));
        auto r = test::RunCli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    run({"-o", dir.File("a")});
    const std::string first = test::ReadFile(dir.File("a"));
    run({"-T", dir.File("runs"), "-o", dir.File("b")});
    EXPECT_EQ(test::ReadFile(dir.File("b")), first);
    EXPECT_EQ(run({"-o", "-"}), first);
    // Run files on another filesystem than the target's.
    if (access("/dev/shm", W_OK | X_OK) == 0) {
        EXPECT_EQ(run({"-T", "/dev/shm", "-o", dir.File("c")}), "");
        EXPECT_EQ(test::ReadFile(dir.File("c")), first);
    }
}

} // namespace
