// The list's report: its counts against a plain count however the bytes arrive, the bounds of
// the table and of the distinct estimate once the domains no longer fit, the results text, and
// which list a run counts (the one it produced) for every kind of last step.

#include "core/CJobOptionsCheck.h"
#include "filter/CFilterAction.h"
#include "report/CDomainCounter.h"
#include "report/CDomainKey.h"
#include "report/CHyperLogLog.h"
#include "report/CSpaceSaving.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// The report the plain way: the list cut at every LF (a last line without one counts), each
// email without one CR at its end, empty ones skipped, its domain the text after its last '@'
// with ASCII letters in lower case and cut at 255 bytes.
struct PlainCount {
    std::uint64_t emails = 0;
    std::uint64_t noDomain = 0;
    std::map<std::string, std::uint64_t> domains;
};

PlainCount Plain(const std::string& list)
{
    PlainCount p;
    std::size_t begin = 0;
    while (begin < list.size()) {
        std::size_t lf = list.find('\n', begin);
        if (lf == std::string::npos)
            lf = list.size();
        std::string email = list.substr(begin, lf - begin);
        begin = lf + 1;
        if (!email.empty() && email.back() == '\r')
            email.pop_back();
        if (email.empty())
            continue;
        ++p.emails;
        const std::size_t at = email.rfind('@');
        if (at == std::string::npos || at + 1 == email.size()) {
            ++p.noDomain;
            continue;
        }
        std::string domain = email.substr(at + 1, 255);
        for (char& c : domain)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        ++p.domains[domain];
    }
    return p;
}

// The n largest of a plain count: the largest first, equal counts by name.
std::vector<std::pair<std::string, std::uint64_t>> Top(const PlainCount& p, std::size_t n)
{
    std::vector<std::pair<std::string, std::uint64_t>> all(p.domains.begin(), p.domains.end());
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    all.resize(std::min(n, all.size()));
    return all;
}

void ExpectExact(const CListReport& r, const PlainCount& p, const std::string& what)
{
    EXPECT_EQ(r.emails, p.emails) << what;
    EXPECT_EQ(r.noDomain, p.noDomain) << what;
    EXPECT_EQ(r.domains, p.domains.size()) << what;
    EXPECT_TRUE(r.domainsExact) << what;
    const auto top = Top(p, CListReport::kTop);
    ASSERT_EQ(r.top.size(), top.size()) << what;
    for (std::size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(r.top[i].name, top[i].first) << what << " #" << i;
        EXPECT_EQ(r.top[i].emails, top[i].second) << what << " #" << i;
        EXPECT_TRUE(r.top[i].exact) << what << " #" << i;
    }
}

