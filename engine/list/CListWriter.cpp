#include "list/CListWriter.h"

#include "core/CEngineError.h"
#include "core/CProcessingJob.h"

CListWriter::CListWriter(CProcessingJob& job) : m_job(job), m_temp(job)
{
    m_ranges.reserve(kMaxRanges);
}

void CListWriter::Flush()
{
    if (m_ranges.empty())
        return;
    if (!m_temp.File().WriteGather(m_ranges.data(), int(m_ranges.size())))
        throw CEngineError("failed to write data");
    m_written += m_pending;
    m_pending = 0;
    m_ranges.clear();
}

void CListWriter::Commit()
{
    Flush();
    if (!m_temp.File().Close())
        throw CEngineError("failed to write data");
    m_job.ReplaceTarget(m_temp.Name());
    m_temp.Keep();
}
