// Sort by entire email, sort by domain, duplicate removal and randomize: comparisons, outputs
// against plain references whatever the block layout, uniformity, cancel and errors.

#include "platform/CFaultInjector.h"
#include "core/AsciiCase.h"
#include "core/CEngineError.h"
#include "sort/BothCores.h"
#include "sort/CSortKey.h"
#include "ListActionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <random>
#include <set>

namespace {

using test::JobRunner;
using test::TempDir;

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// The orders written plainly: bytes as unsigned values, a proper prefix first; by domain, the
// text from the first '@' (all of it when there is none) first, then the user part before it.
int PlainCompare(const std::string& a, const std::string& b, int kind)
{
    if (kind == 0)
        return a.compare(b);
    auto at = [](const std::string& s) {
        auto found = s.find('@');
        return found == std::string::npos ? std::size_t(0) : found;
    };
    std::size_t atA = at(a), atB = at(b);
    int c = a.substr(atA).compare(b.substr(atB));
    return c != 0 ? c : a.substr(0, atA).compare(b.substr(0, atB));
}

// The cached-key comparison of two texts, each at the end of a buffer so that no read may
// stray past it.
int FastCompare(const std::string& a, const std::string& b, int kind)
{
    std::vector<char> ba(a.begin(), a.end()), bb(b.begin(), b.end());
    SortKey ka{}, kb{};
    const ListOrder order = kind == 0 ? ListOrder::ByEmail : ListOrder::ByDomain;
    sortkey::Make(ka, ba.data(), std::uint32_t(ba.size()), order, ba.data() + ba.size());
    sortkey::Make(kb, bb.data(), std::uint32_t(bb.size()), order, bb.data() + bb.size());
    return sortkey::Compare(ka, kb, order);
}

struct Pair {
    std::string a, b;
    int email;  // expected sign by entire email
    int domain; // expected sign by domain then user
};

TEST(SortCompare, TableOfPairs)
{
    const std::vector<Pair> pairs = {
        {"a@x.com", "a@x.com", 0, 0},
        {"a@x.com", "a@x.comm", -1, -1},              // proper prefix first
        {"ab", "abc", -1, -1},                        // no '@': whole text is the domain part
        {"A@x.com", "a@x.com", -1, -1},               // upper case first
        {"B@x.com", "a@x.com", -1, -1},
        {"z@a.com", "a@b.com", 1, -1},                // domain decides first
        {"ab@x.com", "a@x.com", 1, 1},                // 'b' > '@'; the user "a" is a prefix
        {"a@x.com\r", "a@x.com", 1, 1},               // CR LF text is longer
        {"\r", "a@x.com", -1, -1},                    // empty CR LF line first
        {"a@b@c", "a@b", 1, 1},                       // several '@': the first one splits
        {"x@b@c", "a@b@d", 1, -1},
        {"\xe9@x", "z@x", 1, 1},                      // bytes are unsigned
        {"abcdefghijklmnopqrstuvwxyz1", "abcdefghijklmnopqrstuvwxyz2", -1, -1},
        {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrstuvwxyz", -1, -1},
        {"u@abcdefghijklmnopqrstu", "u@abcdefghijklmnopqrstv", -1, -1},
        {"longusername1@d.com", "longusername2@d.com", -1, -1},
        {"longusername@d.com", "longusername1@d.com", 1, -1}, // '@' < '1', user prefix first
        {std::string("a\0b", 3), std::string("a\0", 2), 1, 1},
        {"domain", "@domain", 1, 1},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.a + " | " + p.b);
        EXPECT_EQ(Sign(PlainCompare(p.a, p.b, 0)), p.email);
        EXPECT_EQ(Sign(PlainCompare(p.a, p.b, 1)), p.domain);
        EXPECT_EQ(Sign(FastCompare(p.a, p.b, 0)), p.email);
        EXPECT_EQ(Sign(FastCompare(p.a, p.b, 1)), p.domain);
        EXPECT_EQ(Sign(FastCompare(p.b, p.a, 1)), -p.domain);
    }
}

TEST(SortCompare, CachedKeysAgreeWithPlainComparison)
{
    std::mt19937 rng(7);
    const std::string alphabet = "aAbB@.\r\0z";
    for (int i = 0; i < 20000; ++i) {
        std::string s[2];
        for (auto& t : s) {
            std::size_t n = rng() % 30;
            for (std::size_t j = 0; j < n; ++j)
                t += alphabet[rng() % alphabet.size()];
            if (rng() % 3 == 0 && !s[0].empty())
                t = s[0].substr(0, rng() % (s[0].size() + 1)) + t.substr(0, rng() % 3);
        }
        ASSERT_EQ(Sign(FastCompare(s[0], s[1], 0)), Sign(PlainCompare(s[0], s[1], 0)));
        ASSERT_EQ(Sign(FastCompare(s[0], s[1], 1)), Sign(PlainCompare(s[0], s[1], 1)));
    }
}

// --- outputs against references ------------------------------------------------------------

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string::npos)
            lf = text.size();
        if (lf > start)
            lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + '\n';
    return out;
}

