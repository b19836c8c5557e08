#pragma once

class CProcessingJob;

class CIncludeAction {
public:
    explicit CIncludeAction(CProcessingJob& job) : m_job(job) {}
    void Run();

private:
    CProcessingJob& m_job;

};