// A list of `lines` addresses over `domainCount` domains, a few much more frequent than the
// rest, in both line ends and with letters in either case; then the odd lines an address list
// may hold: none or several '@', nothing after it, empty lines and CR-only ones, domains longer
// than the 16 bytes a slot holds and than the 255 that count, bytes from 0x80.
std::string MixedList(std::size_t lines, std::size_t domainCount, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::vector<std::string> domains = {"gmail.com", "yahoo.com", "HOTMAIL.com"};
    while (domains.size() < domainCount)
        domains.push_back("d" + std::to_string(domains.size()) + (domains.size() % 3 ? ".example.com" : ".mail.example.org"));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::string list;
    for (std::size_t i = 0; i < lines; ++i) {
        auto rank = std::size_t(std::exp(unit(rng) * std::log(double(domainCount)))) - 1;
        std::string domain = domains[std::min(rank, domainCount - 1)];
        for (char& c : domain)
            if (rng() % 4 == 0 && c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        list += "u" + std::to_string(rng() % 1000) + "@" + domain + (rng() % 5 == 0 ? "\r\n" : "\n");
    }
    const std::string longName(300, 'l');
    list += "nodomain\n\n\r\nx@y@Mail.Example.COM\ntrailing@\n@only.at.start\n" + longName + "@" + longName +
            "x\nz@" + std::string(250, 'L') + "A.long.example.com\r\nq@b\xC3\xBC" "cher.de\n" +
            "tab@with\ttab.com\n";
    return list;
}

// Hands `list` to `counter` in pieces from `rng`, of at most `most` bytes, sometimes several
// pieces in one call.
void Feed(IListObserver& counter, const std::string& list, std::mt19937_64& rng, std::size_t most)
{
    std::size_t at = 0;
    while (at < list.size()) {
        iovec ranges[3];
        std::size_t count = 1 + rng() % 3;
        std::size_t used = 0;
        for (; used < count && at < list.size(); ++used) {
            const std::size_t n = std::min<std::size_t>(1 + rng() % most, list.size() - at);
            ranges[used] = {const_cast<char*>(list.data() + at), n};
            at += n;
        }
        counter.Ranges(ranges, used);
    }
}

CDomainKey Key(const std::string& domain)
{
    CDomainKey key;
    key.Make(domain.data(), domain.size(), domain.data(), domain.data() + domain.size());
    return key;
}

TEST(ListReport, CountsMatchAPlainCountHoweverTheBytesArrive)
{
    // The last line has no LF: it counts all the same.
    const std::string list = MixedList(20000, 400, 7) + "Last@Gmail.Com";
    const PlainCount plain = Plain(list);
    ASSERT_GT(plain.domains.size(), 300u);
    ASSERT_EQ(plain.noDomain, 2u);
    struct Way {
        const char* name;
        std::size_t most; // 0: in one call
    };
    for (const Way& way : {Way{"whole", 0}, Way{"bytes", 1}, Way{"short pieces", 9}, Way{"long pieces", 5000}}) {
        CDomainCounter counter(65536);
        std::mt19937_64 rng(3);
        if (way.most == 0)
            counter.Bytes(list.data(), list.size());
        else
            Feed(counter, list, rng, way.most);
        ExpectExact(counter.Report(), plain, way.name);
    }
}

TEST(ListReport, EqualDomainsAreEqualKeysWhateverTheirCaseAndNeighbours)
{
    // The bytes around a domain (read in one load when they may be) never enter its key.
    const std::string text = "xxxxxxxxxxxxxxxxxxxxxx@Example.COM\nyy";
    CDomainKey inLine, alone = Key("example.com");
    inLine.Make(text.data() + 23, 11, text.data(), text.data() + text.size());
    EXPECT_EQ(inLine.hash, alone.hash);
    EXPECT_EQ(inLine.words[0], alone.words[0]);
    EXPECT_EQ(inLine.words[1], alone.words[1]);
    // Only ASCII letters fold: '@' and '`', '[' and '{', 0xC3 and 0xE3 stay apart.
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
             {"a@b", "a`b"}, {"x[y", "x{y"}, {"\xC3", "\xE3"}, {"a", "a\0"s}, {std::string(20, 'q'), std::string(21, 'q')}})
        EXPECT_NE(Key(a).hash, Key(b).hash) << a;
    EXPECT_EQ(Key(std::string(40, 'Q')).hash, Key(std::string(40, 'q')).hash);
}

TEST(ListReport, AFullTableHandsTheLeastCountedPlaceOn)
{
    CSpaceSaving table(3);
    std::uint64_t evicted = 0;
    for (const char* d : {"a", "a", "a", "b", "b", "c"})
        EXPECT_FALSE(table.Add(Key(d), evicted));
    // "d" takes the place of "c" (1): it starts at 2, of which 1 may be c's.
    EXPECT_TRUE(table.Add(Key("d"), evicted));
    EXPECT_EQ(evicted, Key("c").hash);
    auto top = table.Largest(3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].text, "a");
    EXPECT_EQ(top[0].count, 3u);
    EXPECT_EQ(top[0].error, 0u);
    // Equal counts by name.
    EXPECT_EQ(top[1].text, "b");
    EXPECT_EQ(top[2].text, "d");
    EXPECT_EQ(top[2].count, 2u);
    EXPECT_EQ(top[2].error, 1u);
    // "e" replaces one of the two least (b or d, both 2), and counts 3.
    EXPECT_TRUE(table.Add(Key("e"), evicted));
    top = table.Largest(3);
    EXPECT_EQ(top[0].text, "a");
    EXPECT_EQ(top[1].text, "e");
    EXPECT_EQ(top[1].count, 3u);
    EXPECT_EQ(top[1].error, 2u);
    EXPECT_TRUE(evicted == Key("b").hash || evicted == Key("d").hash);
}

// Heavy domains among many more rare ones than the table holds, in a fixed shuffled order.
struct CrowdedStream {
    std::vector<std::string> domains;
    std::map<std::string, std::uint64_t> truth;
    std::size_t distinct = 0;

