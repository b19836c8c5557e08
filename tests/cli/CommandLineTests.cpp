// tavro-cli's command line: what it refuses (with which words), the orders and spellings it
// accepts, the seed's range and what -q leaves unsaid.

#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(CliCommandLine, UsageErrorsExitWithTwoAndTheirMessage)
{
    const std::string badAddress = "--include: Please enter one email address: a single @ with text on both "
                                   "sides, no spaces or line breaks, at most 254 bytes";
    const std::string noAction = "choose at least one action (--clean, --filter, --sort, --randomize, --dedupe, --include, "
                                 "--extract, --split-count, --split-size) or --report";
    const std::string reportAlone = "--report without an action writes no file: -o and --replace need an action";
    const std::string seed = "--seed takes a whole number from 0 to 18446744073709551615";
    const std::string address255 = std::string(64, 'u') + "@" + std::string(190, 'd');
    const std::string removedName =
        "--removed needs a file of its own: not -, the input, the output, the filter or a split part";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, "no input list given"},
        {{"list"}, noAction},
        {{"-q", "--json", "-o", "out", "list"}, noAction},
        {{"--filter", "f", "list"}, "-o FILE is required unless --replace is given"},
        {{"--filter", "f", "-o", "out", "--replace", "list"}, "-o and --replace exclude each other"},
        {{"--filter", "f", "-o", "out", "a", "b"}, "give exactly one input list (or use --merge)"},
        {{"--sort", "email", "-o", "out", ""}, "the input list name is empty"},
        {{"--sort", "email", "-o", "", "list"}, "-o takes a file name"},
        {{"--sort", "email", "-T", "", "-o", "out", "list"}, "-T takes a directory"},
        // Options refused by their spelling: long ones only in full, an abbreviation is unknown.
        {{"--bogus", "list"}, "unrecognized option '--bogus'"},
        {{"--sor", "email", "-o", "out", "list"}, "unrecognized option '--sor'"},
        {{"--so=email", "-o", "out", "list"}, "unrecognized option '--so'"},
        {{"--split", "5", "-o", "out", "list"}, "unrecognized option '--split'"},
        {{"--filter-mem", "1G", "--sort", "email", "-o", "out", "list"}, "unrecognized option '--filter-mem'"},
        {{"--json=yes", "--sort", "email", "-o", "out", "list"}, "option '--json' takes no argument"},
        {{"--sort", "email", "list", "-o"}, "option '-o' requires an argument"},
        {{"-o", "out", "list", "--sort"}, "option '--sort' requires an argument"},
        {{"-o", "out", "list", "--so"}, "unrecognized option '--so'"},
        {{"--js=yes", "--sort", "email", "-o", "out", "list"}, "unrecognized option '--js'"},
        {{"-x", "list"}, "invalid option '-x'"},
        {{"-qx", "list"}, "invalid option '-x'"},
        // Values.
        {{"--sort", "size", "-o", "out", "list"}, "--sort takes 'email' or 'domain', not 'size'"},
        {{"--extract", "0", "-o", "out", "list"}, "--extract: Please enter valid number of emails to extract"},
        {{"--extract", "2147483648", "-o", "out", "list"},
         "--extract: Please enter valid number of emails to extract"},
        {{"--include", "  ", "--every", "5", "-o", "out", "list"}, "--include: Please enter email"},
        {{"--include", "a@b@c", "--every", "5", "-o", "out", "list"}, badAddress},
        {{"--include", "a b@c", "--every", "5", "-o", "out", "list"}, badAddress},
        {{"--include", "nobody", "--every", "5", "-o", "out", "list"}, badAddress},
        {{"--include", address255, "--every", "5", "-o", "out", "list"}, badAddress},
        {{"--include", "a@b", "--every", "0", "-o", "out", "list"},
         "--every: Please enter correct period (number of messages)"},
        {{"--split-size", "2097152", "-o", "out", "list"}, "--split-size: Please enter valid number of bytes per part"},
        {{"--split-count", "x", "-o", "out", "list"}, "--split-count: Please enter valid number of emails per part"},
        {{"--filter-memory", "1K", "--filter", "f", "-o", "out", "list"},
         "--filter-memory takes a size of at least 1M, such as 512M or 2G"},
        {{"--seed", "18446744073709551616", "--randomize", "-o", "out", "list"}, seed},
        {{"--seed", "-1", "--randomize", "-o", "out", "list"}, seed},
        {{"--seed", "", "--randomize", "-o", "out", "list"}, seed},
        // Options that go together or exclude each other, in either order.
        {{"--randomize", "--sort", "email", "-o", "out", "list"}, "--randomize and --sort exclude each other"},
        {{"--sort", "email", "--randomize", "-o", "out", "list"}, "--randomize and --sort exclude each other"},
        {{"--include", "x@y.z", "-o", "out", "list"}, "--include and --every go together"},
        {{"--every", "3", "-o", "out", "list"}, "--include and --every go together"},
        {{"--split-count", "5", "--split-size", "5", "-o", "out", "list"},
         "--split-count and --split-size exclude each other"},
        {{"--lowercase", "--sort", "email", "-o", "out", "list"}, "--lowercase goes with --clean"},
        {{"--lowercase", "-o", "out", "list"}, "--lowercase goes with --clean"},
        {{"--merge", "-o", "out", "one"}, "--merge needs at least two lists"},
        // A report alone reads its input and writes nothing.
        {{"--report", "-o", "out", "list"}, reportAlone},
        {{"--report", "--replace", "list"}, reportAlone},
        {{"--report", "-o", "-", "-"}, reportAlone},
        {{"--merge", "a", "b"}, "--merge needs -o FILE"},
        {{"a", "--sort", "email", "--merge", "-o", "out", "b"}, "--merge takes no other action and no --replace"},
        {{"--merge", "--replace", "a", "b"}, "--merge takes no other action and no --replace"},
        // What '-' may stand for.
        {{"--merge", "-o", "out", "-", "-"}, "--merge reads standard input once at most"},
        {{"--replace", "--sort", "email", "-"}, "--replace cannot replace standard input"},
        {{"--split-count", "1", "-o", "-", "list"}, "a split writes part files: give -o a file name to name them after"},
        {{"--filter", "-", "-o", "out", "list"}, "--filter cannot read standard input"},
        {{"--filter-match", "email", "--filter", "f", "-o", "out", "list"},
         "--filter-match takes 'substring', 'address', 'domain' or 'user', not 'email'"},
        {{"--filter-match", "substring", "--sort", "email", "-o", "out", "list"},
         "--filter-match and --keep-matching go with --filter"},
        {{"--keep-matching", "--sort", "email", "-o", "out", "list"}, "--filter-match and --keep-matching go with --filter"},
        {{"--removed", "r", "--sort", "email", "-o", "out", "list"}, "--removed needs --clean, --filter or --dedupe"},
        {{"--removed", "", "--filter", "f", "-o", "out", "list"}, "--removed takes a file name"},
        {{"--removed", "-", "--filter", "f", "-o", "out", "list"}, removedName},
        {{"--removed", "list", "--filter", "f", "-o", "out", "list"}, removedName},
        {{"--removed", "out", "--dedupe", "-o", "out", "list"}, removedName},
        {{"--removed", "out.7", "--dedupe", "--split-count", "5", "-o", "out", "list"}, removedName},
    };
    for (const auto& c : cases) {
        auto r = test::RunCli(c.args);
        EXPECT_EQ(r.exitCode, 2) << test::Joined(c.args);
        EXPECT_EQ(r.err, "tavro-cli: " + c.message + "\nTry 'tavro-cli --help' for more information.\n")
            << test::Joined(c.args);
        EXPECT_EQ(r.out, "") << test::Joined(c.args);
    }
}

