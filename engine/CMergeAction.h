#pragma once

class CProcessingJob;

class CMergeAction {
public:
    explicit CMergeAction(CProcessingJob& job) : m_job(job) {}
    void Run();

private:
    CProcessingJob& m_job;

};