    CrowdedStream(std::size_t heavy, std::size_t rare, std::uint64_t seed)
    {
        for (std::size_t i = 0; i < heavy; ++i) {
            const std::string d = "heavy" + std::to_string(i) + ".example.net";
            for (std::size_t n = 0; n < 1000 + 600 * i; ++n)
                domains.push_back(d);
        }
        // Rare domains once, twice or three times; some longer than a slot's 16 bytes.
        for (std::size_t i = 0; i < rare; ++i)
            for (std::size_t n = 0; n <= i % 3; ++n)
                domains.push_back("rare" + std::to_string(i) + (i % 2 ? ".a-much-longer-name.org" : ".io"));
        std::shuffle(domains.begin(), domains.end(), std::mt19937_64(seed));
        for (const auto& d : domains)
            ++truth[d];
        distinct = truth.size();
    }
};

TEST(ListReport, ManyMoreDomainsThanTheTableKeepTheirBounds)
{
    const CrowdedStream stream(20, 120000, 11);
    const std::size_t k = 2048;
    const std::uint64_t n = stream.domains.size();
    const std::uint64_t bound = n / k;
    ASSERT_LT(bound, 600u); // the heavy domains' counts lie further apart than that

    CSpaceSaving table(k);
    std::uint64_t evicted;
    for (const auto& d : stream.domains)
        table.Add(Key(d), evicted);
    const auto all = table.Largest(k);
    ASSERT_EQ(all.size(), k);
    std::size_t aboveBound = 0;
    for (const auto& c : all) {
        const std::uint64_t t = stream.truth.at(c.text);
        EXPECT_GE(c.count, t) << c.text;
        EXPECT_LE(c.count, t + bound) << c.text;
        EXPECT_LE(c.count - c.error, t) << c.text;
        if (c.error == 0) {
            EXPECT_EQ(c.count, t) << c.text;
        }
        aboveBound += t > bound;
    }
    std::size_t shouldBeThere = 0;
    for (const auto& [d, t] : stream.truth)
        shouldBeThere += t > bound;
    EXPECT_EQ(aboveBound, shouldBeThere);

    // The report: the heavy domains, largest first, and the distinct count estimated.
    CDomainCounter counter(k);
    std::string list;
    for (const auto& d : stream.domains)
        list += "u@" + d + "\n";
    counter.Bytes(list.data(), list.size());
    const CListReport report = counter.Report();
    EXPECT_EQ(report.emails, n);
    EXPECT_FALSE(report.domainsExact);
    EXPECT_NEAR(double(report.domains), double(stream.distinct), 3 * CHyperLogLog::kStandardError * stream.distinct);
    ASSERT_EQ(report.top.size(), CListReport::kTop);
    for (std::size_t i = 0; i < CListReport::kTop; ++i) {
        const CListReport::Domain& d = report.top[i];
        EXPECT_EQ(d.name, "heavy" + std::to_string(19 - i) + ".example.net");
        const std::uint64_t t = stream.truth.at(d.name);
        EXPECT_GE(d.emails, t);
        EXPECT_LE(d.emails, t + bound);
        if (d.exact) {
            EXPECT_EQ(d.emails, t);
        }
    }
}

TEST(ListReport, DistinctEstimateWithinThreeStandardErrors)
{
    // The hash is fixed, so are the estimates: each within three standard errors.
    for (std::size_t n : {100, 2000, 30000, 400000, 3000000}) {
        CHyperLogLog sketch;
        for (std::size_t i = 0; i < n; ++i)
            sketch.Add(CDomainKey::Spread(Key("d" + std::to_string(i) + ".example.com").hash));
        EXPECT_NEAR(sketch.Estimate(), double(n), 3 * CHyperLogLog::kStandardError * double(n)) << n;
    }
    EXPECT_EQ(CHyperLogLog().Estimate(), 0.0);
    // Through the counter: a table of 256 overflows; seen twice, a domain counts once.
    CDomainCounter counter(256);
    std::string list;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 50000; ++i)
            list += "u@host" + std::to_string(i) + ".Example.com\n";
    counter.Bytes(list.data(), list.size());
    const CListReport report = counter.Report();
    EXPECT_FALSE(report.domainsExact);
    EXPECT_NEAR(double(report.domains), 50000.0, 3 * CHyperLogLog::kStandardError * 50000);
    // The estimate never says fewer than the table has seen.
    CDomainCounter few(4);
    few.Bytes("a@a\nb@b\nc@c\nd@d\ne@e\n", 20);
    EXPECT_EQ(few.Report().domains, 5u);
}

