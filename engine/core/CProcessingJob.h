#pragma once

#include "CFile.h"
#include "CManualResetEvent.h"
#include "core/CRandomGenerator.h"
#include "CWorkerThread.h"
#include "core/IStatusSink.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the user chose and the state of the one worker that carries it out. A front end fills
// the fields inside StartJob (on its own thread); from then until the worker posts Done or Error
// the worker alone uses them. The job owns its thread, its keep-running flag and its texts.
class CProcessingJob {
public:
    static constexpr std::size_t kListBlockSize = 20971520;
    static constexpr std::size_t kFilterBlockSize = 10485760;
    static constexpr std::size_t kRunBlockSize = 10485760;

    explicit CProcessingJob(IStatusSink* sink = nullptr);
    ~CProcessingJob();
    CProcessingJob(const CProcessingJob&) = delete;
    CProcessingJob& operator=(const CProcessingJob&) = delete;

    void SetSink(IStatusSink* sink) { m_sink = sink; }

    // Seeds the generator (from the clock unless `fixedSeed` is set), clears the action flags,
    // lets `fill` set the fields (and label rows through AddIndicatorLabel), empties the results,
    // prepares the temporary directory and starts the worker. False when the temporary directory
    // cannot be prepared; then no worker runs.
    bool StartJob(const std::function<void(CProcessingJob&)>& fill);
    // Asks a running worker to stop at its next poll and waits for it to end.
    void StopWorker();
    // Waits for a worker that has posted Done or Error to return.
    void JoinWorker();
    bool KeepRunning() const { return keepRunning.IsSet(); }

    void PostInfo(const std::string& text);
    void PostInfo2(const std::string& text);
    void PostActionStart(int index);
    void PostActionEnd(int index);
    int AddIndicatorLabel(const std::string& text);

    // Creates a new empty file "tvr..." in tempDir and returns its full name; raises
    // "failed to get temp file name". The open descriptor goes to `file` when one is given.
    void MakeTempFileName(std::string& name, CFile* file = nullptr);
    bool PrepareTempDirectory();
    // The worker's body; also callable directly (tests run jobs on their own thread this way).
    int RunJob();

    // The replace step: `tempFile` takes the place of the target, which becomes the input of
    // the next action. Raises "Failed to rename file".
    void ReplaceTarget(const std::string& tempFile);
    // The file the current action writes: the input when replacing it, else the output.
    const std::string& TargetFile() const { return replaceInput ? inputFile : outputFile; }

    void FilterList();
    void SortListByEntireEmail();
    void SortListByDomain();
    void RandomizeList();
    void IncludeEmail();
    void ExtractRandomSublist();
    void SplitList();
    void MergeLists();

    // Fields, in the order the front ends know them.
    CWorkerThread thread;
    CManualResetEvent keepRunning{true};
    bool singleList = true;
    std::string inputFile;
    std::string outputFile;
    bool replaceInput = false;
    bool filter = false;
    std::string filterFile;
    int filterIndicator = -1;
    bool sortByEmail = false;
    bool sortByDomain = false;
    bool randomize = false;
    int rearrangeIndicator = -1;
    bool removeDuplicates = false;
    std::uint64_t duplicatesFound = 0;
    bool include = false;
    std::string includeEmail;
    std::int64_t includePeriod = -1;
    int includeIndicator = -1;
    bool extract = false;
    std::int64_t extractCount = -1;
    int extractIndicator = -1;
    bool split = false;
    std::int64_t splitSize = -1;
    bool splitByEmails = true;
    int splitIndicator = -1;
    std::vector<std::string> mergeFiles;
    int mergeIndicator = -1;
    int sortKind = 0;
    std::deque<std::string> runFiles;
    std::string resultsLog;
    std::string tempDir;
    std::uint32_t elapsedMs = 0;
    std::uint32_t startTick = 0;
    int nextIndicator = 0;

    // Random source of the worker; seeded at every start.
    CRandomGenerator random;
    // A fixed seed for reproducible runs (tests, tavro-cli --seed); the clock otherwise.
    std::optional<std::uint64_t> fixedSeed;
    // Block sizes; tests make them small to exercise block boundaries.
    std::size_t listBlockSize = kListBlockSize;
    std::size_t filterBlockSize = kFilterBlockSize;
    std::size_t runBlockSize = kRunBlockSize;

private:
    void Post(JobMessage kind, int index, std::string text);

    IStatusSink* m_sink;
};
