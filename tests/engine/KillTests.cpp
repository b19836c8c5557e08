// A process killed while an action writes (SIGKILL: no cleanup runs) leaves no new file in the
// target's directory, the mount root, its TEMP or the temporary directory, and the target either
// as it was or complete; a killed split leaves only whole parts. Each action is killed at a few
// moments of a small run with tiny blocks. (The instant between linking the new file beside the
// target and renaming it over the target is not aimed at: a complete file stays beside it then.)

#include "platform/CFileSystem.h"
#include "TestSupport.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test::ReadFile;
using test::WriteFile;

struct KillCase {
    const char* name;
    std::function<void(CJobOptions&, const std::string& dir)> choose;
};

void SingleList(CJobOptions& o, const std::string& dir)
{
    o.inputFile = dir + "/list";
    o.outputFile = dir + "/out";
}

// The clean action reads a list of its own, with something to clean.
void DirtyList(CJobOptions& o, const std::string& dir)
{
    WriteFile(dir + "/dirty", test::DirtyList());
    o.inputFile = dir + "/dirty";
    o.outputFile = dir + "/out";
    o.clean = true;
}

const std::vector<KillCase> kCases = {
    {"clean", [](CJobOptions& o, const std::string& d) { DirtyList(o, d); }},
    {"filter", [](CJobOptions& o, const std::string& d) { SingleList(o, d); o.filterFile = d + "/filter"; }},
    {"sort --replace",
     [](CJobOptions& o, const std::string& d) {
         SingleList(o, d);
         o.replaceInput = true;
         o.order = ListOrder::ByEmail;
     }},
    {"randomize", [](CJobOptions& o, const std::string& d) { SingleList(o, d); o.order = ListOrder::Random; }},
    {"dedupe, keeping the order", [](CJobOptions& o, const std::string& d) { SingleList(o, d); o.removeDuplicates = true; }},
    {"include", [](CJobOptions& o, const std::string& d) { SingleList(o, d); o.include = CJobOptions::Include{"me@here", 3}; }},
    {"extract", [](CJobOptions& o, const std::string& d) { SingleList(o, d); o.extractCount = 25; }},
    {"split", [](CJobOptions& o, const std::string& d) { SingleList(o, d); o.split = CJobOptions::Split{SplitMode::ByEmails, 7}; }},
    {"filter, sort and include --replace",
     [](CJobOptions& o, const std::string& d) {
         SingleList(o, d);
         o.replaceInput = true;
         o.filterFile = d + "/filter";
         o.order = ListOrder::ByDomain;
         o.include = CJobOptions::Include{"me@here", 4};
     }},
    {"clean, filter, sort with duplicate removal and split",
     [](CJobOptions& o, const std::string& d) {
         DirtyList(o, d);
         o.filterFile = d + "/filter";
         o.order = ListOrder::ByEmail;
         o.removeDuplicates = true;
         o.split = CJobOptions::Split{SplitMode::ByEmails, 7};
     }},
    {"filter, randomize and split",
     [](CJobOptions& o, const std::string& d) {
         SingleList(o, d);
         o.filterFile = d + "/filter";
         o.order = ListOrder::Random;
         o.split = CJobOptions::Split{SplitMode::ByEmails, 7};
     }},
    {"merge",
     [](CJobOptions& o, const std::string& d) {
         o.merge = true;
         o.outputFile = d + "/out";
         o.mergeFiles = {d + "/list", d + "/filter", d + "/list"};
     }},
};

std::string List()
{
    std::string list;
    // 40 addresses, 20 of them twice.
    for (int i = 0; i < 60; ++i)
        list += "user" + std::to_string((i * 37) % 40) + "@d" + std::to_string((i * 37) % 40 % 7) + ".com\n";
    return list;
}

void Populate(const std::string& dir)
{
    WriteFile(dir + "/list", List());
    WriteFile(dir + "/filter", "d3.COM\n");
    WriteFile(dir + "/out", "previous\n");
}

void Tune(CJobOptions& o)
{
    o.tuning.tempDirectory.clear();
    o.tuning.listBlockSize = 120;
    o.tuning.mergeMemory = 100;
    o.tuning.mergeFanIn = 3;
    o.tuning.filterBlockSize = 100;
}

// Kills its own process at the n-th event.
class KillingSink : public IJobEvents {
public:
    explicit KillingSink(long n) : m_left(n) {}
    void Post(CJobEvent) override
    {
        if (--m_left == 0)
            kill(getpid(), SIGKILL);
    }

private:
    long m_left;
};

