#pragma once

class CProcessingJob;

class CSplitAction {
public:
    explicit CSplitAction(CProcessingJob& job) : m_job(job) {}
    void Run();

private:
    CProcessingJob& m_job;

};
