#include "job/CResultsLog.h"
#include "core/CEngineError.h"
#include "filter/CFilterAction.h"
#include "filter/CFilterMatcher.h"
#include "filter/CFilterSet.h"
#include "filter/CFilterShape.h"
#include "list/CListReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

// A matcher measured for, and filled with, these upper-cased patterns.
std::unique_ptr<CFilterMatcher> MatcherFor(const std::vector<std::string>& patterns)
{
    CFilterShape shape;
    for (const auto& p : patterns)
        shape.Add(p.size());
    auto matcher = std::make_unique<CFilterMatcher>(shape);
    for (const auto& p : patterns)
        EXPECT_TRUE(matcher->Add(p));
    matcher->Build();
    return matcher;
}

bool ContainsAny(const std::string& text, const std::vector<std::string>& patterns)
{
    std::string upper = Upper(text);
    for (const auto& p : patterns)
        if (upper.find(p) != std::string::npos)
            return true;
    return false;
}

TEST(FilterLines, PreparedInPlaceAsKeysOfTheirMode)
{
    struct Case {
        FilterMatch mode;
        std::string line, key;
        bool notDomain;
    };
    const std::vector<Case> cases = {
        {FilterMatch::Substring, "  spam \t", "SPAM", false},
        {FilterMatch::Substring, "\tMiXed Case\t ", "MIXED CASE", false},
        {FilterMatch::Substring, " \t ", "", false},
        {FilterMatch::Address, " Ann@Example.COM\t", "ann@example.com", false},
        {FilterMatch::Domain, "@Example.com", "example.com", false},
        {FilterMatch::Domain, "  example.com ", "example.com", false},
        {FilterMatch::Domain, "@", "", false},
        {FilterMatch::Domain, "ann@example.com", "ann@example.com", true},
        {FilterMatch::Domain, "@@example.com", "@example.com", true},
        {FilterMatch::Domain, "example.com@", "example.com@", true},
        {FilterMatch::User, "INFO@", "info", false},
        {FilterMatch::User, "info@@", "info@", false},
        {FilterMatch::User, "@info", "@info", false},
        {FilterMatch::User, "\t@ ", "", false},
    };
    for (const auto& c : cases) {
        std::string text = c.line;
        bool notDomain = false;
        EXPECT_EQ(CFilterSet::PrepareKey(c.mode, text.data(), text.size(), notDomain), c.key) << c.line;
        EXPECT_EQ(notDomain, c.notDomain) << c.line;
    }
}

TEST(FilterMatcher, AgreesWithAPlainSubstringTest)
{
    // Patterns of every length class (1, 2, 3, 4-7, 8 and longer) over a small alphabet, so that
    // prefixes, duplicates and overlaps are common; in every third round the long ones share a
    // few first-eight-byte heads, with endings that are often prefixes of each other. Texts short
    // and longer than one scanned segment.
    std::mt19937 rng(42);
    auto word = [&](std::size_t n, const std::string& alphabet = "abAB.@-x") {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 120; ++round) {
        const std::vector<std::string> heads = {word(8), word(8), word(8)};
        std::vector<std::string> patterns;
        std::size_t count = 1 + rng() % 60;
        for (std::size_t i = 0; i < count; ++i) {
            if (round % 3 == 2)
                patterns.push_back(Upper(heads[rng() % 3] + word(rng() % 6, "ab.")));
            else
                patterns.push_back(Upper(word(round % 3 == 0 ? 1 + rng() % 3 : 4 + rng() % 16)));
        }
        auto matcher = MatcherFor(patterns);
        for (int t = 0; t < 200; ++t) {
            std::string text = word(t % 50 == 0 ? 5000 + rng() % 100 : rng() % 40);
            if (round % 3 == 2)
                text = word(rng() % 4) + heads[rng() % 3] + word(rng() % 8, "abAB.") + text.substr(0, 4);
            ASSERT_EQ(matcher->Matches(text.data(), text.size()), ContainsAny(text, patterns))
                << "round " << round << " text " << text;
        }
    }
}

