#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>
#include <random>

namespace {

TEST(FilterCli, FilterMemoryChoosesTheBudget)
{
    // 1M holds some 25,000 addresses a part, so this filter goes in three parts, and gives what
    // one part gives.
    test::TempDir dir;
    std::mt19937 rng(1);
    std::string list, filter;
    for (int i = 0; i < 60000; ++i)
        filter += "user" + std::to_string(rng() % 400000) + "@d" + std::to_string(rng() % 50) + ".com\n";
    for (int i = 0; i < 3000; ++i)
        list += "user" + std::to_string(rng() % 400000) + "@d" + std::to_string(rng() % 50) + ".com\n";
    test::WriteFile(dir.File("list"), list);
    test::WriteFile(dir.File("filter"), filter);
    std::filesystem::create_directory(dir.File("runs"));
    auto run = [&](const std::vector<std::string>& memory, const std::string& out) {
        std::vector<std::string> args = {"--filter", dir.File("filter"), "-T", dir.File("runs"), "-o", dir.File(out)};
        args.insert(args.end(), memory.begin(), memory.end());
        args.push_back(dir.File("list"));
        return test::RunCli(args);
    };
    auto whole = run({}, "whole");
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    auto parts = run({"--filter-memory", "1M"}, "parts");
    ASSERT_EQ(parts.exitCode, 0) << parts.err;
    EXPECT_EQ(test::ReadFile(dir.File("parts")), test::ReadFile(dir.File("whole")));
    EXPECT_EQ(parts.out.substr(0, parts.out.find("Processing")), whole.out.substr(0, whole.out.find("Processing")));
    EXPECT_NE(test::ReadFile(dir.File("whole")), list);

    for (const char* bad : {"512", "12Q", "0G", "M", "-1M"}) {
        auto r = run({"--filter-memory", bad}, "bad");
        EXPECT_EQ(r.exitCode, 2) << bad;
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"filter", "list", "parts", "runs", "whole"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("runs")));
}

TEST(FilterCli, SuppressionListByWholeAddressWithTheRecordAndTheReports)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "ann@example.com\njoann@example.com\nANN@example.com.au\nbob@x.org\n");
    test::WriteFile(dir.File("unsubscribed"), "Ann@Example.com \nbob@x.org\n");
    auto r = test::RunCli({"--filter", dir.File("unsubscribed"), "--filter-match", "address", "--removed",
                           dir.File("removed"), "-o", dir.File("out"), dir.File("list")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("Processing")),
              "Filter list:\n2 email(s) denied from the list of 4 emails while filtering\n\n");
    EXPECT_EQ(test::ReadFile(dir.File("out")), "joann@example.com\nANN@example.com.au\n");
    EXPECT_EQ(test::ReadFile(dir.File("removed")),
              "filter\tAnn@Example.com \tann@example.com\nfilter\tbob@x.org\tbob@x.org\n");

    auto keep = test::RunCli({"--json", "--filter", dir.File("unsubscribed"), "--filter-match", "domain",
                              "--keep-matching", "-o", dir.File("kept"), dir.File("list")});
    ASSERT_EQ(keep.exitCode, 1);
    EXPECT_NE(keep.out.find(R"({"action":"filter","match":"domain","keep":true,"completed":false})"), std::string::npos)
        << keep.out;
    EXPECT_EQ(keep.err.rfind("tavro-cli: filter line is not a domain: Ann@Example.com : " + dir.File("unsubscribed") +
                                 ": line 1\n",
                             0),
              0u)
        << keep.err;

    test::WriteFile(dir.File("domains"), "@x.org\nexample.com\n");
    auto segment = test::RunCli({"--filter", dir.File("domains"), "--filter-match", "domain", "--keep-matching", "-o",
                                 dir.File("kept"), dir.File("list")});
    ASSERT_EQ(segment.exitCode, 0) << segment.err;
    EXPECT_EQ(segment.out.substr(0, segment.out.find("Processing")),
              "Filter list:\n3 email(s) kept from the list of 4 emails while filtering\n\n");
    EXPECT_EQ(test::ReadFile(dir.File("kept")), "ann@example.com\njoann@example.com\nbob@x.org\n");
}

} // namespace

namespace {

// One record for every step that drops emails, in the order the steps run: the clean-up's
// invalid addresses first, then the filter's, then the duplicates.
TEST(FilterCli, TheRecordTakesTheCleanUpsInvalidAddressesFirst)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "Ann <ann@x.com>\njohn.doe(at)gmail.com\nbob@y.com\nANN@x.com\nmary@\n");
    test::WriteFile(dir.File("blocked"), "bob@y.com\n");
    auto r = test::RunCli({"-q", "--clean", "--filter", dir.File("blocked"), "--filter-match", "address", "--dedupe",
                           "--removed", dir.File("removed"), "-o", dir.File("out"), dir.File("list")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "ann@x.com\n");
    EXPECT_EQ(test::ReadFile(dir.File("removed")), "invalid\tno-at\tjohn.doe(at)gmail.com\n"
                                                   "invalid\tdomain-empty\tmary@\n"
                                                   "filter\tbob@y.com\tbob@y.com\n"
                                                   "duplicate\tann@x.com\tANN@x.com\n");
}

} // namespace