// The entries of a directory; in one the test does not own, only those a run might have made.
std::set<std::string> Entries(const std::string& dir, bool owned)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(dir, error)) {
        std::string name = e.path().filename().string();
        if (owned || name.rfind("tvr", 0) == 0)
            names.insert(name);
    }
    return names;
}


TEST(KilledAction, LeavesNoFileAndTheTargetOldOrComplete)
{
    test::TempDir outer;
    test::OwnTmpfs fs(outer.File("fs"), "64m");
    if (fs.Mounted())
        mkdir(outer.File("fs/TEMP").c_str(), 0755);
    const std::string dir = outer.File("fs") + "/lists";
    mkdir(dir.c_str(), 0755);

    for (const KillCase& c : kCases) {
        // A clean run gives the result and the moments to kill at.
        std::string expected;
        std::map<std::string, std::string> parts;
        long events = 0, renaming = 0, secondPart = 0, lastPart = 0;
        std::vector<long> laterSteps; // a few events into each step after the first
        {
            Populate(dir);
            test::RecordingSink sink;
            CProcessingJob job(&sink);
            CJobOptions options;
            options.seed = 7;
            c.choose(options, dir);
            Tune(options);
            ASSERT_TRUE(job.Prepare(options));
            job.RunJob();
            ASSERT_FALSE(sink.Has(JobEventKind::Error)) << c.name << ": " << sink.ErrorText();
            expected = ReadFile(options.replaceInput ? options.inputFile : options.outputFile);
            for (const auto& e : sink.events) {
                ++events;
                if (e.kind == JobEventKind::ActionStarted && e.step > 0)
                    laterSteps.push_back(events + 2);
                if (e.text == "Renaming temporary file into output file...")
                    renaming = events;
                if (e.text.rfind("Creating part ", 0) == 0) {
                    lastPart = events;
                    if (e.text == "Creating part 2...")
                        secondPart = events;
                }
            }
            for (const auto& name : Entries(dir, true))
                if (name.rfind("out.", 0) == 0)
                    parts[name] = ReadFile(dir + "/" + name);
            for (const auto& [name, bytes] : parts)
                std::filesystem::remove(dir + "/" + name);
        }
        const bool split = !parts.empty();
        ASSERT_TRUE(split ? secondPart > 0 && lastPart > secondPart : renaming > 0) << c.name;
        // A split is killed with its second and its last part just begun and half-way; the others
        // while writing, half-way, before the replace and right after it.
        std::vector<long> moments = split ? std::vector<long>{secondPart, events / 2, lastPart}
                                          : std::vector<long>{events / 4, events / 2, renaming, renaming + 1};
        // A chain is killed in each of its steps too: an earlier step's list never shows.
        moments.insert(moments.end(), laterSteps.begin(), laterSteps.end());

        for (long moment : moments) {
            const std::string where = std::string(c.name) + ", killed at event " + std::to_string(moment) + " of " +
                                      std::to_string(events);
            Populate(dir);
            CJobOptions options;
            options.seed = 7;
            c.choose(options, dir);
            Tune(options);
            std::string tempDirectory;
            {
                CProcessingJob probe;
                ASSERT_TRUE(probe.Prepare(options));
                tempDirectory = probe.TempDirectory();
            }
            const std::string root = CFileSystem::MountRoot(dir);
            const std::set<std::string> watched = {dir, root, root == "/" ? "/TEMP" : root + "/TEMP", tempDirectory};
            std::map<std::string, std::set<std::string>> before;
            for (const auto& d : watched)
                before[d] = Entries(d, d.rfind(outer.Path().string(), 0) == 0);

            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                KillingSink sink(moment);
                CProcessingJob job(&sink);
                if (job.Prepare(options))
                    job.RunJob();
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where << ": ran to its end";

            const std::string target = options.replaceInput ? options.inputFile : options.outputFile;
            const std::string now = ReadFile(target);
            EXPECT_TRUE(now == expected || now == (options.replaceInput ? List() : "previous\n")) << where << ": " << now;
            if (!options.replaceInput) {
                EXPECT_EQ(ReadFile(dir + "/list"), List()) << where;
            }
            for (const auto& d : watched) {
                for (const auto& name : Entries(d, d.rfind(outer.Path().string(), 0) == 0)) {
                    if (before[d].count(name))
                        continue;
                    if (d == dir && parts.count(name)) {
                        EXPECT_EQ(ReadFile(d + "/" + name), parts[name]) << where << ": part " << name;
                        std::filesystem::remove(d + "/" + name);
                    } else {
                        ADD_FAILURE() << where << ": " << d << "/" << name << " left behind";
                    }
                }
            }
        }
    }
}

} // namespace
