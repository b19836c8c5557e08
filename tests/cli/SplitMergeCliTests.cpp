#include "../engine/TestSupport.h"
#include "CliSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(CliActions, SplitBySizeInKilobytes)
{
    test::TempDir dir;
    std::string line(99, 'x');
    line += '\n';
    std::string list;
    for (int i = 0; i < 25; ++i)
        list += line;
    test::WriteFile(dir.File("list"), list);
    auto r = test::RunCli({"--split-size", "1", "-o", dir.File("parts"), dir.File("list")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Split list:\nEmail list was split into 3 parts\n\n", 0), 0u) << r.out;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"list", "parts.1", "parts.2", "parts.3"}));
    EXPECT_EQ(test::ReadFile(dir.File("parts.1")).size(), 1000u);
}

TEST(CliActions, MergeConcatenatesInOrder)
{
    test::TempDir dir;
    test::WriteFile(dir.File("a"), "a1\r\na2");
    test::WriteFile(dir.File("b"), "b1\r\n");
    auto r = test::RunCli({"--merge", "-o", dir.File("out"), dir.File("a"), dir.File("b"), dir.File("a")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "a1\r\na2\r\nb1\r\na1\r\na2\r\n");
    EXPECT_EQ(r.out.rfind("3 files merged\n\nProcessing has taken ", 0), 0u) << r.out;
}

TEST(CliActions, MergeErrorLeavesTheOutputAsItWas)
{
    test::TempDir dir;
    test::WriteFile(dir.File("a"), "a1\n");
    test::WriteFile(dir.File("out"), "old\n");
    auto r = test::RunCli({"--merge", "-o", dir.File("out"), dir.File("a"), dir.File("missing")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "tavro-cli: failed to open input file for reading: " + dir.File("missing") +
                         ": No such file or directory\ntavro-cli: no file was changed\n");
    EXPECT_EQ(test::ReadFile(dir.File("out")), "old\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a", "out"}));
}

} // namespace
