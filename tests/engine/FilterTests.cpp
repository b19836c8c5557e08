#include "core/CEngineError.h"
#include "filter/CFilterAction.h"
#include "filter/CFilterMatcher.h"
#include "list/CListReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <random>

namespace {

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

TEST(FilterLines, PreparedInPlaceAsFilterLines)
{
    test::TempDir dir;
    test::WriteFile(dir.File("f"), "  spam \r\n\r\n   \r\nMiXed Case\t \r\n\t\r\nx\r\n");
    CListReader reader;
    reader.Open(dir.File("f"), 1024);
    ASSERT_TRUE(reader.NextBlock());
    EXPECT_EQ(CFilterAction::PrepareFilterLines(reader), 4);
    std::vector<std::string> got;
    for (const LineEntry& e : reader.Lines())
        got.emplace_back(e.text, std::size_t(e.length));
    // Blank lines end with length 0; a tab is not a space.
    EXPECT_EQ(got, (std::vector<std::string>{"SPAM", "", "", "MIXED CASE\t", "\t", "X"}));
}

TEST(FilterMatcher, AgreesWithAPlainSubstringTest)
{
    // Patterns of every length class (1, 2, 3, 4-7, longer) over a small alphabet, so that
    // prefixes, suffixes and overlaps are common; texts short and long (the automaton path).
    std::mt19937 rng(42);
    const std::string alphabet = "abAB.@-x";
    auto word = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 60; ++round) {
        CFilterMatcher matcher;
        std::vector<std::string> patterns;
        std::size_t count = 1 + rng() % 40;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t len = 1 + rng() % (round % 3 == 0 ? 3 : 12);
            if (round % 3 != 0 && len < 4)
                len += 4;
            patterns.push_back(Upper(word(len)));
            matcher.Add(patterns.back());
        }
        matcher.Build();
        for (int t = 0; t < 200; ++t) {
            std::string text = word(t % 50 == 0 ? 5000 + rng() % 100 : rng() % 40);
            std::string upper = Upper(text);
            bool expected = false;
            for (const auto& p : patterns)
                expected = expected || upper.find(p) != std::string::npos;
            ASSERT_EQ(matcher.Matches(text.data(), text.size()), expected) << "round " << round << " text " << text;
        }
    }
}

TEST(FilterMatcher, BytesOutsideAsciiLettersAreNotFolded)
{
    CFilterMatcher matcher;
    matcher.Add("\xC4X");
    matcher.Add(std::string_view("N\0Q", 3));
    matcher.Build();
    EXPECT_TRUE(matcher.Matches("a\xC4x", 3));
    EXPECT_FALSE(matcher.Matches("a\xE4x", 3));
    EXPECT_TRUE(matcher.Matches("n\0q", 3));
    EXPECT_FALSE(matcher.Matches("nq", 2));
}

struct FilterRun {
    test::TempDir dir;
    test::JobRunner runner{dir};

    std::string Run(const std::string& list, const std::string& filter)
    {
        test::WriteFile(dir.File("list"), list);
        test::WriteFile(dir.File("filter"), filter);
        test::ChooseFilter(runner.options, dir);
        return runner.Run();
    }
};

TEST(FilterAction, KeepsTheEmailsWithoutAnyFilterLine)
{
    struct Case {
        const char* name;
        std::string list, filter, output;
        const char* counts;
    };
    const std::vector<Case> cases = {
        {"letters in any case, anywhere", "spam@x.com\nme@SpAmMer.org\nok@x.com\nsp@am.x\n", "spam\n", "ok@x.com\nsp@am.x\n", "2 email(s) denied from the list of 4"},
        {"spaces around a filter line do not count, inside they do", "a b@x\nab@x\n a@y\n", "  a b  \n", "ab@x\n a@y\n", "1 email(s) denied from the list of 3"},
        {"blank filter denies nothing", "a@x\nb@y", "  \n\n", "a@x\nb@y\n", "0 email(s) denied from the list of 2"},
        {"empty filter denies nothing", "a@x\n", "", "a@x\n", "0 email(s) denied from the list of 1"},
        {"empty list", "", "x\n", "", "0 email(s) denied from the list of 0"},
        {"CR LF list: a lone CR is counted, never written", "a@x\r\n\r\nb@spam\r\nc@y", "SPAM\r\n", "a@x\r\nc@y\r\n", "1 email(s) denied from the list of 4"},
        {"a filter line with CR LF and no final LF", "a@x\nb@y\n", "q\r\nY", "a@x\n", "1 email(s) denied from the list of 2"},
        {"several matching lines count once", "abc@d\n", "a\nb\nabc\n", "", "1 email(s) denied from the list of 1"},
    };
    for (const auto& c : cases) {
        FilterRun run;
        EXPECT_EQ(run.Run(c.list, c.filter), "") << c.name;
        EXPECT_EQ(test::ReadFile(run.dir.File("out")), c.output) << c.name;
        EXPECT_EQ(run.runner.Results(),
                  std::string("Filter list:\n") + c.counts + " emails while filtering\n\n")
            << c.name;
        EXPECT_EQ(run.runner.job.Report().actions.at(0).target, run.dir.File("out")) << c.name;
    }
}

TEST(FilterAction, SmallBlocksGiveTheSameResult)
{
    // A filter spread over many blocks is used whole; list blocks cut lines anywhere.
    std::mt19937 rng(3);
    std::string list, filter;
    for (int i = 0; i < 3000; ++i)
        list += "user" + std::to_string(rng() % 100000) + "@d" + std::to_string(rng() % 500) + ".com\n";
    for (int i = 0; i < 300; ++i)
        filter += "d" + std::to_string(rng() % 500) + ".COM\n";
    FilterRun big, small;
    ASSERT_EQ(big.Run(list, filter), "");
    small.runner.options.tuning.listBlockSize = 97;
    small.runner.options.tuning.filterBlockSize = 31;
    ASSERT_EQ(small.Run(list, filter), "");
    EXPECT_EQ(test::ReadFile(small.dir.File("out")), test::ReadFile(big.dir.File("out")));
    EXPECT_EQ(small.runner.Results(), big.runner.Results());
    EXPECT_NE(test::ReadFile(big.dir.File("out")), list);
}

TEST(FilterAction, ErrorsLeaveNoTemporaryFile)
{
    struct Case {
        const char* name;
        const char* existing; // the one of "list" and "filter" that exists
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {"filter file missing", "list", {"list"}},
        {"list missing (after the temporary file was made)", "filter", {"filter"}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::WriteFile(dir.File(c.existing), "a@b\n");
        test::JobRunner runner(dir);
        test::ChooseFilter(runner.options, dir);
        EXPECT_EQ(runner.Run(), "failed to open file") << c.name;
        EXPECT_EQ(dir.Entries(), c.left) << c.name;
        EXPECT_EQ(runner.Results(), "Filter list:\n") << c.name;
    }
}

} // namespace