bool DomainLess(const std::string& a, const std::string& b)
{
    return PlainCompare(a, b, 1) < 0;
}

bool FoldedEqual(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ascii::EqualFolded(a.data(), b.data(), a.size());
}

// The final-order rule: a line goes when it has the length of the last kept line and equals it
// with ASCII letters folded.
std::vector<std::string> Dedupe(const std::vector<std::string>& sorted)
{
    std::vector<std::string> kept;
    for (const auto& l : sorted)
        if (kept.empty() || !FoldedEqual(kept.back(), l))
            kept.push_back(l);
    return kept;
}

// Emails with many shared prefixes, letter-case variants, exact duplicates, no '@' and
// several '@', long lines.
std::vector<std::string> MakeList(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    const char* users[] = {"john", "John", "JOHN", "mary.smith", "a", "ab", "abcdefghijklmnopqrstuvwxyz", "x.y"};
    const char* domains[] = {"@gmail.com", "@GMAIL.com", "@a.b", "@example.org", "", "@x@y", "@verylongdomainnamethatgoesonandon.example.co.uk"};
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < n; ++i) {
        if (!lines.empty() && rng() % 5 == 0) {
            lines.push_back(lines[rng() % lines.size()]);
            continue;
        }
        std::string s = users[rng() % 8];
        if (rng() % 2)
            s += std::to_string(rng() % 20);
        s += domains[rng() % 7];
        lines.push_back(s);
    }
    return lines;
}

ListOrder Order(int kind)
{
    return kind == 0 ? ListOrder::ByEmail : kind == 1 ? ListOrder::ByDomain : ListOrder::Random;
}

struct Outcome {
    std::string output;
    std::string results;
    std::uint64_t duplicates;
    std::vector<std::string> infos;
};

// Sorts (kind 0 by email, 1 by domain, 2 randomize) with the given block and merge memory;
// `fanIn` and `cutBytes` make cascades and merges on both cores happen on small lists.
Outcome RunSort(int kind, const std::string& input, std::size_t listBlock, std::size_t mergeMemory, bool dedupe,
                std::uint64_t seed = 1, std::size_t fanIn = CJobTuning::kMergeFanIn,
                std::uint64_t cutBytes = ~std::uint64_t(0))
{
    TempDir dir;
    test::WriteFile(dir.File("in.txt"), input);
    JobRunner r(dir);
    r.options.inputFile = dir.File("in.txt");
    r.options.outputFile = dir.File("out.txt");
    r.options.order = Order(kind);
    r.options.removeDuplicates = dedupe;
    r.options.tuning.listBlockSize = listBlock;
    r.options.tuning.mergeMemory = mergeMemory;
    r.options.tuning.mergeFanIn = fanIn;
    r.options.tuning.cutMergeBytes = cutBytes;
    r.options.seed = seed;
    EXPECT_EQ(r.Run(), "");
    EXPECT_TRUE(test::NoTempFiles(dir));
    return {test::ReadFile(dir.File("out.txt")), r.Results(), r.job.Report().actions.at(0).duplicates,
            r.sink.Infos(JobEventKind::Info)};
}

std::size_t CountRuns(const std::vector<std::string>& infos)
{
    return std::size_t(std::count_if(infos.begin(), infos.end(), [](const std::string& s) {
        return s.find("strings were read") != std::string::npos;
    }));
}

