// What a run guards against while it lasts: another run on the same list (advisory locks), a
// list changed underfoot (state noted when the run began), a TEMP folder that another user can
// steer, and new files more open than the list they come from.

#include "platform/CFileSystem.h"
#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test::ReadFile;
using test::WriteFile;

// Holds an advisory lock on a file, as another run would.
struct HeldLock {
    HeldLock(const std::string& name, int how) : fd(open(name.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_EQ(flock(fd, how | LOCK_NB), 0);
    }
    ~HeldLock() { close(fd); }
    int fd;
};

TEST(ListGuard, ARunThatWouldLoseAnotherRunsWorkIsRefusedAtOnce)
{
    test::TempDir dir;
    const std::string list = "b@y\na@x\n";
    struct Case {
        const char* name;
        int held;          // the other run's lock on the list
        bool replace;      // this run replaces the list
        bool refused;
    };
    const Case cases[] = {
        {"the other replaces the list; this one reads it", LOCK_EX, false, true},
        {"the other reads the list; this one replaces it", LOCK_SH, true, true},
        {"both replace it", LOCK_EX, true, true},
        {"both read it", LOCK_SH, false, false},
    };
    for (const Case& c : cases) {
        WriteFile(dir.File("list"), list);
        HeldLock other(dir.File("list"), c.held);
        test::JobRunner run(dir);
        run.options.inputFile = dir.File("list");
        run.options.replaceInput = c.replace;
        if (!c.replace)
            run.options.outputFile = dir.File("out");
        run.options.order = ListOrder::ByEmail;
        const std::string error = run.Run();
        EXPECT_EQ(error, c.refused ? "the list is in use by another run" : "") << c.name;
        if (c.refused) {
            EXPECT_EQ(run.sink.Error()->file, dir.File("list")) << c.name;
            // Refused before any work: no step started.
            EXPECT_FALSE(run.sink.Has(JobEventKind::ActionStarted)) << c.name;
        }
        EXPECT_EQ(ReadFile(dir.File("list")), list) << c.name;
        std::filesystem::remove(dir.File("out"));
    }
    // An existing output another run holds is not replaced under it either.
    WriteFile(dir.File("out"), "old\n");
    HeldLock other(dir.File("out"), LOCK_SH);
    test::JobRunner run(dir);
    run.options.inputFile = dir.File("list");
    run.options.outputFile = dir.File("out");
    run.options.order = ListOrder::ByEmail;
    EXPECT_EQ(run.Run(), "the list is in use by another run");
    EXPECT_EQ(ReadFile(dir.File("out")), "old\n");
}

// Changes the list at the first event that carries `text`.
class ChangingSink : public test::RecordingSink {
public:
    ChangingSink(std::string text, std::function<void()> change) : m_text(std::move(text)), m_change(std::move(change)) {}
    void Post(CJobEvent event) override
    {
        if (m_change && event.text == m_text) {
            m_change();
            m_change = nullptr;
        }
        RecordingSink::Post(std::move(event));
    }

private:
    std::string m_text;
    std::function<void()> m_change;
};

TEST(ListGuard, AListChangedDuringTheRunStopsItBeforeTheTargetChanges)
{
    std::string list;
    for (int i = 0; i < 200; ++i)
        list += "u" + std::to_string(i % 150) + "@d.com\n";
    struct Case {
        const char* name;
        std::function<void(CJobOptions&)> choose;
        const char* moment;
        std::function<void(const std::string&)> change;
    };
    auto rewrite = [](const std::string& name) {
        // In place, same size: only the content and the modification time differ.
        std::string bytes = ReadFile(name);
        std::reverse(bytes.begin(), bytes.end());
        std::FILE* f = std::fopen(name.c_str(), "r+");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
        utimensat(AT_FDCWD, name.c_str(), times, 0);
    };
    auto truncate = [](const std::string& name) { EXPECT_EQ(::truncate(name.c_str(), 100), 0); };
    const std::vector<Case> cases = {
        {"order-keeping dedupe, rewritten between its passes", [](CJobOptions& o) { o.removeDuplicates = true; },
         "Removing duplicates...", rewrite},
        {"extract, truncated between its passes", [](CJobOptions& o) { o.extractCount = 20; },
         "Extracting emails...", truncate},
        {"sort, truncated while it reads", [](CJobOptions& o) { o.order = ListOrder::ByEmail; },
         "Saving sorted strings into temp file...", truncate},
        {"--replace sort, rewritten while it reads", [](CJobOptions& o) {
             o.order = ListOrder::ByEmail;
             o.replaceInput = true;
         }, "Saving sorted strings into temp file...", rewrite},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        WriteFile(dir.File("list"), list);
        WriteFile(dir.File("out"), "old\n");
        ChangingSink sink(c.moment, [&] { c.change(dir.File("list")); });
        CProcessingJob job(&sink);
        CJobOptions options;
        options.tuning.tempDirectory = dir.Path().string();
        options.tuning.listBlockSize = 400;
        options.inputFile = dir.File("list");
        options.outputFile = dir.File("out");
        c.choose(options);
        job.Prepare(options);
        job.RunJob();
        const std::string error = sink.ErrorText();
        // A step may see the change itself ("inconsistent input data"); else the run does.
        EXPECT_TRUE(error == "the list changed while it was being processed" || error == "inconsistent input data :(")
            << c.name << ": " << error;
        EXPECT_EQ(ReadFile(dir.File("out")), "old\n") << c.name;
        for (const std::string& name : dir.Entries())
            EXPECT_TRUE(name == "list" || name == "out") << c.name << ": " << name;
    }
}

TEST(NewFiles, TakeTheModeOfTheListTheyComeFrom)
{
    test::TempDir dir;
    const mode_t mask = umask(022);
    WriteFile(dir.File("private"), "b@y\na@x\n");
    chmod(dir.File("private").c_str(), 0600);
    WriteFile(dir.File("group"), "c@z\n");
    chmod(dir.File("group").c_str(), 0640);
    auto mode = [&](const std::string& name) {
        struct stat st {};
        stat(dir.File(name).c_str(), &st);
        return st.st_mode & 0777;
    };
    {
        test::JobRunner run(dir);
        run.options.inputFile = dir.File("private");
        run.options.outputFile = dir.File("sorted");
        run.options.order = ListOrder::ByEmail;
        ASSERT_EQ(run.Run(), "");
    }
    {
        test::JobRunner run(dir);
        run.options.inputFile = dir.File("private");
        run.options.outputFile = dir.File("part");
        run.options.split = CJobOptions::Split{SplitMode::ByEmails, 1};
        ASSERT_EQ(run.Run(), "");
    }
    {
        test::JobRunner run(dir);
        run.options.merge = true;
        run.options.mergeFiles = {dir.File("group"), dir.File("private")};
        run.options.outputFile = dir.File("merged");
        ASSERT_EQ(run.Run(), "");
    }
    {
        test::JobRunner run(dir);
        run.options.inputFile = dir.File("group");
        run.options.outputFile = dir.File("from-group");
        run.options.order = ListOrder::ByEmail;
        ASSERT_EQ(run.Run(), "");
    }
    umask(mask);
    EXPECT_EQ(mode("sorted"), 0600u);
    EXPECT_EQ(mode("part.1"), 0600u);
    EXPECT_EQ(mode("part.2"), 0600u);
    EXPECT_EQ(mode("merged"), 0600u); // the most private of its lists
    EXPECT_EQ(mode("from-group"), 0640u);
}

TEST(TempDirectory, ATempThatAnotherUserCanSteerIsPassedOver)
{
    test::TempDir outer;
    test::OwnTmpfs fs(outer.File("fs"), "8m");
    if (!fs.Mounted())
        GTEST_SKIP() << fs.WhyNot();
    const std::string root = outer.File("fs");
    chmod(root.c_str(), 01777);
    mkdir((root + "/lists").c_str(), 0755);
    auto chosen = [&] {
        CProcessingJob job;
        CJobOptions options;
        options.inputFile = root + "/lists/in";
        options.outputFile = root + "/lists/out";
        options.order = ListOrder::ByEmail;
        EXPECT_TRUE(job.Prepare(options));
        return job.TempDirectory();
    };
    mkdir((root + "/TEMP").c_str(), 0755);
    EXPECT_EQ(chosen(), root + "/TEMP");
    // Another user's folder, even a writable one.
    chown((root + "/TEMP").c_str(), 65534, 65534);
    chmod((root + "/TEMP").c_str(), 0777);
    EXPECT_EQ(chosen(), root);
    // Writable by others without the sticky bit.
    chown((root + "/TEMP").c_str(), 0, 0);
    EXPECT_EQ(chosen(), root);
    chmod((root + "/TEMP").c_str(), 01777);
    EXPECT_EQ(chosen(), root + "/TEMP");
    // A symbolic link named TEMP, to a folder of one's own.
    rmdir((root + "/TEMP").c_str());
    mkdir((root + "/mine").c_str(), 0700);
    symlink("mine", (root + "/TEMP").c_str());
    EXPECT_EQ(chosen(), root);
}

} // namespace
