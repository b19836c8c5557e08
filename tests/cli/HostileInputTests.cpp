// Bad and hostile input through tavro-cli: every run ends with its result or a clear error,
// never a crash, a hang, a wrong file or a temporary file left behind.

#include "CliSupport.h"
#include "../engine/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <sys/stat.h>

namespace {

// The entries of a list as the engine cuts them, completed like a last line without LF.
std::vector<std::string> Entries(const std::string& bytes)
{
    std::size_t d = bytes.find_first_of("\r\n");
    bool crlf = d != std::string::npos && bytes[d] == '\r';
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t lf = bytes.find('\n', start);
        if (lf == std::string::npos) {
            out.push_back(bytes.substr(start) + (crlf ? "\r" : ""));
            break;
        }
        if (lf > start)
            out.push_back(bytes.substr(start, lf - start));
        start = lf + 1;
    }
    return out;
}

bool NoTemporaryFiles(const test::TempDir& dir)
{
    for (const auto& name : dir.Entries())
        if (name.rfind("tvr", 0) == 0)
            return false;
    return true;
}

TEST(HostileInput, BinaryAndOddlyDelimitedListsGoThroughEveryAction)
{
    // Any bytes but a CR that ends no line (such lists stop the run: StreamCliTests).
    std::string binary;
    for (int i = 0; i < 5000; ++i)
        binary += char((i * 7919) % 256) == '\r' ? '\0' : char((i * 7919) % 256);
    const std::vector<std::pair<const char*, std::string>> inputs = {
        {"binary with NUL bytes", binary},
        {"NUL bytes inside lines", std::string("a\0b@x\n\0\0\nc@\0y\n", 14)},
        {"mixed delimiters", "b@y\r\na@x\nc@z"},
        {"a CR at the very end", "b@y\na@x\r"},
        {"only empty lines", "\n\n\n"},
    };
    const std::vector<std::vector<std::string>> actions = {
        {"--clean", "--lowercase"},
        {"--filter", "FILTER"},
        {"--sort", "email", "--dedupe"},
        {"--sort", "domain"},
        {"--randomize", "--seed", "5"},
        {"--include", "me@here", "--every", "2"},
        {"--extract", "3", "--seed", "5"},
    };
    for (const auto& [name, bytes] : inputs) {
        for (const auto& action : actions) {
            test::TempDir dir;
            test::WriteFile(dir.File("list"), bytes);
            test::WriteFile(dir.File("filter"), std::string("\0\n@X\n", 5));
            std::vector<std::string> args = {"-q"};
            for (const auto& a : action)
                args.push_back(a == "FILTER" ? dir.File("filter") : a);
            args.insert(args.end(), {"-o", dir.File("out"), dir.File("list")});
            auto r = test::RunCli(args);
            std::string label = std::string(name) + " / " + action[0];
            ASSERT_EQ(r.exitCode, 0) << label << ": " << r.err;
            EXPECT_TRUE(NoTemporaryFiles(dir)) << label;
            std::vector<std::string> in = Entries(bytes), out = Entries(test::ReadFile(dir.File("out")));
            if (action[0] == "--sort" && action[1] == "email") {
                EXPECT_TRUE(std::is_sorted(out.begin(), out.end())) << label;
                EXPECT_LE(out.size(), in.size()) << label;
            } else if (action[0] == "--sort" || action[0] == "--randomize") {
                std::sort(in.begin(), in.end());
                std::sort(out.begin(), out.end());
                EXPECT_EQ(out, in) << label;
            } else if (action[0] == "--clean") {
                // What stays is addresses: no more lines than came, each with its @.
                EXPECT_LE(out.size(), in.size()) << label;
                for (const std::string& line : out)
                    EXPECT_NE(line.find('@'), std::string::npos) << label;
            } else if (action[0] == "--extract") {
                EXPECT_EQ(out.size(), std::min<std::size_t>(3, in.size())) << label;
            }
        }
    }
}