TEST(SortOutput, ByEmailEqualsPlainSortForEveryBlockLayout)
{
    auto lines = MakeList(300, 1);
    std::string input = Join(lines);
    auto expected = lines;
    std::sort(expected.begin(), expected.end());
    std::set<std::size_t> runCounts;
    for (std::size_t block : {input.size() + 10, input.size() / 2 + 40, input.size() / 3 + 40, input.size() / 5 + 40, std::size_t(97)}) {
        SCOPED_TRACE(block);
        Outcome o = RunSort(0, input, block, 64, false);
        EXPECT_EQ(o.output, Join(expected));
        EXPECT_EQ(o.results, "Sort list by entire email:\n300 email(s) sorted by entire email\n\n");
        runCounts.insert(CountRuns(o.infos));
    }
    for (std::size_t runs : {1u, 2u, 3u, 5u})
        EXPECT_TRUE(runCounts.count(runs)) << runs << " runs not produced";
}

TEST(SortOutput, ByDomainEqualsSortByDomainThenUser)
{
    auto lines = MakeList(300, 2);
    std::string input = Join(lines);
    auto expected = lines;
    std::sort(expected.begin(), expected.end(), DomainLess);
    for (std::size_t block : {input.size() + 10, input.size() / 3 + 40, std::size_t(150), std::size_t(90)}) {
        SCOPED_TRACE(block);
        Outcome o = RunSort(1, input, block, 32, false);
        EXPECT_EQ(o.output, Join(expected));
        EXPECT_EQ(o.results, "Sort list by domain:\n300 email(s) sorted by domain then by username\n\n");
    }
}

TEST(SortOutput, DuplicateRemovalFollowsTheFinalOrderRuleWhateverTheBlocks)
{
    for (int kind : {0, 1}) {
        auto lines = MakeList(400, 3 + unsigned(kind));
        std::string input = Join(lines);
        auto sorted = lines;
        if (kind == 0)
            std::sort(sorted.begin(), sorted.end());
        else
            std::sort(sorted.begin(), sorted.end(), DomainLess);
        auto expected = Dedupe(sorted);
        for (std::size_t block : {input.size() + 10, input.size() / 2 + 40, input.size() / 3 + 40, input.size() / 5 + 40, std::size_t(83)}) {
            SCOPED_TRACE(std::to_string(kind) + " block " + std::to_string(block));
            Outcome o = RunSort(kind, input, block, 48, true);
            EXPECT_EQ(o.output, Join(expected));
            EXPECT_EQ(o.duplicates, lines.size() - expected.size());
            std::string order = kind == 0 ? "entire email" : "domain then by username";
            EXPECT_EQ(o.results, std::string(kind == 0 ? "Sort list by entire email:\n" : "Sort list by domain:\n") +
                                     "400 email(s) sorted by " + order + "\n" +
                                     std::to_string(lines.size() - expected.size()) + " duplicate(s) found\n\n");
        }
    }
}

TEST(SortOutput, LargeBlocksSortedAndWrittenOnBothCores)
{
    auto lines = MakeList(30000, 11);
    std::string input = Join(lines);
    auto byEmail = lines, byDomain = lines;
    std::sort(byEmail.begin(), byEmail.end());
    std::sort(byDomain.begin(), byDomain.end(), DomainLess);
    for (std::size_t block : {input.size() + 10, input.size() / 3 + 40}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(RunSort(0, input, block, 4096, false).output, Join(byEmail));
        EXPECT_EQ(RunSort(1, input, block, 4096, false).output, Join(byDomain));
        Outcome d = RunSort(0, input, block, 4096, true);
        EXPECT_EQ(d.output, Join(Dedupe(byEmail)));
        EXPECT_EQ(d.duplicates, lines.size() - Dedupe(byEmail).size());
        EXPECT_EQ(RunSort(1, input, block, 4096, true).output, Join(Dedupe(byDomain)));
    }
}