TEST(CliCommandLine, OptionsAndTheInputInAnyOrderAndSpelling)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "c@z\na@x\nb@y\n");
    const std::string list = dir.File("list"), out = dir.File("out");
    const std::vector<std::vector<std::string>> orders = {
        {"--sort", "email", "-o", out, list},
        {"--sort", "email", list, "-o", out},
        {list, "--sort", "email", "-o", out},
        {"-o", out, list, "--sort", "email"},
        {"--sort=email", "--output=" + out, list},
        {"-o" + out, "--sort", "email", list},
        {"-qo", out, "--sort", "email", list},
        {"--sort", "email", "-o", out, "--", list},
    };
    for (const auto& args : orders) {
        std::filesystem::remove(out);
        auto r = test::RunCli(args);
        EXPECT_EQ(r.exitCode, 0) << test::Joined(args) << r.err;
        EXPECT_EQ(test::ReadFile(out), "a@x\nb@y\nc@z\n") << test::Joined(args);
    }
}

TEST(CliCommandLine, DoubleDashMakesTheWordsAfterItOperands)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "a@x\n");
    // "-q" after "--" is the name of the input list (relative, so not found), not the option.
    auto r = test::RunCli({"--sort", "email", "-o", dir.File("out"), "--", "-q"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.find("tavro-cli: failed to open file: -q: "), 0u) << r.err;
    // Without it, "-q" is the option and the list is missing.
    auto q = test::RunCli({"--sort", "email", "-o", dir.File("out"), "-q"});
    EXPECT_EQ(q.exitCode, 2);
    EXPECT_EQ(q.err.find("tavro-cli: no input list given\n"), 0u) << q.err;
    // After the first "--", a second one, "-o" and its file are three more operands.
    auto twice = test::RunCli({"--sort", "email", dir.File("list"), "--", "--", "-o", dir.File("out")});
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_EQ(twice.err.find("tavro-cli: give exactly one input list (or use --merge)\n"), 0u) << twice.err;
}