TEST(ListReport, ResultsTextParagraph)
{
    CListReport exact;
    exact.emails = 2000;
    exact.noDomain = 1;
    exact.domains = 12;
    for (int i = 0; i < 12; ++i)
        exact.top.push_back({"d" + std::to_string(i) + ".com", std::uint64_t(1000 >> i), true});
    exact.top[0].name = "gmail\x1b[2J.com";
    std::string expected = "List report:\n2000 email(s), 12 domain(s)\ngmail?[2J.com 1000 (50.0%)\n";
    // 125 of 2000 is 6.25%, rounded half up; 1 of 2000 is 0.05%: 0.1%.
    const char* shares[] = {"25.0%", "12.5%", "6.3%", "3.1%", "1.6%", "0.8%", "0.4%", "0.2%", "0.1%"};
    for (int i = 1; i < 10; ++i)
        expected += "d" + std::to_string(i) + ".com " + std::to_string(1000 >> i) + " (" + shares[i - 1] + ")\n";
    expected += "(no domain) 1 (0.1%)\n\n";
    EXPECT_EQ(CResultsLog::ReportParagraph(exact), expected);

    CListReport estimated;
    estimated.emails = 3;
    estimated.domains = 70000;
    estimated.domainsExact = false;
    estimated.top = {{"a.com", 2, false}, {"b.com", 1, true}};
    EXPECT_EQ(CResultsLog::ReportParagraph(estimated),
              "List report:\n3 email(s), about 70000 domain(s)\na.com about 2 (66.7%)\nb.com 1 (33.3%)\n\n");
    EXPECT_EQ(CResultsLog::ReportParagraph(CListReport()), "List report:\n0 email(s), 0 domain(s)\n\n");
    EXPECT_EQ(CResultsLog::Share(1, 20001), "0.0%");
    EXPECT_EQ(CResultsLog::Share(7, 7), "100.0%");
}

// A run with a report on dir/list into dir/out; tests choose the actions.
struct ReportRun {
    test::TempDir dir;
    test::JobRunner runner{dir};
    ReportRun(const std::string& list)
    {
        test::WriteFile(dir.File("list"), list);
        runner.options.inputFile = dir.File("list");
        runner.options.outputFile = dir.File("out");
        runner.options.report = true;
    }
};

