#pragma once

#include "core/CJobEvent.h"
#include "core/CJobOptions.h"

#include "platform/CFile.h"

#include <cstdint>
#include <string>

class CManualResetEvent;
class CRandomGenerator;
class CTempFile;
class IJobEvents;

// The running state of one run and the services its actions use: the current input, where
// temporary files go, the stop flag, the random source, status events and the replace step.
// Created by the worker for a run and used on the worker thread only (the actions' helper
// threads read KeepRunning and the options, nothing else).
class CRunContext {
public:
    CRunContext(const CJobOptions& options, std::string tempDirectory, IJobEvents* events,
                const CManualResetEvent& keepRunning, CRandomGenerator& random);

    const CJobOptions& Options() const { return m_options; }
    const CJobTuning& Tuning() const { return m_options.tuning; }
    // The list the next action reads: the input, then each replaced target in turn.
    const std::string& InputFile() const { return m_inputFile; }
    // The file a list-writing action replaces: the input when replacing it, else the output.
    const std::string& TargetFile() const { return m_options.replaceInput ? m_inputFile : m_options.outputFile; }
    // Where a temporary file that will replace the target is created: on the target's
    // filesystem, so that the replace is one rename.
    const std::string& TempDirectory() const { return m_tempDirectory; }
    // Where run files and spools go: the user's choice, else the temporary directory.
    const std::string& RunDirectory() const
    {
        return m_options.runDirectory.empty() ? m_tempDirectory : m_options.runDirectory;
    }
    bool KeepRunning() const;
    CRandomGenerator& Random() { return m_random; }

    void Info(std::string text);
    void Info2(std::string text);
    // done of total bytes of the running step; posted at most ten times a second (and always
    // when done reaches total).
    void Progress(std::uint64_t done, std::uint64_t total);
    void Post(CJobEvent event);

    // Before a step writes: raises "not enough free disk space for temporary files (need N MB,
    // M MB free)", naming the directory, when `runBytes` of run files in RunDirectory() and
    // `outputBytes` of output in TempDirectory() (which then becomes the target, on the
    // target's filesystem) do not fit. Bytes bound for one filesystem add up; a directory whose
    // filesystem cannot be asked is left to the step that writes there.
    void CheckFreeSpace(std::uint64_t runBytes, std::uint64_t outputBytes) const;

    // The replace step: the complete temporary file (still open) takes the target's place in
    // one step and the target becomes the next action's input. Raises "Failed to rename file",
    // or "failed to write data" when it cannot be flushed. Returns the target's name.
    std::string ReplaceTarget(CTempFile& file);
    // With keepResultOpen: the list the last step wrote, taken over by the report.
    CFile TakeResult() { return std::move(m_result); }

private:
    const CJobOptions& m_options;
    std::string m_tempDirectory;
    std::string m_inputFile;
    // With keepResultOpen: the list the last step wrote, unnamed; m_inputFile reopens it.
    CFile m_result;
    IJobEvents* m_events;
    const CManualResetEvent& m_keepRunning;
    CRandomGenerator& m_random;
    std::uint32_t m_lastProgress = 0;
    bool m_progressPosted = false;
};
