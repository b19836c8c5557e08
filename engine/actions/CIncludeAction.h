#pragma once

class CProcessingJob;

// Inserts the job's email to include after every N-th email of the list, N counted across
// blocks. The list is copied as ranges of consecutive lines straight from the reader's block.
class CIncludeAction {
public:
    explicit CIncludeAction(CProcessingJob& job) : m_job(job) {}
    void Run();

private:
    CProcessingJob& m_job;
};
