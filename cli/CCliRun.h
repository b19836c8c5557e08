#pragma once

#include "CCommandLine.h"

class CMessageQueue;
struct CJobReport;
class CProcessingJob;

// One tavro-cli run of a parsed command line: starts the job, shows its progress on a
// terminal, stops it on SIGINT or SIGTERM, and reports the results (text or JSON) and errors.
// Returns the exit status. Lives on the main thread; the job's worker only posts events to it.
class CCliRun {
public:
    explicit CCliRun(CCommandLine commandLine) : m_cl(std::move(commandLine)) {}
    int Execute();

private:
    // Maps '-' to standard input and output: the list read through descriptor 0, the result
    // handed over open and written to standard output at the end.
    void PrepareStreams();
    // Shows the job's progress and stops it on a signal, until its last event; joins it.
    void Watch(CProcessingJob& job, CMessageQueue& queue);
    // Writes the results, the list to standard output and the messages; the exit status.
    int Report(CProcessingJob& job, double seconds);
    // The end of a stopped run: its JSON and what it left; exit status 130.
    int Interrupted(const CJobReport& report, double seconds);
    // Writes results text or JSON where they go, noting the first failure.
    void Emit(const std::string& text);
    // Flushes the results; a failed write of them is an error of its own (exit status 1).
    int FinishOutput(const CJobReport& report);

    CCommandLine m_cl;
    bool m_toStandardOutput = false;
    int m_writeError = 0; // errno of the first failed write of the results
};
