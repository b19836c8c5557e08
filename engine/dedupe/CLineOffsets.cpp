#include "dedupe/CLineOffsets.h"

#include "core/CEngineError.h"
#include "list/EmailText.h"

#include "platform/CSystemError.h"

CLineOffsets::CLineOffsets(const std::string& directory) : m_directory(directory), m_file(directory)
{
    m_buffer.reserve(kBuffered);
}

void CLineOffsets::Flush()
{
    if (!m_file.File().Write(m_buffer.data(), m_buffer.size() * sizeof(std::uint64_t)))
        throw CEngineError("failed to write data", m_directory, CSystemError::Last());
    m_written += m_buffer.size();
    m_buffer.clear();
}

std::string CLineOffsets::TextOf(std::uint64_t ordinal, CFile& list, std::size_t length)
{
    std::uint64_t offset;
    if (ordinal >= m_written) {
        offset = m_buffer.at(std::size_t(ordinal - m_written));
    } else if (m_file.File().ReadAt(&offset, sizeof offset, ordinal * sizeof offset) != std::int64_t(sizeof offset)) {
        throw CEngineError("failed to read file", m_directory, CSystemError::Last());
    }
    // A CR more or less than the line it is compared with, and the LF.
    std::string text(length + 2, '\0');
    const std::int64_t got = list.ReadAt(text.data(), text.size(), offset);
    if (got < 0)
        throw CEngineError("failed to read file", m_directory, CSystemError::Last());
    text.resize(std::size_t(got));
    const std::size_t lf = text.find('\n');
    if (lf != std::string::npos)
        text.resize(lf);
    return std::string(emailtext::WithoutLineEnd(text.data(), text.size()));
}
