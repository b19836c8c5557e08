#pragma once

class CProcessingJob;

class CExtractAction {
public:
    explicit CExtractAction(CProcessingJob& job) : m_job(job) {}
    void Run();

private:
    CProcessingJob& m_job;

};