TEST(CliCommandLine, SeedTakesTheWholeUnsignedRange)
{
    test::TempDir dir;
    std::string list;
    for (int i = 0; i < 200; ++i)
        list += "user" + std::to_string(i) + "@example.com\n";
    test::WriteFile(dir.File("list"), list);
    std::vector<std::string> outputs;
    for (const char* seed : {"0", "18446744073709551614", "18446744073709551615"}) {
        auto r = test::RunCli({"-q", "--randomize", "--seed", seed, "-o", dir.File(seed), dir.File("list")});
        ASSERT_EQ(r.exitCode, 0) << seed << r.err;
        outputs.push_back(test::ReadFile(dir.File(seed)));
        EXPECT_EQ(outputs.back().size(), list.size()) << seed;
    }
    // Each seed draws its own order: the largest is not cut to a neighbour.
    EXPECT_NE(outputs[0], outputs[1]);
    EXPECT_NE(outputs[1], outputs[2]);
}

TEST(CliCommandLine, QuietWritesOnlyErrorsAndTheJsonObject)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "b@y\na@x\n");
    auto quiet = test::RunCli({"-q", "--sort", "email", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(test::ReadFile(dir.File("out")), "a@x\nb@y\n");

    // The list to standard output: it alone is written (the results would go to stderr).
    auto piped = test::RunCli({"--quiet", "--sort", "email", "-o", "-", dir.File("list")});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, "a@x\nb@y\n");
    EXPECT_EQ(piped.err, "");

    auto json = test::RunCli({"-q", "--json", "--sort", "email", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out.rfind("{\"status\":\"done\"", 0), 0u) << json.out;
    EXPECT_EQ(json.err, "");

    // An error is still told, without the results heading before it.
    auto failed = test::RunCli({"-q", "--filter", dir.File("missing"), "-o", dir.File("out2"), dir.File("list")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "tavro-cli: failed to open file: " + dir.File("missing") + ": No such file or directory\n"
                          "tavro-cli: no file was changed\n");
}

TEST(CliCommandLine, IncludeAddressIsTrimmedAndMayTakeItsFullLength)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "a@x\nb@y\n");
    const std::string longest = std::string(64, 'u') + "@" + std::string(189, 'd');
    for (const std::string& email : {std::string("  me@x.y\t"), longest}) {
        auto r = test::RunCli({"-q", "--include", email, "--every", "1", "-o", dir.File("out"), dir.File("list")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string trimmed = email == longest ? longest : "me@x.y";
        EXPECT_EQ(test::ReadFile(dir.File("out")), "a@x\n" + trimmed + "\nb@y\n" + trimmed + "\n");
    }
}

} // namespace
