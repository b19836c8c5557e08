// The replace step keeps what belongs to the target: its permission bits (and owner where the
// process may give it), the symbolic link that leads to it. A new file gets 0666 minus the umask;
// a hard link of the old file keeps the old data. The same for a list that replaces its input, a
// merge output and a split part.

#include "platform/CFileSystem.h"
#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using test::ReadFile;
using test::WriteFile;

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A writer of the target `dir/name`; returns what the target holds afterwards.
struct Writer {
    const char* name;
    const char* targetName;
    bool readsTarget;
    std::function<std::string(test::JobRunner&, const test::TempDir&)> choose;
};

const std::vector<Writer> kWriters = {
    {"include, replacing the input", "list", true,
     [](test::JobRunner& r, const test::TempDir& d) {
         r.options.inputFile = d.File("list");
         r.options.replaceInput = true;
         r.options.include = CJobOptions::Include{"me@here", 1};
         return std::string("a@x\nme@here\nb@y\nme@here\n");
     }},
    {"merge output", "list", false,
     [](test::JobRunner& r, const test::TempDir& d) {
         WriteFile(d.File("m1"), "m1@x\n");
         WriteFile(d.File("m2"), "m2@y\n");
         r.options.merge = true;
         r.options.mergeFiles = {d.File("m1"), d.File("m2")};
         r.options.outputFile = d.File("list");
         return std::string("m1@x\nm2@y\n");
     }},
    {"split part", "part.1", false,
     [](test::JobRunner& r, const test::TempDir& d) {
         WriteFile(d.File("s"), "s1@x\n");
         r.options.inputFile = d.File("s");
         r.options.outputFile = d.File("part");
         r.options.split = CJobOptions::Split{SplitMode::ByEmails, 1};
         return std::string("s1@x\n");
     }},
};

struct ReplaceCase {
    const char* name;
    // Makes the target `name` in the directory, leading to the file it returns (which holds
    // "a@x\nb@y\n" when it exists).
    std::function<std::string(const test::TempDir&, const std::string& name)> make;
    // The mode the replaced file must have; 0: that of a new file.
    mode_t mode;
};

std::string PlainFile(const test::TempDir& d, const std::string& name, mode_t mode)
{
    WriteFile(d.File(name), "a@x\nb@y\n");
    chmod(d.File(name).c_str(), mode);
    return d.File(name);
}

const std::vector<ReplaceCase> kCases = {
    {"new file", [](const test::TempDir& d, const std::string& name) { return d.File(name); }, 0},
    {"mode 0600", [](const test::TempDir& d, const std::string& name) { return PlainFile(d, name, 0600); }, 0600},
    {"mode 0640", [](const test::TempDir& d, const std::string& name) { return PlainFile(d, name, 0640); }, 0640},
    {"mode 0644", [](const test::TempDir& d, const std::string& name) { return PlainFile(d, name, 0644); }, 0644},
    {"relative link",
     [](const test::TempDir& d, const std::string& name) {
         std::filesystem::create_directory(d.File("real"));
         PlainFile(d, "real/" + name, 0640);
         std::filesystem::create_symlink("real/" + name, d.File(name));
         return d.File("real/" + name);
     },
     0640},
    {"absolute link to a relative link",
     [](const test::TempDir& d, const std::string& name) {
         std::filesystem::create_directory(d.File("real"));
         std::filesystem::create_directory(d.File("links"));
         PlainFile(d, "real/" + name, 0600);
         std::filesystem::create_symlink("../real/" + name, d.File("links/" + name));
         std::filesystem::create_symlink(d.File("links/" + name), d.File(name));
         return d.File("real/" + name);
     },
     0600},
    {"link to a file not made yet",
     [](const test::TempDir& d, const std::string& name) {
         std::filesystem::create_directory(d.File("real"));
         std::filesystem::create_symlink("real/" + name, d.File(name));
         return d.File("real/" + name);
     },
     0},
};