TEST(ListReportJob, EachRunCountsTheListItProduced)
{
    const std::string list = MixedList(4000, 120, 5);
    // Enough filter lines that a small budget takes them in parts.
    std::string filter = "d11.\nd2.mail.example.org\n";
    for (int i = 0; i < 5000; ++i)
        filter += "zq" + std::to_string(1000 + i) + "\n";
    // What the run produced, from the files it left: the output, or for a split the list it
    // read (its parts together).
    enum class Made { Out, Input, Parts };
    struct Case {
        const char* name;
        std::function<void(CJobOptions&, const test::TempDir&)> choose;
        Made made;
    };
    const std::vector<Case> cases = {
        {"filter", [](CJobOptions& o, const test::TempDir& d) { o.filterFile = d.File("filter"); }, Made::Out},
        {"filter in parts",
         [](CJobOptions& o, const test::TempDir& d) {
             o.filterFile = d.File("filter");
             o.tuning.listBlockSize = 1000;
             o.tuning.filterBlockSize = 90;
             o.filterMemoryBudget = 2 * 4096;
         },
         Made::Out},
        {"sort by email, one block", [](CJobOptions& o, const test::TempDir&) { o.order = ListOrder::ByEmail; },
         Made::Out},
        {"sort by email, merges cut in two",
         [](CJobOptions& o, const test::TempDir&) {
             o.order = ListOrder::ByEmail;
             o.tuning.listBlockSize = 3000;
             o.tuning.mergeFanIn = 4;
             o.tuning.cutMergeBytes = 1000;
         },
         Made::Out},
        {"sort by domain with duplicates removed",
         [](CJobOptions& o, const test::TempDir&) {
             o.order = ListOrder::ByDomain;
             o.removeDuplicates = true;
             o.tuning.listBlockSize = 5000;
             o.tuning.cutMergeBytes = 1000;
         },
         Made::Out},
        {"randomize",
         [](CJobOptions& o, const test::TempDir&) {
             o.order = ListOrder::Random;
             o.tuning.listBlockSize = 7000;
         },
         Made::Out},
        {"duplicates removed, order kept",
         [](CJobOptions& o, const test::TempDir&) {
             o.removeDuplicates = true;
             o.tuning.listBlockSize = 5000;
         },
         Made::Out},
        {"include", [](CJobOptions& o, const test::TempDir&) { o.include = CJobOptions::Include{"new@Inserted.com", 7}; },
         Made::Out},
        {"extract", [](CJobOptions& o, const test::TempDir&) { o.extractCount = 1500; }, Made::Out},
        {"split by count",
         [](CJobOptions& o, const test::TempDir&) {
             o.split = CJobOptions::Split{SplitMode::ByEmails, 700};
             o.tuning.listBlockSize = 2000;
         },
         Made::Input},
        {"split by size", [](CJobOptions& o, const test::TempDir&) { o.split = CJobOptions::Split{SplitMode::BySize, 9000}; },
         Made::Parts},
        {"filter, then split",
         [](CJobOptions& o, const test::TempDir& d) {
             o.filterFile = d.File("filter");
             o.split = CJobOptions::Split{SplitMode::ByEmails, 1000};
         },
         Made::Parts},
        {"sort, then include",
         [](CJobOptions& o, const test::TempDir&) {
             o.order = ListOrder::ByEmail;
             o.include = CJobOptions::Include{"x@Y.org", 3};
         },
         Made::Out},
    };
    for (const Case& c : cases) {
        ReportRun run(list);
        test::WriteFile(run.dir.File("filter"), filter);
        c.choose(run.runner.options, run.dir);
        ASSERT_EQ(run.runner.Run(), "") << c.name;
        if (c.name == std::string("filter in parts")) {
            const auto infos = run.runner.sink.Infos(JobEventKind::Info);
            EXPECT_GT(std::count_if(infos.begin(), infos.end(),
                                    [](const std::string& t) { return t.rfind("Filtering by part", 0) == 0; }),
                      2);
        }
        const CJobReport& report = run.runner.job.Report();
        ASSERT_TRUE(report.list) << c.name;
        std::string made;
        if (c.made == Made::Out) {
            made = test::ReadFile(run.dir.File("out"));
        } else if (c.made == Made::Input) {
            made = list;
        } else {
            // The target has no extension: the parts are out.1, out.2, ...
            for (int part = 1; std::filesystem::exists(run.dir.File("out." + std::to_string(part))); ++part)
                made += test::ReadFile(run.dir.File("out." + std::to_string(part)));
        }
        ASSERT_FALSE(made.empty()) << c.name;
        ExpectExact(*report.list, Plain(made), c.name);
        // The report's paragraph closes the results text.
        const std::string results = run.runner.Results();
        EXPECT_EQ(results.substr(results.find("List report:\n")), CResultsLog::ReportParagraph(*report.list)) << c.name;
    }
}

TEST(ListReportJob, AMergeCountsTheMergedList)
{
    test::TempDir dir;
    test::JobRunner runner(dir);
    // A list without its last LF is followed by one, in the style of the first line of data.
    test::WriteFile(dir.File("a"), "a@One.com\r\nb@two.com\r\n");
    test::WriteFile(dir.File("b"), "c@one.com\r\nno-at");
    test::WriteFile(dir.File("c"), std::string(3000, 'x') + "@Two.Com\n");
    runner.options.merge = true;
    runner.options.mergeFiles = {dir.File("a"), dir.File("b"), dir.File("c")};
    runner.options.outputFile = dir.File("out");
    runner.options.report = true;
    runner.options.tuning.listBlockSize = 1000;
    ASSERT_EQ(runner.Run(), "");
    ASSERT_TRUE(runner.job.Report().list);
    ExpectExact(*runner.job.Report().list, Plain(test::ReadFile(dir.File("out"))), "merge");
    EXPECT_EQ(runner.job.Report().list->top[0].name, "one.com");
    EXPECT_EQ(runner.job.Report().list->noDomain, 1u);
}

