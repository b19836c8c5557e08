// tavro-cli --json: one object a run, parsed here, for done, error and interrupted runs; -T.

#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <thread>

namespace {

using nlohmann::json;

TEST(CliJson, DoneErrorAndInterruptedRunsEachPrintOneObject)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "b@y.com\na@x.com\nB@y.com\n");
    test::WriteFile(dir.File("filter"), "x.COM\n");

    auto done = test::RunCli({"-q", "--json", "--filter", dir.File("filter"), "--sort", "email", "--dedupe", "-o",
                              dir.File("out"), dir.File("list")});
    ASSERT_EQ(done.exitCode, 0) << done.err;
    json j = json::parse(done.out);
    EXPECT_EQ(j["status"], "done");
    EXPECT_TRUE(j["seconds"].is_number());
    ASSERT_EQ(j["actions"].size(), 2u);
    // The run's result goes to its target once, from its last list-writing step.
    EXPECT_EQ(j["actions"][0], json::parse(R"({"action":"filter","match":"substring","keep":false,"completed":true,"processed":3,"denied":1,"kept":2})"));
    EXPECT_EQ(j["actions"][1]["target"], dir.File("out"));
    EXPECT_EQ(j["target"], dir.File("out"));
    EXPECT_EQ(j["actions"][1]["action"], "sort");
    EXPECT_EQ(j["actions"][1]["order"], "email");
    EXPECT_EQ(j["actions"][1]["processed"], 2);
    EXPECT_EQ(j["actions"][1]["duplicates"], 1);
    EXPECT_EQ(done.err, "");

    // An error: the object still comes, with the error's text, file and reason.
    auto failed = test::RunCli({"-q", "--json", "--filter", dir.File("missing\xff"), "-o", dir.File("out"),
                                dir.File("list")});
    EXPECT_EQ(failed.exitCode, 1);
    j = json::parse(failed.out);
    EXPECT_EQ(j["status"], "error");
    EXPECT_EQ(j["actions"][0]["completed"], false);
    EXPECT_EQ(j["error"]["text"], "failed to open file");
    // A name that is no UTF-8 still makes valid JSON.
    EXPECT_EQ(j["error"]["file"], dir.File("missing\xEF\xBF\xBD"));
    EXPECT_EQ(j["error"]["reason"], "No such file or directory");

    // Interrupted: the list is a FIFO the test holds open, so the run waits in its first block
    // until the signal has come and the test lets it go.
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    int keep = open(dir.File("fifo").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(keep, 0);
    auto stopped = test::RunCli({"-q", "--json", "--sort", "email", "-o", dir.File("sorted"), dir.File("fifo")},
                                [keep](pid_t pid) {
                                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                    kill(pid, SIGINT);
                                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                    close(keep);
                                });
    EXPECT_EQ(stopped.exitCode, 130);
    j = json::parse(stopped.out);
    EXPECT_EQ(j["status"], "interrupted");
    // The stopped sort reports what it was asked, and no counts.
    EXPECT_EQ(j["actions"][0], json::parse(R"({"action":"sort","order":"email","completed":false})"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("sorted")));
}

TEST(CliJson, CleanReportsItsCountsAndReasons)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "Ann <A@X.COM>\r\nb@y.com\r\nnobody\r\nmary@\r\nx@localhost\r\nzed@\r\n");
    auto run = test::RunCli({"--json", "--clean", "--lowercase", "-o", dir.File("out"), dir.File("list")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["actions"][0],
              json::parse(R"({"action":"clean","completed":true,"checked":6,"invalid":4,"repaired":1,)"
                          R"("reasons":{"no-at":1,"domain-empty":2,"domain-one-label":1},"target":")" +
                          dir.File("out") + "\"}"));
    EXPECT_EQ(test::ReadFile(dir.File("out")), "a@x.com\r\nb@y.com\r\n");

    // The results text, and nothing to remove: an empty object.
    test::WriteFile(dir.File("list"), "b@y.com\n");
    run = test::RunCli({"--clean", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(run.out.substr(0, run.out.find("Processing")),
              "Clean up list:\n1 email(s) checked, 0 invalid removed, 0 repaired\n\n");
    run = test::RunCli({"-q", "--json", "--clean", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(json::parse(run.out)["actions"][0]["reasons"], json::object());
}

TEST(CliTempDir, RunFilesGoWhereTheUserSays)
{
    test::TempDir dir;
    std::string list;
    for (int i = 0; i < 2000; ++i)
        list += "user" + std::to_string((i * 7919) % 2000) + "@d.com\n";
    test::WriteFile(dir.File("list"), list);
    std::filesystem::create_directory(dir.File("runs"));
    auto r = test::RunCli({"-q", "-T", dir.File("runs"), "--sort", "email", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")).size(), list.size());
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("runs")));

    auto bad = test::RunCli({"-q", "-T", dir.File("none"), "--sort", "email", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, "tavro-cli: -T " + dir.File("none") + ": not a writable directory\n");
}

} // namespace