// Everything under the directory, links as links.
std::vector<std::string> Tree(const test::TempDir& d)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(d.Path()))
        names.push_back(e.path().lexically_relative(d.Path()).string() + (e.is_symlink() ? "@" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

// Both with unnamed temporary files and with the named ones of filesystems that refuse them.
TEST(ReplaceTarget, KeepsTheModeAndFollowsLinks)
{
    const mode_t umaskBefore = umask(027);
    for (bool named : {false, true})
    for (const Writer& writer : kWriters) {
        for (const ReplaceCase& c : kCases) {
            test::NamedTempFiles mode(named);
            const std::string where = std::string(named ? "named, " : "") + writer.name + ", " + c.name;
            test::TempDir dir;
            test::JobRunner run(dir);
            // The temporary directory follows the rule, from the file the target leads to.
            run.options.tuning.tempDirectory.clear();
            const std::string file = c.make(dir, writer.targetName);
            if (writer.readsTarget && !CFileSystem::Exists(file))
                continue;
            const std::string target = dir.File(writer.targetName);
            const bool link = std::filesystem::is_symlink(target);
            const std::string linkText = link ? std::filesystem::read_symlink(target).string() : "";
            const std::string expected = writer.choose(run, dir);
            std::vector<std::string> tree = Tree(dir);
            if (!CFileSystem::Exists(file))
                tree.push_back(std::filesystem::path(file).lexically_relative(dir.Path()).string());
            std::sort(tree.begin(), tree.end());

            ASSERT_EQ(run.Run(), "") << where;
            EXPECT_EQ(ReadFile(file), expected) << where;
            EXPECT_EQ(ModeOf(file), c.mode ? c.mode : 0640) << where;
            EXPECT_EQ(std::filesystem::is_symlink(target), link) << where;
            if (link) {
                EXPECT_EQ(std::filesystem::read_symlink(target).string(), linkText) << where;
            }
            EXPECT_EQ(Tree(dir), tree) << where;
        }
    }
    umask(umaskBefore);
}

TEST(ReplaceTarget, BreaksHardLinks)
{
    test::TempDir dir;
    WriteFile(dir.File("list"), "b@y\na@x\n");
    ASSERT_EQ(link(dir.File("list").c_str(), dir.File("other name").c_str()), 0);
    test::JobRunner run(dir);
    run.options.inputFile = dir.File("list");
    run.options.replaceInput = true;
    run.options.include = CJobOptions::Include{"me@here", 2};
    ASSERT_EQ(run.Run(), "");
    EXPECT_EQ(ReadFile(dir.File("list")), "b@y\na@x\nme@here\n");
    EXPECT_EQ(ReadFile(dir.File("other name")), "b@y\na@x\n");
}

TEST(ReplaceTarget, OnlyARegularFileIsReplaced)
{
    test::TempDir dir;
    WriteFile(dir.File("list"), "a@x\n");
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    mkdir(dir.File("folder").c_str(), 0700);
    auto include = [&](const std::string& target) {
        test::JobRunner run(dir);
        run.options.inputFile = dir.File("list");
        run.options.outputFile = target;
        run.options.include = CJobOptions::Include{"me@here", 1};
        return run.Run();
    };
    // A folder is refused before any work; a FIFO and a device are written to once the run is
    // complete, and stay what they were.
    EXPECT_EQ(include(dir.File("folder")), "failed to open file");
    std::string fromPipe;
    std::thread reader([&] { fromPipe = ReadFile(dir.File("pipe")); });
    EXPECT_EQ(include(dir.File("pipe")), "");
    reader.join();
    EXPECT_EQ(fromPipe, "a@x\nme@here\n");
    EXPECT_EQ(include("/dev/null"), "");
    struct stat st {};
    EXPECT_TRUE(stat(dir.File("pipe").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "list", "pipe"}));
}

TEST(ReplaceTarget, KeepsTheOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file another owner needs root";
    test::TempDir dir;
    WriteFile(dir.File("list"), "a@x\n");
    ASSERT_EQ(chown(dir.File("list").c_str(), 4321, 8765), 0);
    ASSERT_EQ(chmod(dir.File("list").c_str(), 0640), 0);
    test::JobRunner run(dir);
    run.options.inputFile = dir.File("list");
    run.options.replaceInput = true;
    run.options.include = CJobOptions::Include{"me@here", 1};
    ASSERT_EQ(run.Run(), "");
    struct stat st {};
    ASSERT_EQ(stat(dir.File("list").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(dir.File("list")), "a@x\nme@here\n");

    // A new file in a set-group-ID directory takes the directory's group, as one created there.
    mkdir(dir.File("shared").c_str(), 0755);
    ASSERT_EQ(chown(dir.File("shared").c_str(), 0, 8765), 0);
    ASSERT_EQ(chmod(dir.File("shared").c_str(), 02775), 0);
    test::JobRunner output(dir);
    output.options.inputFile = dir.File("list");
    output.options.outputFile = dir.File("shared/out");
    output.options.include = CJobOptions::Include{"me@here", 1};
    ASSERT_EQ(output.Run(), "");
    ASSERT_EQ(stat(dir.File("shared/out").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, 8765u);
}

// A link into another filesystem: the temporary directory is chosen on the filesystem of the
// file it leads to, and that file is replaced there.
TEST(ReplaceTarget, LinkIntoAnotherFilesystem)
{
    if (access("/dev/shm", W_OK | X_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    test::TempDir dir;
    test::TempDir other("/dev/shm");
    struct stat here {}, there {};
    stat(dir.Path().c_str(), &here);
    stat(other.Path().c_str(), &there);
    if (here.st_dev == there.st_dev)
        GTEST_SKIP() << "/dev/shm is on the same filesystem as " << dir.Path();
    WriteFile(other.File("list"), "b@y\na@x\n");
    chmod(other.File("list").c_str(), 0600);
    std::filesystem::create_symlink(other.File("list"), dir.File("list"));
    test::JobRunner run(dir);
    run.options.tuning.tempDirectory.clear();
    run.options.inputFile = dir.File("list");
    run.options.replaceInput = true;
    run.options.include = CJobOptions::Include{"me@here", 2};
    ASSERT_EQ(run.Run(), "");
    struct stat temp {};
    ASSERT_EQ(stat(run.job.TempDirectory().c_str(), &temp), 0);
    EXPECT_EQ(temp.st_dev, there.st_dev) << run.job.TempDirectory();
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("list")));
    EXPECT_EQ(ReadFile(other.File("list")), "b@y\na@x\nme@here\n");
    EXPECT_EQ(ModeOf(other.File("list")), 0600u);
    EXPECT_EQ(other.Entries(), std::vector<std::string>{"list"});
}

} // namespace

namespace {

// What placing a run's result costs in flushes to the device: the file and its directory when
// the result replaces one of the run's own inputs (the only copy of the user's data), nothing
// otherwise. A chain places its result once, whatever its length.
TEST(PlaceResult, FlushesOnlyOverTheRunsOwnInput)
{
    struct Case {
        const char* name;
        std::function<void(CJobOptions&, const test::TempDir&)> choose;
        long flushes;
    };
    auto chain = [](CJobOptions& o) {
        o.filterFile = "";
        o.order = ListOrder::ByEmail;
        o.include = CJobOptions::Include{"me@here", 2};
    };
    const std::vector<Case> cases = {
        {"--replace", [&](CJobOptions& o, const test::TempDir& d) {
             o.inputFile = d.File("list");
             o.replaceInput = true;
             chain(o);
             o.filterFile = d.File("filter");
         }, 2},
        {"-o naming the input", [&](CJobOptions& o, const test::TempDir& d) {
             o.inputFile = d.File("list");
             o.outputFile = d.File("list");
             chain(o);
             o.filterFile = d.File("filter");
         }, 2},
        {"-o naming the filter file", [&](CJobOptions& o, const test::TempDir& d) {
             o.inputFile = d.File("list");
             o.outputFile = d.File("filter");
             chain(o);
             o.filterFile = d.File("filter");
         }, 2},
        {"-o naming another file", [&](CJobOptions& o, const test::TempDir& d) {
             o.inputFile = d.File("list");
             o.outputFile = d.File("old");
             chain(o);
             o.filterFile = d.File("filter");
         }, 0},
        {"-o naming a new file", [&](CJobOptions& o, const test::TempDir& d) {
             o.inputFile = d.File("list");
             o.outputFile = d.File("new");
             chain(o);
             o.filterFile = d.File("filter");
         }, 0},
        {"merge onto one of its lists", [](CJobOptions& o, const test::TempDir& d) {
             o.merge = true;
             o.mergeFiles = {d.File("list"), d.File("old")};
             o.outputFile = d.File("old");
         }, 2},
        {"merge onto another file", [](CJobOptions& o, const test::TempDir& d) {
             o.merge = true;
             o.mergeFiles = {d.File("list"), d.File("filter")};
             o.outputFile = d.File("old");
         }, 0},
        {"split over existing parts", [](CJobOptions& o, const test::TempDir& d) {
             o.inputFile = d.File("list");
             o.outputFile = d.File("part");
             o.split = CJobOptions::Split{SplitMode::ByEmails, 1};
         }, 0},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        WriteFile(dir.File("list"), "b@y\nzz@q\na@x\n");
        WriteFile(dir.File("filter"), "zz\n");
        WriteFile(dir.File("old"), "old\n");
        for (const char* part : {"part.1", "part.2", "part.3"})
            WriteFile(dir.File(part), "old part\n");
        test::JobRunner run(dir);
        c.choose(run.options, dir);
        CFaultInjector::DisarmAll();
        ASSERT_EQ(run.Run(), "") << c.name;
        EXPECT_EQ(CFaultInjector::Flushes(), c.flushes) << c.name;
        long renames = 0;
        for (const std::string& info : run.sink.Infos(JobEventKind::Info))
            renames += info == "Renaming temporary file into output file...";
        EXPECT_EQ(renames, run.options.split ? 0 : 1) << c.name;
    }
}

} // namespace