TEST(ListReportJob, AReportAloneReadsTheListOnceAndWritesNothing)
{
    test::TempDir dir;
    test::JobRunner runner(dir);
    // Three times the pipe's buffer, so that the writer is still at work when the run opens it.
    const std::string list = MixedList(10000, 50, 9);
    ASSERT_GT(list.size(), 3u * 65536);
    // A FIFO can be read once only. The test holds it open for writing before the run opens it
    // (a FIFO without a writer reads as empty) and writes the list from a thread.
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    const int fifo = open(dir.File("fifo").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < list.size();) {
            const ssize_t n = write(fifo, list.data() + at, list.size() - at);
            if (n <= 0)
                break;
            at += std::size_t(n);
        }
        close(fifo);
    });
    runner.options.inputFile = dir.File("fifo");
    runner.options.report = true;
    runner.options.tuning.listBlockSize = 1000;
    ASSERT_EQ(CJobOptionsCheck::Check(runner.options), CJobOptionsCheck::Problem::None);
    const auto steps = CJobPlan::Steps(runner.options);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].action, ActionKind::Report);
    EXPECT_TRUE(CJobPlan::WritesNothing(runner.options));
    const std::string error = runner.Run();
    if (!error.empty())
        test::ReadFile(dir.File("fifo")); // lets the writer go, should the run not have read
    writer.join();
    ASSERT_EQ(error, "");
    const CJobReport& report = runner.job.Report();
    ASSERT_TRUE(report.list);
    ExpectExact(*report.list, Plain(list), "report alone");
    EXPECT_EQ(report.target, "");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"fifo"});
    // Its step is no action of its own: the results are the report's paragraph alone.
    EXPECT_EQ(runner.Results(), CResultsLog::ReportParagraph(*report.list));

    // With an action, the report is on its result and there is no step of its own; without
    // the option, no report.
    runner.options.order = ListOrder::ByEmail;
    EXPECT_EQ(CJobPlan::Steps(runner.options).size(), 1u);
    EXPECT_EQ(CJobPlan::Steps(runner.options)[0].action, ActionKind::SortByEmail);
    EXPECT_EQ(CJobOptionsCheck::Check(runner.options), CJobOptionsCheck::Problem::NoTarget);
    runner.options = {};
    runner.options.inputFile = dir.File("list");
    runner.options.outputFile = dir.File("out");
    runner.options.report = true;
    EXPECT_EQ(CJobOptionsCheck::Check(runner.options), CJobOptionsCheck::Problem::ReportAloneWithTarget);
    runner.options.outputFile.clear();
    runner.options.replaceInput = true;
    EXPECT_EQ(CJobOptionsCheck::Check(runner.options), CJobOptionsCheck::Problem::ReportAloneWithTarget);
}

TEST(ListReportJob, NoReportWithoutTheOptionOrAfterAnErrorOrACancel)
{
    {
        ReportRun run("b@x.com\na@y.com\n");
        run.runner.options.report = false;
        run.runner.options.order = ListOrder::ByEmail;
        ASSERT_EQ(run.runner.Run(), "");
        EXPECT_FALSE(run.runner.job.Report().list);
        EXPECT_EQ(run.runner.Results().find("List report"), std::string::npos);
    }
    {
        ReportRun run("b@x.com\na@y.com\n");
        run.runner.options.filterFile = run.dir.File("missing");
        EXPECT_EQ(run.runner.Run(), "failed to open file");
        EXPECT_FALSE(run.runner.job.Report().list);
    }
    {
        test::TempDir dir;
        test::WriteFile(dir.File("list"), MixedList(3000, 20, 1));
        struct StoppingSink : test::RecordingSink {
            CProcessingJob* job = nullptr;
            void Post(CJobEvent e) override
            {
                if (e.kind == JobEventKind::Progress)
                    job->RequestStop();
                RecordingSink::Post(std::move(e));
            }
        } sink;
        CProcessingJob job(&sink);
        sink.job = &job;
        CJobOptions options;
        options.tuning.tempDirectory = dir.Path().string();
        options.tuning.listBlockSize = 1000;
        options.inputFile = dir.File("list");
        options.report = true;
        ASSERT_TRUE(job.Prepare(options));
        job.RunJob();
        EXPECT_TRUE(job.Report().cancelled);
        EXPECT_FALSE(job.Report().list);
    }
}

} // namespace
