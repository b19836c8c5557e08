#pragma once

#include "job/CJobPlan.h"
#include "job/CProcessingJob.h"
#include "core/CResultsText.h"
#include "job/CResultsLog.h"
#include "core/IJobEvents.h"

#include "platform/CFaultInjector.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace test {

// A fresh directory under the system's temp dir, removed with everything in it.
class TempDir {
public:
    TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
    explicit TempDir(const std::filesystem::path& parent)
    {
        std::string pattern = (parent / "tavro-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_path = mkdtemp(buffer.data());
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }
    // Names of the entries in the directory, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};

// While it lives, temporary files are named as on a filesystem without unnamed files (when
// `on`).
struct NamedTempFiles {
    explicit NamedTempFiles(bool on) { CFaultInjector::RefuseUnnamedFiles(on); }
    ~NamedTempFiles() { CFaultInjector::RefuseUnnamedFiles(false); }
    NamedTempFiles(const NamedTempFiles&) = delete;
    NamedTempFiles& operator=(const NamedTempFiles&) = delete;
};

// Mounts a tmpfs of `size` at `at` while it lives, so that its root and TEMP belong to the test;
// needs root (and the right to mount): Mounted() says whether it worked, WhyNot() why not.
class OwnTmpfs {
public:
    OwnTmpfs(const std::string& at, const char* size) : m_at(at)
    {
        mkdir(at.c_str(), 0755);
        m_mounted = geteuid() == 0 &&
                    mount("tavro-test", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~OwnTmpfs()
    {
        if (m_mounted)
            umount2(m_at.c_str(), MNT_DETACH);
    }
    OwnTmpfs(const OwnTmpfs&) = delete;
    OwnTmpfs& operator=(const OwnTmpfs&) = delete;
    bool Mounted() const { return m_mounted; }
    const char* WhyNot() const
    {
        return geteuid() != 0 ? "mounting a tmpfs needs root"
                              : "this machine does not allow mounting a tmpfs (no CAP_SYS_ADMIN)";
    }

private:
    std::string m_at;
    bool m_mounted = false;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes `bytes` into the FIFO `name` from a thread of its own, starting `delay` later, once a
// reader has opened it (giving up after five seconds without one). Joined when it goes.
class LateWriter {
public:
    LateWriter(std::string name, std::string bytes, std::chrono::milliseconds delay)
        : m_thread([name = std::move(name), bytes = std::move(bytes), delay] {
              std::this_thread::sleep_for(delay);
              int fd = -1;
              for (int tries = 0; fd < 0 && tries < 500; ++tries) {
                  fd = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd < 0)
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              if (fd < 0 || fcntl(fd, F_SETFL, 0) != 0)
                  return;
              for (std::size_t done = 0; done < bytes.size();) {
                  const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                  if (n <= 0)
                      break;
                  done += std::size_t(n);
              }
              close(fd);
          })
    {
    }
    ~LateWriter() { m_thread.join(); }
    LateWriter(const LateWriter&) = delete;
    LateWriter& operator=(const LateWriter&) = delete;

private:
    std::thread m_thread;
};

// Records every event the worker posts, in order.
class RecordingSink : public IJobEvents {
public:
    void Post(CJobEvent event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        events.push_back(std::move(event));
    }
    std::vector<std::string> Infos(JobEventKind kind) const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.kind == kind)
                out.push_back(e.text);
        return out;
    }
    bool Has(JobEventKind kind) const
    {
        for (const auto& e : events)
            if (e.kind == kind)
                return true;
        return false;
    }
    std::string ErrorText() const
    {
        for (const auto& e : events)
            if (e.kind == JobEventKind::Error)
                return e.error.text;
        return {};
    }
    const CJobError* Error() const
    {
        for (const auto& e : events)
            if (e.kind == JobEventKind::Error)
                return &e.error;
        return nullptr;
    }

    std::vector<CJobEvent> events;

private:
    std::mutex m_mutex;
};

// A job whose temporary files go into `dir` and whose worker runs on the calling thread.
// Tests set the options, then call Run.
struct JobRunner {
    explicit JobRunner(const TempDir& dir) : job(&sink)
    {
        options.tuning.tempDirectory = dir.Path().string();
        options.seed = 12345;
    }
    // Runs the chosen actions synchronously; returns the error text, empty on success.
    std::string Run()
    {
        sink.events.clear();
        job.Prepare(options);
        job.RunJob();
        return sink.ErrorText();
    }
    // The results text of the last run.
    std::string Results() const { return CResultsLog::Compose(job.Report()); }
    RecordingSink sink;
    CProcessingJob job;
    CJobOptions options;
};

// A list of 60 lines for the clean action, most of them with something to clean: blanks, a
// wrapping, an upper-case domain, or no address at all.
inline std::string DirtyList()
{
    std::string list;
    for (int i = 0; i < 60; ++i) {
        const std::string user = "user" + std::to_string((i * 37) % 40);
        const std::string domain = "d" + std::to_string(i % 7) + ".com";
        const std::string forms[] = {user + "@" + domain, " " + user + "@D" + domain.substr(1) + "\t",
                                     "Name <" + user + "@" + domain + ">", user + " at " + domain};
        list += forms[i % 4] + "\n";
    }
    return list;
}

// Chooses the filter action on dir/list with dir/filter into dir/out.
inline void ChooseFilter(CJobOptions& options, const TempDir& dir)
{
    options.filterFile = dir.File("filter");
    options.inputFile = dir.File("list");
    options.outputFile = dir.File("out");
}

} // namespace test
