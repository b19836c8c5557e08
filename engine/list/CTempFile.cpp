#include "list/CTempFile.h"

#include "core/CEngineError.h"

#include "platform/CSystemError.h"

CTempFile::CTempFile(const std::string& directory) : CTempFile(directory, "failed to get temp file name", directory)
{
}

CTempFile::CTempFile(const std::string& directory, const char* failureText, const std::string& failureFile)
{
    if (!m_file.Create(directory))
        throw CEngineError(failureText, failureFile, CSystemError::Last());
}

void CTempFile::Place(const std::string& target, CStagedFile::Durability durability, unsigned newMode)
{
    CStagedFile::Failure failure;
    const bool placed = m_file.Place(target, durability, newMode, failure);
    m_placed = placed || failure == CStagedFile::Failure::DirectoryFlush;
    if (!placed) {
        const int error = CSystemError::Last();
        throw CEngineError(failure == CStagedFile::Failure::Place ? "Failed to rename file" : "failed to write data",
                           target, error);
    }
}
