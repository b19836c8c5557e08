#include "../engine/TestSupport.h"
#include "CliSupport.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(text.substr(start, lf - start));
    return lines;
}

// filter, include, extract and split in one run, in that order whatever the option order.
TEST(CliActions, ChainRunsInTheFixedOrder)
{
    test::TempDir dir;
    std::string list;
    for (int i = 0; i < 30; ++i)
        list += "u" + std::to_string(i) + (i % 3 == 0 ? "@spam.com\n" : "@ok.com\n");
    test::WriteFile(dir.File("list"), list);
    test::WriteFile(dir.File("filter"), "spam\n");
    auto r = test::RunCli({"--split-count", "4", "--extract", "10", "--seed", "7", "--include", "me@x.y", "--every",
                           "5", "--filter", dir.File("filter"), "-o", dir.File("out.txt"), dir.File("list")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Filter list:\n10 email(s) denied from the list of 30 emails while filtering\n\n"
                          "Include email into the list:\n"
                          "Email 'me@x.y' is included 4 time(s) into the list of 20 emails\n\n"
                          "Extract random sublist:\n"
                          "10 random email(s) extracted from the list of 24 emails\n\n"
                          "Split list:\nEmail list was split into 3 parts\n\nProcessing has taken ",
                          0),
              0u)
        << r.out;
    const std::string out = test::ReadFile(dir.File("out.txt"));
    EXPECT_EQ(SplitLines(out).size(), 10u);
    EXPECT_EQ(test::ReadFile(dir.File("out1.txt")) + test::ReadFile(dir.File("out2.txt")) +
                  test::ReadFile(dir.File("out3.txt")),
              out);
    EXPECT_EQ(out.find("spam"), std::string::npos);
    EXPECT_EQ(test::ReadFile(dir.File("list")), list);
}

TEST(CliActions, ExtractWithASeedRepeatsAndReplaces)
{
    test::TempDir dir;
    std::string list;
    for (int i = 0; i < 100; ++i)
        list += "e" + std::to_string(i) + "@d.com\r\n";
    std::string first;
    for (int run = 0; run < 2; ++run) {
        test::WriteFile(dir.File("list"), list);
        auto r = test::RunCli({"--extract", "5", "--seed", "42", "--replace", dir.File("list")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string got = test::ReadFile(dir.File("list"));
        EXPECT_EQ(SplitLines(got).size(), 5u);
        if (run == 0)
            first = got;
        else
            EXPECT_EQ(got, first);
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"list"});
}

} // namespace
