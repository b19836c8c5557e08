// The filter's match modes, keeping the matches and the record of removed emails, each held
// against a plain reference written from the rules' words, on generated lists full of near
// misses; and a filter taken in parts against one pass.

#include "filter/CExactSet.h"
#include "job/CActionTable.h"
#include "ListActionTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

namespace {

std::string Trim(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t lf; (lf = text.find('\n', begin)) != std::string::npos; begin = lf + 1)
        lines.push_back(text.substr(begin, lf - begin));
    if (begin < text.size())
        lines.push_back(text.substr(begin));
    return lines;
}

std::string WithoutCr(const std::string& line)
{
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// The rules, written out plainly.
struct Reference {
    FilterMatch mode;
    std::vector<std::pair<std::string, std::string>> lines; // key, the line as written

    Reference(FilterMatch m, const std::string& filter) : mode(m)
    {
        for (const std::string& raw : SplitLines(filter)) {
            const std::string written = WithoutCr(raw);
            std::string key = Trim(written);
            if (mode == FilterMatch::Domain && !key.empty() && key[0] == '@')
                key.erase(0, 1);
            if (mode == FilterMatch::User && !key.empty() && key.back() == '@')
                key.pop_back();
            if (!key.empty())
                lines.emplace_back(Lower(key), written);
        }
    }
    bool Matches(const std::string& key, const std::string& email) const
    {
        const std::string t = Lower(Trim(email));
        const std::size_t at = t.rfind('@');
        switch (mode) {
        case FilterMatch::Substring: return Lower(email).find(key) != std::string::npos;
        case FilterMatch::Address: return t == key;
        case FilterMatch::Domain: {
            if (at == std::string::npos)
                return false;
            const std::string d = t.substr(at + 1);
            return d == key || (d.size() > key.size() && d.compare(d.size() - key.size() - 1, std::string::npos, "." + key) == 0);
        }
        case FilterMatch::User: return at != std::string::npos && t.substr(0, at) == key;
        }
        return false;
    }
    // The output, the record and the results line of a filter run.
    void Run(const std::string& list, bool keep, std::string& out, std::string& removed, std::string& counts) const
    {
        std::uint64_t processed = 0, denied = 0, kept = 0;
        for (const std::string& line : SplitLines(list)) {
            // An empty line is no email, a line that is only a CR neither.
            const std::string email = WithoutCr(line);
            if (email.empty())
                continue;
            ++processed;
            const std::string* first = nullptr;
            for (const auto& [key, written] : lines)
                if (!first && Matches(key, email))
                    first = &written;
            if ((first != nullptr) == keep) {
                out += line + "\n";
                ++kept;
            } else {
                removed += "filter\t" + (keep ? std::string("no match") : *first) + "\t" + email + "\n";
                ++denied;
            }
        }
        counts = keep ? std::to_string(kept) + " email(s) kept from the list of " + std::to_string(processed)
                      : std::to_string(denied) + " email(s) denied from the list of " + std::to_string(processed);
        counts = "Filter list:\n" + counts + " emails while filtering\n\n";
    }
};

// Addresses and their near misses: prefixes and suffixes, subdomains and look-alike domains,
// other letter case, blanks, CR LF, lines without '@' or with two.
struct TrickyLists {
    std::string list, addresses, domains, users;

    explicit TrickyLists(unsigned seed)
    {
        std::mt19937 rng(seed);
        const std::vector<std::string> names = {"ann", "joann", "info", "myinfo", "hr", "bob", "a.b", "x"};
        const std::vector<std::string> hosts = {"example.com", "mail.example.com", "myexample.com", "example.com.au",
                                                "Example.COM", "x.org", "sub.x.org", "com", "org"};
        auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
        auto address = [&] {
            std::string a = pick(names) + "@" + pick(hosts);
            switch (rng() % 10) {
            case 0: return Lower(a) == a ? std::string("AnN@") + pick(hosts) : a;
            case 1: return "  " + a + "\t";
            case 2: return pick(names) + pick(hosts);
            case 3: return pick(names) + "@" + a;
            default: return a;
            }
        };
        for (int i = 0; i < 1500; ++i)
            list += address() + (rng() % 5 == 0 ? "\r\n" : "\n") + (i % 200 == 0 ? "\n\r\n" : "");
        for (int i = 0; i < 600; ++i) {
            addresses += address() + (i % 7 == 0 ? "\r\n" : "\n");
            domains += (rng() % 3 == 0 ? "@" : "") + pick(hosts) + (rng() % 4 == 0 ? " \n" : "\n");
            users += (rng() % 3 == 0 ? " " : "") + pick(names) + (rng() % 2 ? "@\n" : "\n");
            if (i % 200 == 0)
                addresses += "\t\n", domains += "@\n", users += " \n";
        }
    }
    const std::string& FilterFor(FilterMatch mode) const
    {
        return mode == FilterMatch::Domain ? domains : mode == FilterMatch::User ? users : addresses;
    }
};

struct ModeRun {
    test::TempDir dir;
    test::JobRunner runner{dir};

    std::string Run(const std::string& list, const std::string& filter, FilterMatch mode, bool keep)
    {
        test::WriteFile(dir.File("list"), list);
        test::WriteFile(dir.File("filter"), filter);
        test::ChooseFilter(runner.options, dir);
        runner.options.filterMatch = mode;
        runner.options.keepMatching = keep;
        runner.options.removedFile = dir.File("removed");
        return runner.Run();
    }
    std::string Out() const { return test::ReadFile(dir.File("out")); }
    std::string Removed() const { return test::ReadFile(dir.File("removed")); }
};

const FilterMatch kModes[] = {FilterMatch::Substring, FilterMatch::Address, FilterMatch::Domain, FilterMatch::User};

std::size_t PartCount(const test::RecordingSink& sink)
{
    std::size_t parts = 0;
    for (const auto& text : sink.Infos(JobEventKind::Info))
        parts += text.rfind("Filtering by part ", 0) == 0;
    return parts;
}

TEST(FilterModes, EachModeAgreesWithThePlainRuleInOnePassAndInParts)
{
    for (unsigned seed : {1u, 2u}) {
        const TrickyLists data(seed);
        for (FilterMatch mode : kModes) {
            for (bool keep : {false, true}) {
                const std::string name = "mode " + std::to_string(int(mode)) + (keep ? " keeping" : "") + " seed " +
                                         std::to_string(seed);
                const std::string& filter = data.FilterFor(mode);
                std::string out, removed, counts;
                Reference(mode, filter).Run(data.list, keep, out, removed, counts);
                ModeRun whole;
                ASSERT_EQ(whole.Run(data.list, filter, mode, keep), "") << name;
                EXPECT_EQ(whole.Out(), out) << name;
                EXPECT_EQ(whole.Removed(), removed) << name;
                EXPECT_EQ(whole.runner.Results(), counts) << name;
                // Many parts, small blocks: the same bytes, the record included.
                ModeRun parts;
                parts.runner.options.filterMemoryBudget = 2 * 4096;
                parts.runner.options.tuning.listBlockSize = 700;
                parts.runner.options.tuning.filterBlockSize = 90;
                ASSERT_EQ(parts.Run(data.list, filter, mode, keep), "") << name;
                EXPECT_GT(PartCount(parts.runner.sink), 1u) << name;
                EXPECT_EQ(parts.Out(), out) << name;
                EXPECT_EQ(parts.Removed(), removed) << name;
                EXPECT_EQ(parts.runner.Results(), counts) << name;
                EXPECT_TRUE(test::NoTempFiles(parts.dir)) << name;
            }
        }
    }
}

TEST(FilterModes, ABlockMatchedOnBothCoresGivesWhatSmallBlocksGive)
{
    // A block of many lines is matched half on each core; blocks of a few lines on one.
    const TrickyLists data(11);
    std::string list;
    for (int i = 0; i < 30; ++i)
        list += data.list;
    for (FilterMatch mode : kModes) {
        ModeRun big, small;
        small.runner.options.tuning.listBlockSize = 4000;
        ASSERT_EQ(big.Run(list, data.FilterFor(mode), mode, false), "");
        ASSERT_EQ(small.Run(list, data.FilterFor(mode), mode, false), "");
        EXPECT_EQ(big.Out(), small.Out()) << int(mode);
        EXPECT_EQ(big.Removed(), small.Removed()) << int(mode);
        EXPECT_NE(big.Out(), list) << int(mode);
    }
}

TEST(FilterModes, KeepingIsTheComplementOfDropping)
{
    const TrickyLists data(7);
    for (FilterMatch mode : kModes) {
        ModeRun drop, keep;
        ASSERT_EQ(drop.Run(data.list, data.FilterFor(mode), mode, false), "");
        ASSERT_EQ(keep.Run(data.list, data.FilterFor(mode), mode, true), "");
        std::multiset<std::string> both, expected;
        for (const std::string& line : SplitLines(drop.Out() + keep.Out()))
            both.insert(line);
        for (const std::string& line : SplitLines(data.list))
            if (!WithoutCr(line).empty())
                expected.insert(line);
        EXPECT_EQ(both, expected) << int(mode);
        EXPECT_FALSE(drop.Out().empty());
        EXPECT_FALSE(keep.Out().empty());
    }
}

TEST(FilterModes, TheRulesWordsOnTheirOwnExamples)
{
    struct Case {
        FilterMatch mode;
        std::string filter, list, kept;
    };
    const std::vector<Case> cases = {
        {FilterMatch::Address, "ann@example.com\n", "ann@example.com\njoann@example.com\nann@example.com.au\n ANN@Example.com\t\r\n",
         "joann@example.com\nann@example.com.au\n"},
        {FilterMatch::Domain, "example.com\n", "a@example.com\na@mail.example.com\na@myexample.com\na@example.com.au\nexample.com\n",
         "a@myexample.com\na@example.com.au\nexample.com\n"},
        {FilterMatch::Domain, "@Example.COM\n", "x@y@EXAMPLE.com\ny@example.com@x\n", "y@example.com@x\n"},
        {FilterMatch::User, "info@\n", "info@x.com\nmyinfo@x.com\nINFO@y\ninfo\n", "myinfo@x.com\ninfo\n"},
        {FilterMatch::Substring, "hr@\n", "hr@x\nchr@x\nh@r\n", "h@r\n"},
    };
    for (const auto& c : cases) {
        ModeRun run;
        ASSERT_EQ(run.Run(c.list, c.filter, c.mode, false), "") << c.filter;
        EXPECT_EQ(run.Out(), c.kept) << c.filter << int(c.mode);
    }
}

TEST(FilterModes, ADomainLineWithAnAtStopsTheRunBeforeAnyWork)
{
    ModeRun run;
    test::WriteFile(run.dir.File("out"), "before\n");
    EXPECT_EQ(run.Run("a@x.com\n", "@x.com\n\n  ann@X.com \r\n", FilterMatch::Domain, false),
              "filter line is not a domain:   ann@X.com ");
    EXPECT_EQ(run.runner.sink.Error()->file, run.dir.File("filter"));
    EXPECT_EQ(run.runner.sink.Error()->reason, "line 3");
    EXPECT_EQ(test::ReadFile(run.dir.File("out")), "before\n");
    EXPECT_EQ(run.dir.Entries(), (std::vector<std::string>{"filter", "list", "out"}));
}

TEST(FilterModes, TheSummaryLineNamesTheModeAndWhetherMatchesAreKept)
{
    struct Case {
        FilterMatch mode;
        bool keep;
        const char* text;
    };
    const std::vector<Case> cases = {
        {FilterMatch::Substring, false, "list will be filtered using lines from: f.txt"},
        {FilterMatch::Address, false, "list will be filtered using lines from: f.txt (whole emails)"},
        {FilterMatch::Domain, false, "list will be filtered using lines from: f.txt (domains and their subdomains)"},
        {FilterMatch::User, true, "list will keep only emails matching lines from: f.txt (user names)"},
        {FilterMatch::Substring, true, "list will keep only emails matching lines from: f.txt"},
    };
    for (const auto& c : cases) {
        CJobOptions o;
        o.filterFile = "f.txt";
        o.filterMatch = c.mode;
        o.keepMatching = c.keep;
        EXPECT_EQ(CActionTable::Of(ActionKind::Filter).summary(o), c.text);
    }
}

TEST(ExactSet, HoldsExactlyWhatWasAddedWithTheFirstPosition)
{
    std::mt19937 rng(4);
    std::map<std::string, std::uint64_t> reference;
    std::vector<std::string> texts;
    CExactSet::Size size(true);
    for (int i = 0; i < 20000; ++i) {
        std::string s(i % 1000 == 0 ? 300 + rng() % 100 : rng() % 12, 'a');
        for (char& c : s)
            c = "ab.@"[rng() % 4];
        texts.push_back(s);
        size.Add(s.size());
    }
    CExactSet set(size);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(set.Add(texts[i], i));
        reference.emplace(texts[i], i);
    }
    set.Build();
    EXPECT_EQ(set.Count(), reference.size());
    for (int i = 0; i < 20000; ++i) {
        std::string probe(rng() % 13, 'a');
        for (char& c : probe)
            c = "ab.@"[rng() % 4];
        const auto it = reference.find(probe);
        EXPECT_EQ(set.Find(probe), it == reference.end() ? CExactSet::kNone : it->second) << probe;
    }
    for (const auto& [text, position] : reference)
        ASSERT_EQ(set.Find(text), position);
}

TEST(ExactSet, AllocatesWhatItsSizeCountsAtMostEightBytesAByteOfFilterText)
{
    auto mappedBytes = [] {
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        return pages * 4096;
    };
    struct Case {
        const char* name;
        std::size_t length, count;
    };
    // Lines of one byte are the costliest a byte; the text counts each line with its LF.
    for (const Case& c : std::vector<Case>{{"addresses", 24, 200000}, {"domains", 11, 200000}, {"one byte", 1, 200000}}) {
        CExactSet::Size size;
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < c.count; ++i) {
            std::string s = std::to_string(i * 7919);
            s.resize(c.length, 'x');
            lines.push_back(s);
            size.Add(s.size());
        }
        const std::uint64_t before = mappedBytes();
        {
            CExactSet set(size);
            for (const auto& s : lines)
                ASSERT_TRUE(set.Add(s));
            set.Build();
            EXPECT_EQ(mappedBytes() - before, set.Memory()) << c.name;
            EXPECT_EQ(set.Memory(), size.Memory()) << c.name;
        }
        EXPECT_EQ(mappedBytes(), before) << c.name;
        EXPECT_LE(size.Memory(), 8 * c.count * (c.length + 1)) << c.name;
    }
}

} // namespace
