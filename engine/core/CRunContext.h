#pragma once

#include "core/CJobEvent.h"
#include "core/CJobOptions.h"
#include "core/CListGuard.h"

#include "platform/CFile.h"
#include "platform/CFileSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CManualResetEvent;
class CRandomGenerator;
class CRemovedLog;
class CTempFile;
class IJobEvents;
class IListObserver;
class IRemovedLines;

// The running state of one run and the services its actions use: the current input, where
// temporary files go, the stop flag, the random source, status events and the run's result.
// A step hands the list it wrote to the run (KeepResult); it stays unnamed and becomes the next
// step's input, and only when the last step has finished does the run put it in place of its
// target (PlaceResult), so that a cancel, an error or a kill at any step leaves the target as it
// was.
// Created by the worker for a run and used on the worker thread only (the actions' helper
// threads read KeepRunning and the options, nothing else).
class CRunContext {
public:
    CRunContext(const CJobOptions& options, std::string tempDirectory, IJobEvents* events,
                const CManualResetEvent& keepRunning, CRandomGenerator& random);
    ~CRunContext();
    CRunContext(const CRunContext&) = delete;
    CRunContext& operator=(const CRunContext&) = delete;

    const CJobOptions& Options() const { return m_options; }
    const CJobTuning& Tuning() const { return m_options.tuning; }
    // The list the next action reads: the input, then each step's result in turn.
    const std::string& InputFile() const { return m_inputFile; }
    // The file the run writes at its end: the input when replacing it, else the output. A split
    // names its parts after it.
    const std::string& TargetFile() const
    {
        return m_options.replaceInput ? m_options.inputFile : m_options.outputFile;
    }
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

    // Before any work: raises "failed to open file" with the target's name and the reason when
    // the run could not write its target (a folder that does not exist or may not be written,
    // a directory, a block device or a socket; nothing to check for a list kept open, nor for
    // a run without a target, a report alone); the record of removed emails, when asked for, is
    // checked alike and started, unnamed; then locks the run's lists (CListGuard: "the list is in use by another run"). `writesTarget`:
    // the plan ends with a list for the target (not a split alone).
    void Begin(bool writesTarget);
    // Raises "the list changed while it was being processed" when a list the run read or will
    // replace is no longer as it was when the run began.
    void CheckListsUnchanged() const { m_guard.CheckUnchanged(); }
    // The permission bits of a new file the run makes (an output, a part, the record): those
    // of the list it comes from, limited by the umask, as cp gives them.
    unsigned NewFileMode() const;
    // Where the actions report the lines they drop; null when the user asked for no record.
    IRemovedLines* RemovedLines();
    // The step numbered `step` of the plan starts; `last`: no step follows it.
    void BeginStep(std::size_t step, bool last = false)
    {
        m_step = step;
        m_lastStep = last;
    }
    // With a report: what sees the list the run produces (the job's counter).
    void ObserveResult(IListObserver* observer) { m_resultObserver = observer; }
    // What the running step hands the list it writes to (or, writing none of its own, the
    // list it reads) when that list is the run's result: the last step's, with a report. Null
    // otherwise, and for a step's intermediate lists (a spool, a filter's earlier passes).
    IListObserver* ResultObserver() const { return m_lastStep ? m_resultObserver : nullptr; }
    // A step's complete list (still open) becomes the run's result and the next step's input;
    // the result it replaces goes.
    void KeepResult(CTempFile file);
    // The step whose list is the result; meaningful when HasResult().
    std::size_t ResultStep() const { return m_resultStep; }
    bool HasResult() const { return m_result != nullptr; }
    // The end of a run whose steps all finished: the result takes the target's place in one
    // step (flushed first when the target is one of the run's own inputs, the only copy of its
    // data); a character device or a FIFO is written to instead. Raises "Failed to rename file",
    // "failed to write data" or "failed to open file". Returns the target's name; empty when
    // there was no result or it is kept open for the front end.
    std::string PlaceResult();
    // Right after PlaceResult: the record of removed emails takes its target's place (a
    // character device or a FIFO is written to). Raises as PlaceResult does.
    void PlaceRemoved();
    // With keepResultOpen: the list the last step wrote, taken over by the report.
    CFile TakeResult() { return std::move(m_handedOver); }
    // The target once the result has taken its place (also when PlaceResult, or what the run
    // does after it, raised).
    const std::string& PlacedTarget() const { return m_placedTarget; }

private:
    // Starts the record of removed emails, when asked for (see Begin).
    void StartRemoved();
    // Raises "failed to open file" when `target` cannot be written (see Begin).
    static void CheckWritable(const std::string& target);

    const CJobOptions& m_options;
    std::string m_tempDirectory;
    std::string m_inputFile;
    // The files the run reads and replaces, locked and noted when it began.
    CListGuard m_guard;
    unsigned m_newFileMode = 0644;
    // The list the last list-writing step made, unnamed; m_inputFile reopens it.
    std::unique_ptr<CTempFile> m_result;
    std::unique_ptr<CRemovedLog> m_removed;
    std::size_t m_step = 0;
    bool m_lastStep = false;
    std::size_t m_resultStep = 0;
    IListObserver* m_resultObserver = nullptr;
    // With keepResultOpen, once the run is over.
    CFile m_handedOver;
    std::string m_placedTarget;
    IJobEvents* m_events;
    const CManualResetEvent& m_keepRunning;
    CRandomGenerator& m_random;
    std::uint32_t m_lastProgress = 0;
    bool m_progressPosted = false;
};