TEST(FilterMatcher, FindsPatternsAcrossTheScannedSegments)
{
    // Texts are scanned in segments of 4096 bytes: a pattern may begin just before a segment
    // ends, or end the text.
    const std::vector<std::string> patterns = {"Q", "RS", "TUV", "WXYZ@", "ABCDEFGH", "ABCDEFGHIJKLMNOP"};
    for (const std::string& p : patterns) {
        auto matcher = MatcherFor({p});
        for (std::size_t at : {4085u, 4090u, 4093u, 4095u, 4096u, 4097u, 8190u}) {
            std::string text(at, 'n');
            EXPECT_FALSE(matcher->Matches(text.data(), text.size())) << p;
            std::string lower = p;
            for (char& c : lower)
                c = char(std::tolower(c));
            text += lower;
            EXPECT_TRUE(matcher->Matches(text.data(), text.size())) << p << " at " << at;
            text.pop_back();
            EXPECT_FALSE(matcher->Matches(text.data(), text.size())) << p << " cut at " << at;
        }
    }
}

TEST(FilterMatcher, BytesOutsideAsciiLettersAreNotFolded)
{
    auto matcher = MatcherFor({"\xC4X", std::string("N\0Q", 3), std::string("\0\xFFLONGER\x80", 9)});
    EXPECT_TRUE(matcher->Matches("a\xC4x", 3));
    EXPECT_FALSE(matcher->Matches("a\xE4x", 3));
    EXPECT_TRUE(matcher->Matches("n\0q", 3));
    EXPECT_FALSE(matcher->Matches("nq", 2));
    EXPECT_TRUE(matcher->Matches("-\0\xFFlonger\x80-", 11));
    EXPECT_FALSE(matcher->Matches("-\0\xFFlonger\xA0-", 11));
}

