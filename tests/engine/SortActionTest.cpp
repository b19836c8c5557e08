// Sort by entire email, sort by domain, duplicate removal and randomize: comparisons, outputs
// against plain references whatever the block layout, uniformity, cancel and errors.

#include "platform/CFaultInjector.h"
#include "core/AsciiCase.h"
#include "core/CEngineError.h"
#include "sort/BothCores.h"
#include "list/EmailText.h"
#include "sort/CSortKey.h"
#include "ListActionTestSupport.h"
#include "PlainOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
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

ListOrder OrderOf(int kind)
{
    return kind == 0 ? ListOrder::ByEmail : ListOrder::ByDomain;
}

// The cached-key comparison of two lines (LF left out), each followed by its LF at the end of a
// buffer so that no read may stray past it.
int FastCompare(const std::string& a, const std::string& b, int kind)
{
    std::vector<char> ba(a.begin(), a.end()), bb(b.begin(), b.end());
    ba.push_back('\n');
    bb.push_back('\n');
    SortKey ka{}, kb{};
    const ListOrder order = OrderOf(kind);
    sortkey::MakeLine(ka, ba.data(), a.size(), order, ba.data() + ba.size());
    sortkey::MakeLine(kb, bb.data(), b.size(), order, bb.data() + bb.size());
    return sortkey::Compare(ka, kb, order);
}

struct Pair {
    std::string a, b;
    int email;  // expected sign by entire email
    int domain; // expected sign by domain then user
};

TEST(SortCompare, TableOfPairs)
{
    const std::string ff(9, '\xff');
    const std::vector<Pair> pairs = {
        {"a@x.com", "a@x.com", 0, 0},
        {"a@x.com", "a@x.comm", -1, -1},              // proper prefix first
        {"ab", "abc", -1, -1},                        // no '@': after all others, by email
        {"A@x.com", "a@x.com", -1, -1},               // letter case ties: the bytes, upper first
        {"Bob@x.com", "bob@X.com", -1, -1},           // the bytes of the whole email
        {"B@x.com", "a@x.com", 1, 1},                 // letters folded
        {"a_@x", "ab@x", 1, 1},                       // '_' after 'B', as sort -f has it
        {"z@a.com", "a@b.com", 1, -1},                // domain decides first
        {"zed@GMAIL.COM", "a@gmail.net", 1, -1},      // the domain folded
        {"ab@x.com", "a@x.com", 1, 1},                // 'B' > '@'; the user "a" is a prefix
        {"a@x.com\r", "a@x.com", 1, 1},               // the same email: LF before CR LF
        {"a@X.com\r", "a@x.com", -1, -1},             // the CR is no byte of the email
        {"a@b@c", "a@b", 1, 1},                       // several '@': the last one splits
        {"x@b@c", "a@b@d", 1, -1},
        {"a@", "a@x", -1, -1},                        // an empty domain first
        {"\xe9@x", "z@x", 1, 1},                      // bytes are unsigned
        {"abcdefghijklmnopqrstuvwxyz1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ2", -1, -1},
        {"abcdefghijklmnopqrstuvwxyZ", "ABCDEFGHIJKLMNOPQRSTUVWXYz", 1, 1},
        {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrstuvwxyz", -1, -1},
        {"u@abcdefghijklmnopqrstu", "u@ABCDEFGHIJKLMNOPQRSTV", -1, -1},
        {"longusername1@d.com", "longusername2@d.com", -1, -1},
        {"longusername@d.com", "longusername1@d.com", 1, -1}, // '@' > '1', user prefix first
        {"no-at-sign-in-this-long-line-1", "no-at-sign-in-this-long-line-2", -1, -1},
        {std::string("a\0b", 3), std::string("a\0", 2), 1, 1},
        {"domain", "@domain", 1, 1},
        {"nobody", "a@x", 1, 1},
        {"u@" + ff, "zz", -1, -1},                    // a domain of 0xFF bytes still before no '@'
        {"u@" + ff, "v@" + ff, -1, -1},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.a + " | " + p.b);
        EXPECT_EQ(Sign(plain::CompareEmails(p.a, p.b)), p.email);
        EXPECT_EQ(Sign(plain::CompareDomains(p.a, p.b)), p.domain);
        EXPECT_EQ(Sign(FastCompare(p.a, p.b, 0)), p.email);
        EXPECT_EQ(Sign(FastCompare(p.a, p.b, 1)), p.domain);
        EXPECT_EQ(Sign(FastCompare(p.b, p.a, 0)), -p.email);
        EXPECT_EQ(Sign(FastCompare(p.b, p.a, 1)), -p.domain);
    }
}

