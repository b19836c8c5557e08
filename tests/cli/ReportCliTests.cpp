// tavro-cli --report: the paragraph after the actions', alone on a file or standard input
// (nothing written), quiet, as JSON, and with the list on standard output.

#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

const std::string kList = "b@Yahoo.com\na@gmail.com\r\nc@GMAIL.COM\nnobody\n\nd@x@gmail.com\n";
const std::string kReport = "List report:\n"
                            "5 email(s), 2 domain(s)\n"
                            "gmail.com 3 (60.0%)\n"
                            "yahoo.com 1 (20.0%)\n"
                            "(no domain) 1 (20.0%)\n"
                            "\n";

TEST(CliReport, TheReportFollowsTheActionsParagraphs)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), kList);
    auto r = test::RunCli({"--report", "--sort", "email", "-o", dir.File("out"), dir.File("list")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("Sort list by entire email:\n5 email(s) sorted by entire email\n\n" + kReport +
                         "Processing has taken "),
              0u)
        << r.out;
    EXPECT_EQ(r.err, "");

    // -q drops it with the rest.
    auto quiet = test::RunCli({"-q", "--report", "--sort", "email", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");

    // The list to standard output: the results, report and all, go to standard error.
    auto piped = test::RunCli({"--report", "--dedupe", "-o", "-", dir.File("list")});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, "b@Yahoo.com\na@gmail.com\r\nc@GMAIL.COM\nnobody\nd@x@gmail.com\n");
    EXPECT_NE(piped.err.find(kReport), std::string::npos) << piped.err;
}

TEST(CliReport, AloneItReadsTheListAndWritesNothing)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), kList);
    auto file = test::RunCli({"--report", dir.File("list")});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    EXPECT_EQ(file.out.find(kReport + "Processing has taken "), 0u) << file.out;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"list"});
    EXPECT_EQ(test::ReadFile(dir.File("list")), kList);

    // From standard input, read as it comes.
    auto piped = test::RunCli({"--report", "-"}, {}, &kList);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out.find(kReport), 0u) << piped.out;
}

TEST(CliReport, JsonCarriesTheReportWithItsFlags)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), kList);
    auto alone = test::RunCli({"-q", "--json", "--report", dir.File("list")});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    json j = json::parse(alone.out);
    EXPECT_EQ(j["status"], "done");
    // A report alone is no action.
    EXPECT_EQ(j["actions"], json::array());
    EXPECT_FALSE(j.contains("target"));
    EXPECT_EQ(j["report"], json::parse(R"({"emails":5,"domains":2,"domains_exact":true,"no_domain":1,"top":[
        {"domain":"gmail.com","emails":3,"exact":true},{"domain":"yahoo.com","emails":1,"exact":true}]})"));

    // With an action: the report is on its result; twenty domains at most.
    std::string many;
    for (int i = 0; i < 30; ++i)
        for (int n = 0; n <= i; ++n)
            many += "u" + std::to_string(n) + "@d" + std::to_string(i) + ".org\n";
    test::WriteFile(dir.File("many"), many);
    auto sorted = test::RunCli({"--json", "--report", "--extract", "100000", "-o", dir.File("out"), dir.File("many")});
    ASSERT_EQ(sorted.exitCode, 0) << sorted.err;
    j = json::parse(sorted.out);
    ASSERT_EQ(j["actions"].size(), 1u);
    EXPECT_EQ(j["actions"][0]["action"], "extract");
    EXPECT_EQ(j["report"]["emails"], 465);
    EXPECT_EQ(j["report"]["domains"], 30);
    ASSERT_EQ(j["report"]["top"].size(), 20u);
    EXPECT_EQ(j["report"]["top"][0], json::parse(R"({"domain":"d29.org","emails":30,"exact":true})"));
    EXPECT_EQ(j["report"]["top"][19]["domain"], "d10.org");
}

} // namespace
