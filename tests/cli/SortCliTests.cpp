#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// What `command` writes to its standard output (run by the shell).
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

// A list of addresses in many letter cases, some repeated, with LF and CR LF line ends mixed
// and lone CRs (empty lines of a CR LF list); unless `oneAt`, lines without '@' and with two.
std::string MixedList(unsigned seed, bool oneAt)
{
    std::mt19937 rng(seed);
    const char* users[] = {"bob", "Bob", "BOB", "a_b", "ab", "a", "mary.smith", "x-y", "zed"};
    const char* domains[] = {"x.com", "X.com", "gmail.com", "GMAIL.COM", "a.b", "mail.x.com", "y"};
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
        std::string line;
        if (rng() % 30 == 0) {
            line = "";
        } else if (!lines.empty() && rng() % 6 == 0) {
            line = lines[rng() % lines.size()];
        } else {
            line = std::string(users[rng() % 9]) + std::to_string(rng() % 5);
            const unsigned shape = oneAt ? 0 : rng() % 8;
            if (shape != 1)
                line += std::string("@") + domains[rng() % 7];
            if (shape == 2)
                line += std::string("@") + domains[rng() % 7];
        }
        lines.push_back(line);
    }
    std::string list;
    for (const auto& l : lines)
        list += l + (rng() % 3 == 0 ? "\r\n" : "\n");
    return list;
}

TEST(CliSort, ByEmailAndByDomainWithDuplicateRemoval)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "b@y.com\na@z.com\nB@y.com\nc@x.com\na@z.com\n");

    auto r = test::RunCli({"--sort", "email", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "a@z.com\na@z.com\nB@y.com\nb@y.com\nc@x.com\n");
    EXPECT_EQ(r.out.rfind("Sort list by entire email:\n5 email(s) sorted by entire email\n\nProcessing has taken ", 0), 0u)
        << r.out;

    r = test::RunCli({"--sort", "domain", "--dedupe", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "c@x.com\nB@y.com\na@z.com\n");
    EXPECT_EQ(r.out.rfind("Sort list by domain:\n5 email(s) sorted by domain then by username\n2 duplicate(s) found\n\n", 0), 0u)
        << r.out;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"list", "out"}));
}

TEST(CliSort, OrdersAsGnuSortWithLetterCaseFolded)
{
    // The emails of our output (each line without its line end) against GNU sort's folding
    // orders on the list's emails; duplicate removal keeps the first of each group of emails
    // equal once folded. Lines without '@' or with two: by domain, the domain after the last
    // '@', lines without '@' last (a reference that decorates each line with its keys).
    test::TempDir dir;
    test::WriteFile(dir.File("mixed"), MixedList(1, false));
    test::WriteFile(dir.File("oneat"), MixedList(2, true));
    // The list's emails: each line without its line end, empty lines left out.
    auto emails = [&dir](const std::string& list) { return "tr -d '\\r' < '" + dir.File(list) + "' | grep -v '^$' | "; };
    const std::string firstOfEach = " | awk '{ k = toupper($0) } NR == 1 || k != last { print } { last = k }'";
    const std::string byDomain =
        "awk -F@ '{ if (NF == 1) print \"2\\t\" toupper($0) \"\\t\\t\" $0; else { d = $NF; u = substr($0, 1, "
        "length($0) - length(d) - 1); print \"1\\t\" toupper(d) \"\\t\" toupper(u) \"\\t\" $0 } }' | "
        "sort -t \"$(printf '\\t')\" -k1,1 -k2,2 -k3,3 -k4 | cut -f4-";
    struct Case {
        const char* list;
        std::vector<std::string> options;
        std::string reference;
    };
    const std::vector<Case> cases = {
        {"mixed", {"--sort", "email"}, "sort -f"},
        {"mixed", {"--sort", "email", "--dedupe"}, "sort -f" + firstOfEach},
        {"oneat", {"--sort", "domain"}, "sort -t@ -k2f -k1,1f"},
        {"oneat", {"--sort", "domain", "--dedupe"}, "sort -t@ -k2f -k1,1f" + firstOfEach},
        {"mixed", {"--sort", "domain"}, byDomain},
        {"mixed", {"--sort", "domain", "--dedupe"}, byDomain + firstOfEach},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-q", "-o", dir.File("out"), dir.File(c.list)});
        auto r = test::RunCli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string expected = Shell("export LC_ALL=C; " + emails(c.list) + c.reference);
        const std::string ours = Shell("tr -d '\\r' < '" + dir.File("out") + "'");
        EXPECT_EQ(ours, expected) << c.list << " " << c.options.back();
        EXPECT_GT(expected.size(), 1000u);
        if (c.options.back() != "--dedupe") {
            // Every email keeps its own line end.
            auto crs = [](const std::string& text) { return std::count(text.begin(), text.end(), '\r'); };
            const std::string list = test::ReadFile(dir.File(c.list));
            std::size_t lone = list.rfind("\r\n", 0) == 0 ? 1 : 0;
            for (std::size_t at = 0; (at = list.find("\n\r\n", at)) != std::string::npos; ++at)
                ++lone;
            EXPECT_EQ(std::size_t(crs(test::ReadFile(dir.File("out")))), std::size_t(crs(list)) - lone);
        }
    }
    // The order-keeping removal on the same list: the first of each email in the list's order.
    auto r = test::RunCli({"-q", "--dedupe", "-o", dir.File("out"), dir.File("mixed")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Shell("tr -d '\\r' < '" + dir.File("out") + "'"),
              Shell("export LC_ALL=C; " + emails("mixed") + "awk '!seen[toupper($0)]++'"));
}

TEST(CliSort, DedupeAloneKeepsTheListsOrder)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "b@y.com\na@z.com\nB@y.com\nc@x.com\na@z.com\n");
    auto r = test::RunCli({"--dedupe", "-o", dir.File("out"), dir.File("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "b@y.com\na@z.com\nc@x.com\n");
    EXPECT_EQ(r.out.rfind("Remove duplicates:\n5 email(s) processed, 2 duplicate(s) removed\n\n", 0), 0u) << r.out;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"list", "out"}));
}

