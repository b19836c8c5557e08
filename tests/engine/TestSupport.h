#pragma once

#include "core/CProcessingJob.h"
#include "core/IStatusSink.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace test {

// A fresh directory under the system's temp dir, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavro-test-XXXXXX").string();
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

// Records every message the worker posts, in order.
class RecordingSink : public IStatusSink {
public:
    void Post(CStatusMessage message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        messages.push_back(std::move(message));
    }
    void SetIndicatorLabel(int row, const std::string& text) override
    {
        labels.resize(std::max<std::size_t>(labels.size(), std::size_t(row) + 1));
        labels[std::size_t(row)] = text;
    }
    std::vector<std::string> Infos(JobMessage kind) const
    {
        std::vector<std::string> out;
        for (const auto& m : messages)
            if (m.kind == kind)
                out.push_back(m.text);
        return out;
    }
    bool Has(JobMessage kind) const
    {
        for (const auto& m : messages)
            if (m.kind == kind)
                return true;
        return false;
    }
    std::string ErrorText() const
    {
        for (const auto& m : messages)
            if (m.kind == JobMessage::Error)
                return m.text;
        return {};
    }

    std::vector<CStatusMessage> messages;
    std::vector<std::string> labels;

private:
    std::mutex m_mutex;
};

// A job whose temporary files go into `dir` and whose worker runs on the calling thread.
// Tests set the action fields, then call Run.
struct JobRunner {
    explicit JobRunner(const TempDir& dir) : job(&sink) { job.tempDir = dir.Path().string(); job.fixedSeed = 12345; job.random.Seed(12345); }
    // Runs the chosen actions synchronously; returns the error text, empty on success.
    std::string Run()
    {
        job.RunJob();
        return sink.ErrorText();
    }
    RecordingSink sink;
    CProcessingJob job;
};

// Chooses the filter action on dir/list with dir/filter into dir/out, its row labelled.
inline void ChooseFilter(CProcessingJob& job, const TempDir& dir)
{
    job.singleList = true;
    job.filter = true;
    job.filterIndicator = job.AddIndicatorLabel("Filtering list");
    job.inputFile = dir.File("list");
    job.filterFile = dir.File("filter");
    job.outputFile = dir.File("out");
}

} // namespace test