TEST(SortOutput, BothCoresRunBothHalvesAndRaiseEitherError)
{
    std::atomic<int> ran{0};
    OnBothCores([&] { ++ran; }, [&] { ++ran; });
    EXPECT_EQ(ran, 2);
    // The second core's error reaches this thread; with two, this thread's comes first.
    auto error = [](auto mine, auto other) {
        try {
            OnBothCores(mine, other);
        } catch (const CEngineError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    auto fails = [](const char* text) { return [text] { throw CEngineError(text); }; };
    EXPECT_EQ(error([] {}, fails("failed to write data")), "failed to write data");
    EXPECT_EQ(error(fails("failed to read file"), fails("failed to write data")), "failed to read file");
}

TEST(SortOutput, CaseVariantsAcrossBlocks)
{
    // "A" and "a" are neighbours only when nothing sorts between them, whichever block they are in.
    EXPECT_EQ(RunSort(0, "A\nB\na\n", 1000, 64, true).output, "A\nB\na\n");
    EXPECT_EQ(RunSort(0, "A\nB\na\n", 3, 64, true).output, "A\nB\na\n");
    EXPECT_EQ(RunSort(0, "a\nA\n", 1000, 64, true).output, "A\n");
    EXPECT_EQ(RunSort(0, "a\nA\n", 2, 64, true).output, "A\n");
    Outcome same = RunSort(0, "x\nx\nx\nx\n", 4, 64, true);
    EXPECT_EQ(same.output, "x\n");
    EXPECT_EQ(same.duplicates, 3u);
}

TEST(SortOutput, DuplicatesAcrossTheCutOfAMergeOnBothCores)
{
    // The last merge is cut in two parts at a splitter line; the line before the cut still
    // decides on the first line after it.
    std::string input;
    for (int i = 0; i < 60; ++i)
        input += i % 3 == 0 ? "x@a.com\n" : i % 3 == 1 ? "X@a.com\n" : "x@A.com\n";
    for (std::size_t block : {input.size() / 2 + 4, input.size() / 3 + 4, std::size_t(100)}) {
        Outcome o = RunSort(0, input, block, 40, true, 1, CJobTuning::kMergeFanIn, 0);
        EXPECT_EQ(o.output, "X@a.com\n");
        EXPECT_EQ(o.duplicates, 59u);
        Outcome d = RunSort(1, input, block, 40, true, 1, CJobTuning::kMergeFanIn, 0);
        EXPECT_EQ(d.output, "x@A.com\n"); // "@A.com" sorts before "@a.com"
        std::string sorted;
        for (const char* l : {"X@a.com\n", "x@A.com\n", "x@a.com\n"})
            for (int i = 0; i < 20; ++i)
                sorted += l;
        EXPECT_EQ(RunSort(0, input, block, 40, false, 1, CJobTuning::kMergeFanIn, 0).output, sorted);
    }
}

TEST(SortOutput, LineEndsAndOddInput)
{
    // CR LF: the CR stays in the text; an empty CR LF line is an entry and sorts first.
    EXPECT_EQ(RunSort(0, "b\r\na\r\n\r\nc", 1000, 64, false).output, "\r\na\r\nb\r\nc\r\n");
    // LF: empty lines are no entries; a last line without LF is completed.
    EXPECT_EQ(RunSort(0, "b\n\n\na", 1000, 64, false).output, "a\nb\n");
    EXPECT_EQ(RunSort(0, "b\n\n\na", 3, 64, false).output, "a\nb\n");
    // A line longer than a merge block is held whole.
    std::string longLine(200, 'q');
    EXPECT_EQ(RunSort(0, longLine + "\na\nz\n", 202, 16, false).output, "a\n" + longLine + "\nz\n");
}

TEST(SortOutput, EmptyInputWritesEmptyTarget)
{
    for (const char* input : {"", "\n\n\n"}) {
        Outcome o = RunSort(0, input, 1000, 64, true);
        EXPECT_EQ(o.output, "");
        EXPECT_EQ(o.results, "Sort list by entire email:\n0 email(s) sorted by entire email\n0 duplicate(s) found\n\n");
    }
}

TEST(SortStatus, MergeTextsForThreeRuns)
{
    // In one merge with the default fan-in, and in a cascade of two when two runs at most merge
    // at once.
    const std::vector<std::pair<std::size_t, std::vector<std::string>>> cases = {
        {CJobTuning::kMergeFanIn, {"Merging 3 temp files, 0 file(s) left..."}},
        {2, {"Merging 2 temp files, 1 file(s) left...", "Merging 2 temp files, 0 file(s) left..."}},
    };
    for (const auto& [fanIn, expected] : cases) {
        TempDir dir;
        test::WriteFile(dir.File("in.txt"), "c\nb\na\n");
        JobRunner r(dir);
        r.options.inputFile = dir.File("in.txt");
        r.options.outputFile = dir.File("out.txt");
        r.options.order = ListOrder::ByEmail;
        r.options.tuning.listBlockSize = 2;
        r.options.tuning.mergeFanIn = fanIn;
        ASSERT_EQ(r.Run(), "");
        EXPECT_EQ(test::ReadFile(dir.File("out.txt")), "a\nb\nc\n");
        auto infos = r.sink.Infos(JobEventKind::Info);
        std::vector<std::string> merging;
        for (const auto& s : infos)
            if (s.rfind("Merging", 0) == 0)
                merging.push_back(s);
        EXPECT_EQ(merging, expected);
        EXPECT_EQ(infos.front(), "Reading strings...");
        EXPECT_EQ(infos[1], "1 strings were read, sorting...");
        EXPECT_EQ(infos[2], "Saving sorted strings into temp file...");
        EXPECT_EQ(infos.back(), "");
        EXPECT_EQ(infos[infos.size() - 4], "Sort complete!");
        auto infos2 = r.sink.Infos(JobEventKind::Info2);
        EXPECT_EQ(infos2.front(), "Sorting emails list by parts of 2 bytes, 0 part(s) done");
        EXPECT_NE(std::find(infos2.begin(), infos2.end(), "Merge previously sorted parts"), infos2.end());
        // Progress runs over the run generation and every merge, and ends at the whole.
        std::uint64_t last = 0, total = 0;
        for (const auto& e : r.sink.events) {
            if (e.kind != JobEventKind::Progress)
                continue;
            EXPECT_LE(e.done, e.total);
            last = e.done;
            total = e.total;
        }
        EXPECT_EQ(last, total);
        EXPECT_EQ(total, fanIn == 2 ? 6u + 4u + 6u : 6u + 6u);
    }
}

// --- cascades and merges on both cores ---------------------------------------------------------

TEST(SortCascade, SmallFanInGivesThePlainOrderWithAndWithoutDuplicateRemoval)
{
    auto lines = MakeList(600, 21);
    std::string input = Join(lines);
    auto byEmail = lines, byDomain = lines;
    std::sort(byEmail.begin(), byEmail.end());
    std::sort(byDomain.begin(), byDomain.end(), DomainLess);
    // Blocks of about 50 lines: a dozen runs and more, merged two, three or five at a time.
    for (std::size_t fanIn : {2u, 3u, 5u}) {
        for (std::uint64_t cut : {~std::uint64_t(0), std::uint64_t(0)}) {
            SCOPED_TRACE("fan-in " + std::to_string(fanIn) + (cut == 0 ? ", cut" : ""));
            EXPECT_EQ(RunSort(0, input, 700, 96, false, 1, fanIn, cut).output, Join(byEmail));
            EXPECT_EQ(RunSort(1, input, 700, 96, false, 1, fanIn, cut).output, Join(byDomain));
            Outcome d = RunSort(0, input, 700, 96, true, 1, fanIn, cut);
            EXPECT_EQ(d.output, Join(Dedupe(byEmail)));
            EXPECT_EQ(d.duplicates, lines.size() - Dedupe(byEmail).size());
            EXPECT_EQ(RunSort(1, input, 700, 96, true, 1, fanIn, cut).output, Join(Dedupe(byDomain)));
        }
    }
}

TEST(SortCascade, RandomizeAcrossCascadesIsAPermutation)
{
    auto lines = MakeList(500, 22);
    std::string input = Join(lines);
    auto want = lines;
    std::sort(want.begin(), want.end());
    Outcome a = RunSort(2, input, 300, 64, false, 7, 3);
    Outcome b = RunSort(2, input, 300, 64, false, 7, 3);
    EXPECT_EQ(a.output, b.output);
    auto got = Lines(a.output);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
}

// --- randomize -------------------------------------------------------------------------------

TEST(Randomize, OutputIsAPermutationAndRepeatsForASeed)
{
    auto lines = MakeList(500, 9);
    std::string input = Join(lines);
    Outcome a = RunSort(2, input, 700, 64, false, 42);
    Outcome b = RunSort(2, input, 700, 64, false, 42);
    Outcome c = RunSort(2, input, 700, 64, false, 43);
    EXPECT_EQ(a.output, b.output);
    EXPECT_NE(a.output, c.output);
    auto got = Lines(a.output);
    auto want = lines;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(a.results, "Randomize list:\n500 email(s) randomized\n\n");
}

TEST(Randomize, LargeBlocksShuffledAndWrittenOnBothCores)
{
    auto lines = MakeList(30000, 12);
    std::string input = Join(lines);
    auto want = lines;
    std::sort(want.begin(), want.end());
    for (std::size_t block : {input.size() + 10, input.size() / 3 + 40}) {
        Outcome o = RunSort(2, input, block, 4096, false, 5);
        EXPECT_NE(o.output, input);
        EXPECT_EQ(o.output, RunSort(2, input, block, 4096, false, 5).output);
        auto got = Lines(o.output);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }
}

TEST(Randomize, PositionsAreUniformAcrossUnevenRuns)
{
    // Five lines in blocks of two, two and one: three runs of uneven length, merged at once
    // (fan-in 128) or in a cascade of two-way merges (fan-in 2). A merge by fresh keys, or one
    // that picks a run with equal chances, would put the single line first far too often.
    const int kLines = 5;
    const int kTrials = 3000;
    std::string input = "l0\nl1\nl2\nl3\nl4\n";
    TempDir dir;
    test::WriteFile(dir.File("in.txt"), input);
    for (std::size_t fanIn : {CJobTuning::kMergeFanIn, std::size_t(2)}) {
        std::vector<std::vector<int>> counts(kLines, std::vector<int>(kLines, 0));
        for (int t = 0; t < kTrials; ++t) {
            JobRunner r(dir);
            r.options.inputFile = dir.File("in.txt");
            r.options.outputFile = dir.File("out.txt");
            r.options.order = ListOrder::Random;
            r.options.tuning.listBlockSize = 6;
            r.options.tuning.mergeFanIn = fanIn;
            r.options.seed = 1000 + std::uint64_t(t);
            ASSERT_EQ(r.Run(), "");
            auto out = Lines(test::ReadFile(dir.File("out.txt")));
            ASSERT_EQ(out.size(), std::size_t(kLines));
            for (int pos = 0; pos < kLines; ++pos)
                ++counts[std::size_t(out[std::size_t(pos)][1] - '0')][std::size_t(pos)];
        }
        double expected = double(kTrials) / kLines;
        double chi2 = 0;
        for (const auto& row : counts)
            for (int c : row)
                chi2 += (c - expected) * (c - expected) / expected;
        // 16 degrees of freedom: 39.25 is the 0.1 % critical value.
        EXPECT_LT(chi2, 39.25) << "fan-in " << fanIn;
    }
    EXPECT_TRUE(test::NoTempFiles(dir));
}

TEST(Randomize, BlocksShuffledInTwoHalvesStillMixEvenly)
{
    // A block of 8,192 lines is shuffled as two runs, one half each (on both cores). Where the
    // first line lands must not depend on which half it came from: it ends in the output's
    // first half in half of the runs (400 runs: 200, with 10 as the standard deviation).
    std::string input;
    for (int i = 0; i < 8192; ++i)
        input += "line" + std::to_string(i) + "\n";
    TempDir dir;
    test::WriteFile(dir.File("in.txt"), input);
    int firstHalf = 0;
    for (int t = 0; t < 400; ++t) {
        JobRunner r(dir);
        r.options.inputFile = dir.File("in.txt");
        r.options.outputFile = dir.File("out.txt");
        r.options.order = ListOrder::Random;
        r.options.seed = 77 + std::uint64_t(t);
        ASSERT_EQ(r.Run(), "");
        const std::string out = test::ReadFile(dir.File("out.txt"));
        ASSERT_EQ(out.size(), input.size());
        firstHalf += out.find("line0\n") < out.size() / 2 ? 1 : 0;
    }
    EXPECT_GT(firstHalf, 150);
    EXPECT_LT(firstHalf, 250);
}

// --- cancel and errors -----------------------------------------------------------------------

// Cancels at the n-th status text that contains `trigger`; three runs at most merge at once,
// so that a cascade of merges runs.
void CancelAt(const std::string& trigger, int n)
{
    TempDir dir;
    auto lines = MakeList(200, 5);
    test::WriteFile(dir.File("in.txt"), Join(lines));
    test::WriteFile(dir.File("out.txt"), "old target\n");
    test::CancellingRunner r(dir, trigger, n);
    r.options.inputFile = dir.File("in.txt");
    r.options.outputFile = dir.File("out.txt");
    r.options.order = ListOrder::ByEmail;
    r.options.removeDuplicates = true;
    r.options.tuning.listBlockSize = 500;
    r.options.tuning.mergeMemory = 64;
    r.options.tuning.mergeFanIn = 3;
    r.Run();
    EXPECT_EQ(r.sink.ErrorText(), "");
    EXPECT_TRUE(r.sink.Has(JobEventKind::Done));
    EXPECT_EQ(test::ReadFile(dir.File("out.txt")), "old target\n");
    EXPECT_TRUE(test::NoTempFiles(dir));
    // Not completed: the heading stands alone, nothing is reported as sorted.
    EXPECT_EQ(r.Results(), "Sort list by entire email:\n");
    EXPECT_FALSE(r.job.Report().actions.at(0).completed);
}

TEST(SortCancel, DuringRunGeneration)
{
    CancelAt("Saving sorted strings into temp file...", 2);
}

TEST(SortCancel, DuringMerges)
{
    CancelAt("Merge previously sorted parts", 1);
}

TEST(SortCancel, DuringTheFirstMergeOfTheCascade)
{
    CancelAt("Merging", 1);
}

TEST(SortCancel, DuringTheLastMerge)
{
    CancelAt(", 0 file(s) left...", 1);
}

TEST(SortErrors, UnwritableTemporaryDirectory)
{
    TempDir dir;
    test::WriteFile(dir.File("in.txt"), "b\na\n");
    JobRunner r(dir);
    r.options.tuning.tempDirectory = dir.File("missing");
    r.options.inputFile = dir.File("in.txt");
    r.options.outputFile = dir.File("out.txt");
    r.options.order = ListOrder::ByEmail;
    EXPECT_EQ(r.Run(), "failed to get temp file name");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
}

TEST(SortErrors, WriteFailureLeavesNoRunFiles)
{
    // Each write in turn fails: in run generation, in the cascade's merges, in the last merge
    // (cut on both cores or not).
    for (std::uint64_t cut : {~std::uint64_t(0), std::uint64_t(0)}) {
        for (long nth = 1;; ++nth) {
            SCOPED_TRACE(std::to_string(nth) + (cut == 0 ? ", cut" : ""));
            TempDir dir;
            auto lines = MakeList(200, 6);
            test::WriteFile(dir.File("in.txt"), Join(lines));
            test::WriteFile(dir.File("out.txt"), "old target\n");
            JobRunner r(dir);
            r.options.inputFile = dir.File("in.txt");
            r.options.outputFile = dir.File("out.txt");
            r.options.order = ListOrder::ByDomain;
            r.options.removeDuplicates = true;
            r.options.tuning.listBlockSize = 700;
            r.options.tuning.mergeMemory = 64;
            r.options.tuning.mergeFanIn = 3;
            r.options.tuning.cutMergeBytes = cut;
            CFaultInjector::Arm(CFaultInjector::Write, nth);
            std::string error = r.Run();
            const long fired = CFaultInjector::Fired();
            CFaultInjector::DisarmAll();
            if (fired == 0)
                break;
            EXPECT_EQ(error, "failed to write data");
            EXPECT_EQ(test::ReadFile(dir.File("out.txt")), "old target\n");
            EXPECT_TRUE(test::NoTempFiles(dir));
        }
    }
}

TEST(SortErrors, MissingInput)
{
    TempDir dir;
    JobRunner r(dir);
    r.options.inputFile = dir.File("none.txt");
    r.options.outputFile = dir.File("out.txt");
    r.options.order = ListOrder::Random;
    EXPECT_EQ(r.Run(), "failed to open file");
    EXPECT_TRUE(test::NoTempFiles(dir));
}

} // namespace
