#include "list/CRemovedLog.h"

#include "core/CEngineError.h"

#include "platform/CFileSystem.h"
#include "platform/CSystemError.h"

namespace {

constexpr std::size_t kBufferBytes = std::size_t(1) << 20;

} // namespace

CRemovedLog::CRemovedLog(const std::string& directory, std::string target)
    : m_file(directory), m_target(std::move(target))
{
    m_buffer.reserve(kBufferBytes);
}

void CRemovedLog::Removed(std::string_view reason, std::string_view detail, std::string_view line)
{
    m_buffer.append(reason).append(1, '\t').append(detail).append(1, '\t').append(line).append(1, '\n');
    if (m_buffer.size() >= kBufferBytes)
        Flush();
}

void CRemovedLog::Flush()
{
    if (m_buffer.empty())
        return;
    if (!m_file.File().Write(m_buffer.data(), m_buffer.size()))
        throw CEngineError("failed to write data", m_target, CSystemError::Last());
    m_buffer.clear();
}

void CRemovedLog::Place(unsigned newMode)
{
    Flush();
    CFileSystem::TargetKind kind;
    if (!CFileSystem::InspectTarget(m_target, kind))
        throw CEngineError("failed to open file", m_target, CSystemError::Last());
    if (kind != CFileSystem::TargetKind::CharacterDevice && kind != CFileSystem::TargetKind::Fifo) {
        m_file.Place(m_target, CStagedFile::Durability::NoFlush, newMode);
        return;
    }
    CFile out;
    if (!out.OpenWrite(m_target))
        throw CEngineError("failed to open file", m_target, CSystemError::Last());
    if (!m_file.File().SendTo(out))
        throw CEngineError("failed to write data", m_target, CSystemError::Last());
}