TEST(CliSort, RandomizeWithASeedRepeats)
{
    test::TempDir dir;
    std::string list;
    for (int i = 0; i < 100; ++i)
        list += "user" + std::to_string(i) + "@example.com\n";
    test::WriteFile(dir.File("list"), list);
    auto a = test::RunCli({"--randomize", "--seed", "7", "-o", dir.File("a"), dir.File("list")});
    auto b = test::RunCli({"-q", "--randomize", "--seed", "7", "-o", dir.File("b"), dir.File("list")});
    EXPECT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.out.rfind("Randomize list:\n100 email(s) randomized\n\n", 0), 0u) << a.out;
    std::string shuffled = test::ReadFile(dir.File("a"));
    EXPECT_EQ(shuffled, test::ReadFile(dir.File("b")));
    EXPECT_NE(shuffled, list);
    std::string sortedBack;
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t lf; (lf = shuffled.find('\n', start)) != std::string::npos; start = lf + 1)
            lines.push_back(shuffled.substr(start, lf - start + 1));
        std::vector<std::string> original;
        start = 0;
        for (std::size_t lf; (lf = list.find('\n', start)) != std::string::npos; start = lf + 1)
            original.push_back(list.substr(start, lf - start + 1));
        std::sort(lines.begin(), lines.end());
        std::sort(original.begin(), original.end());
        EXPECT_EQ(lines, original);
    }
}

TEST(CliSort, ReplaceSortsTheInputInPlace)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "b\r\na\r\n");
    auto r = test::RunCli({"-q", "--replace", "--sort", "email", dir.File("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("list")), "a\r\nb\r\n");
}

} // namespace

namespace {

// The random choices depend on the seed alone, not on where run files go or where the list ends.
TEST(CliSort, OneSeedOneResultWhateverTheTemporaryFolderAndTheOutput)
{
    test::TempDir dir;
    std::string list;
    for (int i = 0; i < 1000; ++i)
        list += "user" + std::to_string(i) + "@example.com\n";
    test::WriteFile(dir.File("list"), list);
    std::filesystem::create_directory(dir.File("runs"));
    const std::vector<std::string> chosen = {"-q", "--randomize", "--extract", "3", "--seed", "1"};
    auto run = [&](std::vector<std::string> where) {
        std::vector<std::string> args = chosen;
        args.insert(args.end(), where.begin(), where.end());
        args.push_back(dir.File("list"));
        auto r = test::RunCli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    run({"-o", dir.File("a")});
    const std::string first = test::ReadFile(dir.File("a"));
    run({"-T", dir.File("runs"), "-o", dir.File("b")});
    EXPECT_EQ(test::ReadFile(dir.File("b")), first);
    EXPECT_EQ(run({"-o", "-"}), first);
    // Run files on another filesystem than the target's.
    if (access("/dev/shm", W_OK | X_OK) == 0) {
        EXPECT_EQ(run({"-T", "/dev/shm", "-o", dir.File("c")}), "");
        EXPECT_EQ(test::ReadFile(dir.File("c")), first);
    }
}

} // namespace
