#include "list/CTempFile.h"

#include "core/CEngineError.h"
#include "CFileSystem.h"
#include "core/CProcessingJob.h"

CTempFile::CTempFile(CProcessingJob& job)
{
    job.MakeTempFileName(m_name, &m_file);
    if (!m_file.IsOpen()) {
        CFileSystem::RemoveFile(m_name);
        throw CEngineError("failed to open output file for writing");
    }
}

CTempFile::~CTempFile()
{
    if (!m_kept) {
        m_file.Close();
        CFileSystem::RemoveFile(m_name);
    }
}