TEST(FilterMatcher, AllocatesWhatItsShapeCountsAndNoMore)
{
    // The budget relies on Memory(): it must be the mapped memory the matcher really takes, the
    // same as its shape predicts, and at most 8 bytes a pattern byte plus the fixed tables, for
    // the costliest lengths too (4 and 8 bytes).
    auto mappedBytes = [] {
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        return pages * 4096;
    };
    std::mt19937 rng(9);
    struct Case {
        const char* name;
        std::size_t minLength, maxLength, count;
    };
    const std::vector<Case> cases = {
        {"four bytes", 4, 4, 50000}, {"eight bytes", 8, 8, 50000}, {"addresses", 10, 40, 30000},
        {"every class", 1, 20, 30000}, {"one long line", 300000, 300000, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> patterns;
        CFilterShape shape;
        for (std::size_t i = 0; i < c.count; ++i) {
            // Patterns of 4 bytes and more begin with their index: none is a duplicate.
            std::string p(c.minLength + rng() % (c.maxLength - c.minLength + 1), ' ');
            std::size_t index = i;
            for (std::size_t k = 0; k < p.size(); ++k) {
                if (p.size() >= 4 && k < 4) {
                    p[k] = char('A' + index % 26);
                    index /= 26;
                } else {
                    p[k] = char('A' + rng() % 26);
                }
            }
            shape.Add(p.size());
            patterns.push_back(std::move(p));
        }
        const std::uint64_t before = mappedBytes();
        {
            CFilterMatcher matcher(shape);
            for (const auto& p : patterns)
                ASSERT_TRUE(matcher.Add(p)) << c.name;
            matcher.Build();
            EXPECT_EQ(mappedBytes() - before, matcher.Memory()) << c.name;
            EXPECT_EQ(matcher.Memory(), shape.Memory()) << c.name;
            EXPECT_TRUE(matcher.Matches(patterns.back().data(), patterns.back().size())) << c.name;
        }
        EXPECT_EQ(mappedBytes(), before) << c.name << ": given back whole";
        EXPECT_LE(shape.Memory(), 8 * shape.Bytes() + CFilterShape::kFixedMemory) << c.name;
        // A line more than it was measured for does not fit.
        CFilterMatcher full(shape);
        for (const auto& p : patterns)
            full.Add(p);
        EXPECT_FALSE(full.Add(std::string(c.maxLength, 'Z'))) << c.name;
    }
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
        {"CR LF list: a lone CR is an empty line, neither counted nor written", "a@x\r\n\r\nb@spam\r\nc@y", "SPAM\r\n", "a@x\r\nc@y\r\n", "1 email(s) denied from the list of 3"},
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

namespace {

// "Filtering by part N of M of the filter file..." texts, in order.
std::vector<std::string> PartTexts(const test::RecordingSink& sink)
{
    std::vector<std::string> parts;
    for (const auto& text : sink.Infos(JobEventKind::Info))
        if (text.rfind("Filtering by part ", 0) == 0)
            parts.push_back(text);
    return parts;
}

// A list and a filter whose lines deny each other often: addresses over a small alphabet, filter
// lines cut from them (4 to 30 bytes, some with spaces and CR around them, duplicates, blank lines
// between), CR LF lines, empty lines, lines nearly as long as a small list block (1000 bytes)
// and no final LF.
struct ListAndFilter {
    std::string list, filter;
    std::vector<std::size_t> preparedLengths;

    explicit ListAndFilter(unsigned seed, int emails = 3000, int filterLines = 1500)
    {
        std::mt19937 rng(seed);
        auto word = [&](std::size_t n) {
            std::string s;
            for (std::size_t i = 0; i < n; ++i)
                s += "abcdefgh"[rng() % 8];
            return s;
        };
        std::vector<std::string> emailsMade;
        for (int i = 0; i < emails; ++i) {
            std::string e = word(3 + rng() % 12) + "@" + word(4 + rng() % 10) + ".com";
            emailsMade.push_back(e);
            list += e + (i % 7 == 0 ? "\r\n" : "\n");
            if (i % 500 == 0)
                list += "\n" + word(990) + "\n";
        }
        list += "LAST@" + word(20);
        for (int i = 0; i < filterLines; ++i) {
            // Every fifth line cut from an address (denying it, and maybe others), the others of
            // the same letters; none is blank.
            std::string line;
            if (i % 5 == 0) {
                const std::string& e = emailsMade[rng() % emailsMade.size()];
                std::size_t n = std::min<std::size_t>(e.size(), 6 + rng() % 25);
                line = e.substr(rng() % (e.size() - n + 1), n);
            } else {
                line = word(4 + rng() % 27);
            }
            filter += (i % 5 == 0 ? "  " + line + " \r\n" : line + "\n");
            preparedLengths.push_back(line.size());
            if (i % 100 == 0)
                filter += "   \n";
        }
    }
};

} // namespace

TEST(FilterAction, AFilterTakenInPartsGivesTheResultOfOnePass)
{
    ListAndFilter data(5);
    FilterRun whole, parts;
    for (FilterRun* run : {&whole, &parts}) {
        run->runner.options.tuning.listBlockSize = 1000;
        run->runner.options.tuning.filterBlockSize = 300;
    }
    ASSERT_EQ(whole.Run(data.list, data.filter), "");
    ASSERT_TRUE(PartTexts(whole.runner.sink).empty());

    CJobOptions& options = parts.runner.options;
    std::filesystem::create_directory(parts.dir.File("runs"));
    options.runDirectory = parts.dir.File("runs");
    const std::uint64_t room = 6 * 4096;
    options.filterMemoryBudget = room;
    ASSERT_EQ(parts.Run(data.list, data.filter), "");
    EXPECT_EQ(test::ReadFile(parts.dir.File("out")), test::ReadFile(whole.dir.File("out")));
    EXPECT_EQ(parts.runner.Results(), whole.runner.Results());
    // Some emails are denied, most are kept.
    const std::string kept = test::ReadFile(whole.dir.File("out"));
    EXPECT_LT(kept.size(), data.list.size() * 9 / 10);
    EXPECT_GT(kept.size(), data.list.size() / 3);

    // Each part holds as many lines as its matcher fits in the budget: no fewer, no more.
    std::size_t expected = 1;
    CFilterSet::Shape shape(FilterMatch::Substring, false);
    for (std::size_t length : data.preparedLengths) {
        CFilterSet::Shape grown = shape;
        grown.Add(std::string(length, 'A'));
        if (grown.Memory() > room) {
            ++expected;
            grown = CFilterSet::Shape(FilterMatch::Substring, false);
            grown.Add(std::string(length, 'A'));
        }
        shape = grown;
    }
    ASSERT_GE(expected, 5u);
    const auto texts = PartTexts(parts.runner.sink);
    ASSERT_EQ(texts.size(), expected);
    for (std::size_t i = 0; i < expected; ++i)
        EXPECT_EQ(texts[i], "Filtering by part " + std::to_string(i + 1) + " of " + std::to_string(expected) +
                                " of the filter file...");
    EXPECT_TRUE(std::filesystem::is_empty(parts.dir.File("runs")));

    // Progress runs over every pass and ends complete.
    std::uint64_t lastDone = 0;
    for (const auto& e : parts.runner.sink.events) {
        if (e.kind != JobEventKind::Progress)
            continue;
        EXPECT_GE(e.done, lastDone);
        EXPECT_LE(e.done, e.total);
        lastDone = e.done;
    }
    const CJobEvent* last = nullptr;
    for (const auto& e : parts.runner.sink.events)
        if (e.kind == JobEventKind::Progress)
            last = &e;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->done, last->total);
    EXPECT_EQ(last->total, data.filter.size() + expected * data.list.size());
}

TEST(FilterAction, TheFixedBlocksTakeWhatTheHelpSays)
{
    // --help, the man page and README say the blocks take about 62 MiB beside the budget.
    const double mib = double(CFilterAction::FixedMemory(CJobTuning())) / (1 << 20);
    EXPECT_NEAR(mib, 62, 1);
}

TEST(FilterAction, EveryBudgetWorksALineBiggerThanItTakingAPartOfItsOwn)
{
    // The smallest budget the option takes, and one smaller than a single line: more parts, the
    // result of one pass.
    const std::string list = "a@spam.com\nb@x\n" + std::string(70000, 'x') + "@y\nc@ok.org\n";
    const std::string filter = "spam.com\n" + std::string(70000, 'x') + "\nok.org\n";
    FilterRun whole;
    ASSERT_EQ(whole.Run(list, filter), "");
    for (std::uint64_t budget : {std::uint64_t(1) << 20, std::uint64_t(4096)}) {
        FilterRun run;
        run.runner.options.tuning.listBlockSize = 100000;
        run.runner.options.filterMemoryBudget = budget;
        ASSERT_EQ(run.Run(list, filter), "") << budget;
        EXPECT_EQ(test::ReadFile(run.dir.File("out")), "b@x\n") << budget;
        EXPECT_EQ(test::ReadFile(run.dir.File("out")), test::ReadFile(whole.dir.File("out"))) << budget;
        EXPECT_EQ(run.runner.Results(), whole.runner.Results()) << budget;
        EXPECT_EQ(PartTexts(run.runner.sink).size(), budget == 4096 ? 3u : 0u) << budget;
    }
}

TEST(FilterAction, CancelBetweenPartsLeavesTheTargetAndNoTemporaryFile)
{
    struct CancellingSink : test::RecordingSink {
        CProcessingJob* job = nullptr;
        void Post(CJobEvent e) override
        {
            if (e.text.rfind("Filtering by part 3 of", 0) == 0)
                job->RequestStop();
            RecordingSink::Post(std::move(e));
        }
    } sink;
    test::TempDir dir;
    ListAndFilter data(8);
    test::WriteFile(dir.File("list"), data.list);
    test::WriteFile(dir.File("filter"), data.filter);
    test::WriteFile(dir.File("out"), "before\n");
    std::filesystem::create_directory(dir.File("runs"));
    CProcessingJob job(&sink);
    sink.job = &job;
    CJobOptions options;
    options.tuning.tempDirectory = dir.Path().string();
    options.tuning.listBlockSize = 1000;
    options.runDirectory = dir.File("runs");
    options.filterMemoryBudget = 8 * 4096;
    test::ChooseFilter(options, dir);
    ASSERT_TRUE(job.Prepare(options));
    job.RunJob();
    ASSERT_EQ(PartTexts(sink).size(), 3u);
    EXPECT_TRUE(job.Report().cancelled);
    EXPECT_EQ(test::ReadFile(dir.File("out")), "before\n");
    EXPECT_EQ(CResultsLog::Compose(job.Report()), "Filter list:\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"filter", "list", "out", "runs"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("runs")));
}
