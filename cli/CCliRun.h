#pragma once

#include "CCommandLine.h"

class CMessageQueue;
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

    CCommandLine m_cl;
    bool m_toStandardOutput = false;
};