TEST(HostileInput, ListsThatAreNoRegularFiles)
{
    test::TempDir dir;
    mkdir(dir.File("adir").c_str(), 0700);
    auto r = test::RunCli({"-q", "--sort", "email", "-o", dir.File("out"), dir.File("adir")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "tavro-cli: failed to open file: " + dir.File("adir") + ": Is a directory\n"
                     "tavro-cli: no file was changed\n");

    // A FIFO whose writer comes and goes without a byte is an empty list.
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    test::LateWriter writer(dir.File("fifo"), "", std::chrono::milliseconds(100));
    auto f = test::RunCli({"-q", "--sort", "email", "-o", dir.File("out"), dir.File("fifo")});
    EXPECT_EQ(f.exitCode, 0) << f.err;
    EXPECT_EQ(test::ReadFile(dir.File("out")), "");
    EXPECT_TRUE(NoTemporaryFiles(dir));
}

TEST(HostileInput, AwkwardFileNames)
{
    const std::vector<std::string> names = {"with space.txt", "quote'\"s.txt", "-dash.txt", "bad\xff\xfe.txt", "%s%n.txt"};
    for (const auto& name : names) {
        test::TempDir dir;
        test::WriteFile(dir.File(name), "b@y\na@x\n");
        auto r = test::RunCli({"-q", "--sort", "email", "--split-count", "1", "-o", dir.File("o " + name), "--", dir.File(name)});
        ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
        std::string base = dir.File("o " + name);
        std::string first = base.substr(0, base.rfind('.')) + "1.txt";
        EXPECT_EQ(test::ReadFile(first), "a@x\n") << name;
        EXPECT_TRUE(NoTemporaryFiles(dir)) << name;
    }
}

TEST(HostileInput, OutputNamedLikeTheInputIsReplacedWhole)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), "c@z\nb@y\na@x\n");
    auto r = test::RunCli({"-q", "--sort", "email", "-o", dir.File("list"), dir.File("list")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("list")), "a@x\nb@y\nc@z\n");
}

TEST(HostileInput, TargetInADirectoryWithoutWriteAccess)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere: this case needs an ordinary user";
    test::TempDir dir;
    mkdir(dir.File("locked").c_str(), 0700);
    test::WriteFile(dir.File("list"), "b@y\na@x\n");
    test::WriteFile(dir.File("locked/out"), "old\n");
    chmod(dir.File("locked").c_str(), 0500);
    auto r = test::RunCli({"-q", "--sort", "email", "-o", dir.File("locked/out"), dir.File("list")});
    chmod(dir.File("locked").c_str(), 0700);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(test::ReadFile(dir.File("locked/out")), "old\n");
}

} // namespace

namespace {

// The target is checked before any work: the input here is a FIFO nobody writes to, which a run
// that started working would wait for. A device or a FIFO as the target is written to once the
// run is complete.
TEST(TargetCheck, RefusedBeforeAnyWorkOrWrittenToWhenNoFile)
{
    test::TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("silent").c_str(), 0600), 0);
    mkdir(dir.File("adir").c_str(), 0700);
    test::WriteFile(dir.File("file"), "x\n");
    const struct {
        std::string target;
        std::string reason;
    } refused[] = {
        {"nodir/out.txt", "No such file or directory"},
        {dir.File("nodir/out.txt"), "No such file or directory"},
        {dir.File("file/out.txt"), "Not a directory"},
        {dir.File("adir"), "Is a directory"},
    };
    for (const auto& c : refused) {
        auto r = test::RunCli({"-q", "--filter", dir.File("file"), "--sort", "email", "-o", c.target, dir.File("silent")});
        EXPECT_EQ(r.exitCode, 1) << c.target;
        EXPECT_EQ(r.err, "tavro-cli: failed to open file: " + c.target + ": " + c.reason +
                             "\ntavro-cli: no file was changed\n");
    }
    test::WriteFile(dir.File("list"), "b@y\na@x\n");
    auto null = test::RunCli({"-q", "--sort", "email", "-o", "/dev/null", dir.File("list")});
    EXPECT_EQ(null.exitCode, 0) << null.err;
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    std::string read;
    std::thread reader([&] { read = test::ReadFile(dir.File("pipe")); });
    auto fifo = test::RunCli({"-q", "--sort", "email", "-o", dir.File("pipe"), dir.File("list")});
    reader.join();
    EXPECT_EQ(fifo.exitCode, 0) << fifo.err;
    EXPECT_EQ(read, "a@x\nb@y\n");
}

} // namespace
