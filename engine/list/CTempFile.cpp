#include "list/CTempFile.h"

#include "core/CEngineError.h"

#include "CFileSystem.h"
#include "CSystemError.h"

CTempFile::CTempFile(const std::string& directory)
{
    if (!CFileSystem::CreateTempFile(directory, "tvr", m_name, &m_file))
        throw CEngineError("failed to get temp file name", directory, CSystemError::Last());
}

CTempFile::~CTempFile()
{
    if (!m_placed) {
        m_file.Close();
        CFileSystem::RemoveFile(m_name);
    }
}

void CTempFile::ReplaceTarget(const std::string& target)
{
    if (!CFileSystem::ReplaceFile(m_name, target))
        throw CEngineError("Failed to rename file", target, CSystemError::Last());
    m_placed = true;
}
