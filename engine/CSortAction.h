#pragma once

class CProcessingJob;

class CSortAction {
public:
    // kind: 0 by entire email, 1 by domain, 2 randomize.
    CSortAction(CProcessingJob& job, int kind) : m_job(job), m_kind(kind) {}
    void Run();

private:
    CProcessingJob& m_job;
    int m_kind;
};
