#include "core/CProcessingJob.h"

#include "core/CEngineError.h"
#include "actions/CExtractAction.h"
#include "CFileSystem.h"
#include "filter/CFilterAction.h"
#include "actions/CIncludeAction.h"
#include "actions/CMergeAction.h"
#include "sort/CSortAction.h"
#include "actions/CSplitAction.h"
#include "core/CTempDirectoryRule.h"
#include "CTickCounter.h"

#include <chrono>
#include <new>

CProcessingJob::CProcessingJob(IStatusSink* sink) : m_sink(sink) {}

CProcessingJob::~CProcessingJob()
{
    StopWorker();
}

bool CProcessingJob::StartJob(const std::function<void(CProcessingJob&)>& fill)
{
    random.Seed(fixedSeed ? *fixedSeed
                          : std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
    nextIndicator = 0;
    filter = sortByEmail = sortByDomain = randomize = include = extract = split = false;
    if (fill)
        fill(*this);
    resultsLog.clear();
    if (!PrepareTempDirectory())
        return false;
    // A previous worker has posted its last message; make sure it has returned.
    thread.Join();
    startTick = CTickCounter::Now();
    if (!thread.Start([this] { RunJob(); })) {
        // Without a worker nothing would ever end the run: report it as the run's error.
        Post(JobMessage::Error, 0, "failed to start the worker thread");
    }
    return true;
}

void CProcessingJob::StopWorker()
{
    if (!thread.IsStarted())
        return;
    keepRunning.Reset();
    thread.Join();
    keepRunning.Set();
}

void CProcessingJob::JoinWorker()
{
    thread.Join();
}

void CProcessingJob::Post(JobMessage kind, int index, std::string text)
{
    if (m_sink)
        m_sink->Post(CStatusMessage{kind, index, std::move(text)});
}

void CProcessingJob::PostInfo(const std::string& text)
{
    Post(JobMessage::Info, 0, text);
}

void CProcessingJob::PostInfo2(const std::string& text)
{
    Post(JobMessage::Info2, 0, text);
}

void CProcessingJob::PostActionStart(int index)
{
    Post(JobMessage::ActionStart, index, {});
}

void CProcessingJob::PostActionEnd(int index)
{
    Post(JobMessage::ActionEnd, index, {});
    PostInfo({});
    PostInfo2({});
}

int CProcessingJob::AddIndicatorLabel(const std::string& text)
{
    if (m_sink)
        m_sink->SetIndicatorLabel(nextIndicator, text);
    return nextIndicator++;
}

void CProcessingJob::MakeTempFileName(std::string& name, CFile* file)
{
    if (!CFileSystem::CreateTempFile(tempDir, "tvr", name, file))
        throw CEngineError("failed to get temp file name");
}

bool CProcessingJob::PrepareTempDirectory()
{
    const std::string& reference = singleList && replaceInput ? inputFile : outputFile;
    std::string full;
    if (!CFileSystem::FullPath(reference, full))
        return false;
    tempDir = CTempDirectoryRule::Choose(CFileSystem::MountRoot(full), CFileSystem::DirectoryOf(full),
                                         &CFileSystem::IsWritableDirectory);
    return true;
}

int CProcessingJob::RunJob()
{
    std::uint32_t t0 = CTickCounter::Now();
    try {
        if (singleList) {
            auto step = [this](bool chosen, int row, void (CProcessingJob::*action)()) {
                if (!chosen)
                    return;
                PostActionStart(row);
                (this->*action)();
                PostActionEnd(row);
            };
            step(filter, filterIndicator, &CProcessingJob::FilterList);
            if (sortByEmail)
                step(true, rearrangeIndicator, &CProcessingJob::SortListByEntireEmail);
            else if (sortByDomain)
                step(true, rearrangeIndicator, &CProcessingJob::SortListByDomain);
            else if (randomize)
                step(true, rearrangeIndicator, &CProcessingJob::RandomizeList);
            step(include, includeIndicator, &CProcessingJob::IncludeEmail);
            step(extract, extractIndicator, &CProcessingJob::ExtractRandomSublist);
            step(split, splitIndicator, &CProcessingJob::SplitList);
        } else {
            PostActionStart(mergeIndicator);
            MergeLists();
            PostActionEnd(mergeIndicator);
        }
        elapsedMs = CTickCounter::Now() - t0;
        Post(JobMessage::Done, 0, {});
    } catch (const CEngineError& error) {
        Post(JobMessage::Error, 0, error.what());
    } catch (const std::bad_alloc&) {
        Post(JobMessage::Error, 0, "failed to allocate memory");
    }
    return 0;
}

void CProcessingJob::ReplaceTarget(const std::string& tempFile)
{
    std::string target = TargetFile();
    PostInfo("Renaming temporary file into output file...");
    if (!CFileSystem::ReplaceFile(tempFile, target))
        throw CEngineError("Failed to rename file");
    inputFile = target;
}

void CProcessingJob::FilterList()
{
    CFilterAction(*this).Run();
}

void CProcessingJob::SortListByEntireEmail()
{
    CSortAction(*this, 0).Run();
}

void CProcessingJob::SortListByDomain()
{
    CSortAction(*this, 1).Run();
}

void CProcessingJob::RandomizeList()
{
    CSortAction(*this, 2).Run();
}

void CProcessingJob::IncludeEmail()
{
    CIncludeAction(*this).Run();
}

void CProcessingJob::ExtractRandomSublist()
{
    CExtractAction(*this).Run();
}

void CProcessingJob::SplitList()
{
    CSplitAction(*this).Run();
}

void CProcessingJob::MergeLists()
{
    CMergeAction(*this).Run();
}