TEST(SortCompare, CachedKeysAgreeWithPlainComparison)
{
    std::mt19937 rng(7);
    // Letters of both cases and the bytes next to them, the '@', NUL and high bytes.
    const std::string alphabet = std::string("aAbBzZ@@._`{[\0\xe1\xff", 16);
    for (int i = 0; i < 40000; ++i) {
        std::string s[2];
        for (auto& t : s) {
            std::size_t n = rng() % 40;
            for (std::size_t j = 0; j < n; ++j)
                t += alphabet[rng() % alphabet.size()];
            if (rng() % 3 == 0 && !s[0].empty()) {
                // A prefix of the first, in other letter cases here and there.
                t = s[0].substr(0, rng() % (s[0].size() + 1)) + t.substr(0, rng() % 3);
                for (char& c : t)
                    if (rng() % 4 == 0 && std::isalpha(static_cast<unsigned char>(c)))
                        c = char(c ^ 32);
            }
            if (rng() % 4 == 0)
                t += '\r';
        }
        for (int kind : {0, 1}) {
            const int plain = Sign(plain::Compare(s[0], s[1], OrderOf(kind)));
            ASSERT_EQ(Sign(FastCompare(s[0], s[1], kind)), plain) << kind << ": " << s[0] << " | " << s[1];
            ASSERT_EQ(Sign(FastCompare(s[1], s[0], kind)), -plain) << kind << ": " << s[0] << " | " << s[1];
        }
    }
}

