#include "CListWriter.h"

#include "CEngineError.h"
#include "CFileSystem.h"
#include "CProcessingJob.h"

CListWriter::CListWriter(CProcessingJob& job) : m_job(job)
{
    m_job.MakeTempFileName(m_name, &m_file);
    if (!m_file.IsOpen()) {
        CFileSystem::RemoveFile(m_name);
        throw CEngineError("failed to open output file for writing");
    }
    m_ranges.reserve(kMaxRanges);
}

CListWriter::~CListWriter()
{
    if (!m_committed) {
        m_file.Close();
        CFileSystem::RemoveFile(m_name);
    }
}

void CListWriter::Flush()
{
    if (m_ranges.empty())
        return;
    if (!m_file.WriteGather(m_ranges.data(), int(m_ranges.size())))
        throw CEngineError("failed to write data");
    m_written += m_pending;
    m_pending = 0;
    m_ranges.clear();
}

void CListWriter::Commit()
{
    Flush();
    if (!m_file.Close())
        throw CEngineError("failed to write data");
    m_job.ReplaceTarget(m_name);
    m_committed = true;
}
