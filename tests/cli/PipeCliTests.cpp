// tavro-cli with '-': the list from standard input, the result to standard output, the same
// bytes as the file route, and which stream gets what.

#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

std::string MakeList(std::size_t lines, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string list;
    for (std::size_t i = 0; i < lines; ++i) {
        list += "User" + std::to_string(rng() % 3000) + "@d" + std::to_string(rng() % 40) + ".com";
        list += rng() % 7 == 0 ? "\r\n" : "\n";
    }
    return list;
}

TEST(CliPipes, StandardInputToStandardOutputGivesTheBytesOfTheFileRoute)
{
    test::TempDir dir;
    const std::string list = MakeList(5000, 3);
    test::WriteFile(dir.File("list"), list);
    test::WriteFile(dir.File("filter"), "d3.COM\n");
    const std::vector<std::vector<std::string>> runs = {
        {"--sort", "domain", "--dedupe"},
        {"--randomize", "--seed", "5"},
        {"--dedupe"},
        {"--dedupe", "--randomize", "--seed", "5"},
        {"--extract", "100", "--seed", "9"},
        {"--filter", dir.File("filter"), "--include", "me@here", "--every", "50"},
    };
    for (const auto& actions : runs) {
        std::string joined;
        for (const auto& a : actions)
            joined += a + " ";
        auto args = actions;
        args.insert(args.begin(), "-q");
        auto viaFiles = args;
        viaFiles.insert(viaFiles.end(), {"-o", dir.File("out"), dir.File("list")});
        auto files = test::RunCli(viaFiles);
        ASSERT_EQ(files.exitCode, 0) << joined << files.err;
        auto viaPipes = args;
        viaPipes.insert(viaPipes.end(), {"-o", "-", "-"});
        auto pipes = test::RunCli(viaPipes, {}, &list);
        ASSERT_EQ(pipes.exitCode, 0) << joined << pipes.err;
        EXPECT_EQ(pipes.out, test::ReadFile(dir.File("out"))) << joined;
        // The results go to standard error when the list takes standard output.
        EXPECT_EQ(pipes.err.rfind(files.out.substr(0, files.out.find("Processing has taken")), 0), 0u) << joined;
    }
    // The pipe route names no file: nothing new beside the list.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"filter", "list", "out"}));
}

TEST(CliPipes, MergeReadsStandardInputOnceAmongTheLists)
{
    test::TempDir dir;
    test::WriteFile(dir.File("a"), "a1\na2");
    const std::string input = "s1\ns2\n";
    auto r = test::RunCli({"-q", "--merge", "-o", dir.File("out"), dir.File("a"), "-", dir.File("a")}, {}, &input);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "a1\na2\ns1\ns2\na1\na2\n");
    auto toOut = test::RunCli({"-q", "--merge", "-o", "-", "-", dir.File("a")}, {}, &input);
    EXPECT_EQ(toOut.out, "s1\ns2\na1\na2\n");
}

TEST(CliPipes, StandardOutputRedirectedToAFileTruncatedOrAppended)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "b@x.com\nA@x.com\n");
    for (const char* redirect : {">", ">>"}) {
        test::WriteFile(dir.File("out"), "before\n");
        const std::string command = std::string(TAVRO_CLI_PATH) + " -q --sort email -o - '" + dir.File("list") +
                                    "' " + redirect + " '" + dir.File("out") + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << redirect;
        EXPECT_EQ(test::ReadFile(dir.File("out")),
                  std::string(*redirect && redirect[1] ? "before\n" : "") + "A@x.com\nb@x.com\n")
            << redirect;
    }
}

TEST(CliPipes, TableOfCommandLinesStatusesAndStreams)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "b@y\na@x\n");
    const std::string input = "b@y\na@x\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        bool out; // writes to standard output
        bool err; // writes to standard error
    };
    const std::vector<Case> cases = {
        {{"--sort", "email", "-o", "-", "-"}, 0, true, true},
        {{"--json", "--sort", "email", "-o", "-", "-"}, 0, true, true},
        {{"--sort", "email", "-o", dir.File("o"), "-"}, 0, true, false},
        {{"--json", "--sort", "email", "-o", dir.File("o"), dir.File("list")}, 0, true, false},
        {{"--replace", "--sort", "email", "-"}, 2, false, true},
        {{"--split-count", "1", "-o", "-", dir.File("list")}, 2, false, true},
        {{"--filter", "-", "-o", dir.File("o"), dir.File("list")}, 2, false, true},
        {{"--merge", "-o", dir.File("o"), "-", "-"}, 2, false, true},
        {{"--sort", "email", "-o", "-", dir.File("missing")}, 1, false, true},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        auto r = test::RunCli(c.args, {}, &input);
        EXPECT_EQ(r.exitCode, c.status) << joined << r.err;
        EXPECT_EQ(!r.out.empty(), c.out) << joined;
        EXPECT_EQ(!r.err.empty(), c.err) << joined;
    }
}

} // namespace