TEST(SortCompare, BucketsFollowTheOrder)
{
    // A line in a lower bucket always sorts first, so each bucket can be sorted on its own.
    std::mt19937 rng(3);
    const std::string alphabet = "aAbBzZ@._`{";
    // From the text, and from the key's words: the same.
    auto bucket = [](const std::string& line, int kind) {
        std::string buffer = line + '\n';
        const std::size_t email = emailtext::EmailLength(buffer.data(), line.size());
        SortKey key{};
        sortkey::MakeLine(key, buffer.data(), line.size(), OrderOf(kind), buffer.data() + buffer.size());
        if (kind == 0) {
            const std::size_t b = sortkey::Bucket<ListOrder::ByEmail>(buffer.data(), email, 0);
            EXPECT_EQ(sortkey::Bucket<ListOrder::ByEmail>(key), b);
            return b;
        }
        const std::size_t b =
            sortkey::Bucket<ListOrder::ByDomain>(buffer.data(), email, sortkey::FindDomain(buffer.data(), email));
        EXPECT_EQ(sortkey::Bucket<ListOrder::ByDomain>(key), b);
        return b;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string s[2];
        for (auto& t : s)
            for (std::size_t j = 0, n = 1 + rng() % 6; j < n; ++j)
                t += alphabet[rng() % alphabet.size()];
        for (int kind : {0, 1}) {
            if (bucket(s[0], kind) < bucket(s[1], kind)) {
                ASSERT_LT(plain::Compare(s[0], s[1], OrderOf(kind)), 0) << kind << ": " << s[0] << " | " << s[1];
            }
            ASSERT_LT(bucket(s[0], kind), sortkey::kBuckets);
        }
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

// Emails with many shared prefixes, letter-case variants, exact duplicates, no '@' and
// several '@', long lines; with `lineEnds`, some lines end in CR LF and some are a lone CR.
std::vector<std::string> MakeList(std::size_t n, unsigned seed, bool lineEnds = false)
{
    std::mt19937 rng(seed);
    const char* users[] = {"john", "John", "JOHN", "mary.smith", "a", "ab", "abcdefghijklmnopqrstuvwxyz", "x.y"};
    const char* domains[] = {"@gmail.com", "@GMAIL.com", "@a.b", "@example.org", "", "@x@y", "@verylongdomainnamethatgoesonandon.example.co.uk"};
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < n; ++i) {
        if (lineEnds && rng() % 25 == 0) {
            lines.push_back("\r");
            continue;
        }
        if (!lines.empty() && rng() % 5 == 0) {
            lines.push_back(lines[rng() % lines.size()]);
            continue;
        }
        std::string s = users[rng() % 8];
        if (rng() % 2)
            s += std::to_string(rng() % 20);
        s += domains[rng() % 7];
        if (lineEnds && rng() % 4 == 0)
            s += '\r';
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
    auto lines = MakeList(300, 1, true);
    std::string input = Join(lines);
    auto expected = plain::Sorted(lines, ListOrder::ByEmail);
    std::set<std::size_t> runCounts;
    for (std::size_t block : {input.size() + 10, input.size() / 2 + 40, input.size() / 3 + 40, input.size() / 5 + 40, std::size_t(97)}) {
        SCOPED_TRACE(block);
        Outcome o = RunSort(0, input, block, 64, false);
        EXPECT_EQ(o.output, Join(expected));
        EXPECT_EQ(o.results, "Sort list by entire email:\n" + std::to_string(expected.size()) +
                                 " email(s) sorted by entire email\n\n");
        runCounts.insert(CountRuns(o.infos));
    }
    for (std::size_t runs : {1u, 2u, 3u, 5u})
        EXPECT_TRUE(runCounts.count(runs)) << runs << " runs not produced";
}

TEST(SortOutput, ByDomainEqualsSortByDomainThenUser)
{
    auto lines = MakeList(300, 2, true);
    std::string input = Join(lines);
    auto expected = plain::Sorted(lines, ListOrder::ByDomain);
    for (std::size_t block : {input.size() + 10, input.size() / 3 + 40, std::size_t(150), std::size_t(90)}) {
        SCOPED_TRACE(block);
        Outcome o = RunSort(1, input, block, 32, false);
        EXPECT_EQ(o.output, Join(expected));
        EXPECT_EQ(o.results, "Sort list by domain:\n" + std::to_string(expected.size()) +
                                 " email(s) sorted by domain then by username\n\n");
    }
}

TEST(SortOutput, DuplicateRemovalFollowsTheFinalOrderRuleWhateverTheBlocks)
{
    for (int kind : {0, 1}) {
        auto lines = MakeList(400, 3 + unsigned(kind), true);
        std::string input = Join(lines);
        auto sorted = plain::Sorted(lines, Order(kind));
        auto expected = plain::FirstOfEach(sorted);
        for (std::size_t block : {input.size() + 10, input.size() / 2 + 40, input.size() / 3 + 40, input.size() / 5 + 40, std::size_t(83)}) {
            SCOPED_TRACE(std::to_string(kind) + " block " + std::to_string(block));
            Outcome o = RunSort(kind, input, block, 48, true);
            EXPECT_EQ(o.output, Join(expected));
            EXPECT_EQ(o.duplicates, sorted.size() - expected.size());
            std::string order = kind == 0 ? "entire email" : "domain then by username";
            EXPECT_EQ(o.results, std::string(kind == 0 ? "Sort list by entire email:\n" : "Sort list by domain:\n") +
                                     std::to_string(sorted.size()) + " email(s) sorted by " + order + "\n" +
                                     std::to_string(sorted.size() - expected.size()) + " duplicate(s) found\n\n");
        }
    }
}

TEST(SortOutput, LargeBlocksSortedAndWrittenOnBothCores)
{
    auto lines = MakeList(30000, 11, true);
    std::string input = Join(lines);
    auto byEmail = plain::Sorted(lines, ListOrder::ByEmail), byDomain = plain::Sorted(lines, ListOrder::ByDomain);
    for (std::size_t block : {input.size() + 10, input.size() / 3 + 40}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(RunSort(0, input, block, 4096, false).output, Join(byEmail));
        EXPECT_EQ(RunSort(1, input, block, 4096, false).output, Join(byDomain));
        Outcome d = RunSort(0, input, block, 4096, true);
        EXPECT_EQ(d.output, Join(plain::FirstOfEach(byEmail)));
        EXPECT_EQ(d.duplicates, byEmail.size() - plain::FirstOfEach(byEmail).size());
        EXPECT_EQ(RunSort(1, input, block, 4096, true).output, Join(plain::FirstOfEach(byDomain)));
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

TEST(SortOutput, CaseVariantsAndLineEndsAreNeighboursWhateverTheBlocks)
{
    // Letter case and a CR never put another line between two copies of an email: the first
    // in sorted order (upper case before lower, LF before CR LF) stays.
    for (std::size_t block : {std::size_t(1000), std::size_t(3), std::size_t(5)}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(RunSort(0, "A\nB\na\n", block, 64, true).output, "A\nB\n");
        EXPECT_EQ(RunSort(0, "A\nB\na\n", block, 64, false).output, "A\na\nB\n");
        EXPECT_EQ(RunSort(0, "a\nA\n", block, 64, true).output, "A\n");
        EXPECT_EQ(RunSort(0, "a\r\nC\na\n", block, 64, true).output, "a\nC\n");
        EXPECT_EQ(RunSort(0, "b\na\r\nA\nB\r\n", block, 64, false).output, "A\na\r\nB\r\nb\n");
        EXPECT_EQ(RunSort(0, "b\na\r\nA\nB\r\n", block, 64, true).output, "A\nB\r\n");
        EXPECT_EQ(RunSort(1, "bob@X.com\r\nc@y\nBob@x.com\nzed@GMAIL.COM\na@gmail.com\n", block * 8, 64, true).output,
                  "a@gmail.com\nzed@GMAIL.COM\nBob@x.com\nc@y\n");
    }
    Outcome same = RunSort(0, "x\nx\nX\r\nx\n", 4, 64, true);
    EXPECT_EQ(same.output, "X\r\n");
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
        EXPECT_EQ(d.output, "X@a.com\n"); // the domains equal folded, the email's bytes decide
        std::string sorted;
        for (const char* l : {"X@a.com\n", "x@A.com\n", "x@a.com\n"})
            for (int i = 0; i < 20; ++i)
                sorted += l;
        EXPECT_EQ(RunSort(0, input, block, 40, false, 1, CJobTuning::kMergeFanIn, 0).output, sorted);
    }
}

TEST(SortOutput, LineEndsAndOddInput)
{
    // CR LF: the CR is the line's end and stays; a lone CR is an empty line, no entry.
    Outcome crlf = RunSort(0, "b\r\na\r\n\r\nc", 1000, 64, false);
    EXPECT_EQ(crlf.output, "a\r\nb\r\nc\r\n");
    EXPECT_EQ(crlf.results, "Sort list by entire email:\n3 email(s) sorted by entire email\n\n");
    EXPECT_EQ(RunSort(1, "\r\nb@x\r\n\r\na@x\n", 1000, 64, true).output, "a@x\nb@x\r\n");
    // LF: empty lines are no entries; a last line without LF is completed.
    EXPECT_EQ(RunSort(0, "b\n\n\na", 1000, 64, false).output, "a\nb\n");
    EXPECT_EQ(RunSort(0, "b\n\n\na", 3, 64, false).output, "a\nb\n");
    // A line longer than a merge block is held whole.
    std::string longLine(200, 'q');
    EXPECT_EQ(RunSort(0, longLine + "\na\nz\n", 202, 16, false).output, "a\n" + longLine + "\nz\n");
}

TEST(SortOutput, EmptyInputWritesEmptyTarget)
{
    for (const char* input : {"", "\n\n\n", "\r\n\r\n\r"}) {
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
    auto lines = MakeList(600, 21, true);
    std::string input = Join(lines);
    auto byEmail = plain::Sorted(lines, ListOrder::ByEmail), byDomain = plain::Sorted(lines, ListOrder::ByDomain);
    // Blocks of about 50 lines: a dozen runs and more, merged two, three or five at a time.
    for (std::size_t fanIn : {2u, 3u, 5u}) {
        for (std::uint64_t cut : {~std::uint64_t(0), std::uint64_t(0)}) {
            SCOPED_TRACE("fan-in " + std::to_string(fanIn) + (cut == 0 ? ", cut" : ""));
            EXPECT_EQ(RunSort(0, input, 700, 96, false, 1, fanIn, cut).output, Join(byEmail));
            EXPECT_EQ(RunSort(1, input, 700, 96, false, 1, fanIn, cut).output, Join(byDomain));
            Outcome d = RunSort(0, input, 700, 96, true, 1, fanIn, cut);
            EXPECT_EQ(d.output, Join(plain::FirstOfEach(byEmail)));
            EXPECT_EQ(d.duplicates, byEmail.size() - plain::FirstOfEach(byEmail).size());
            EXPECT_EQ(RunSort(1, input, 700, 96, true, 1, fanIn, cut).output, Join(plain::FirstOfEach(byDomain)));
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
