#include "sort/CRunWriter.h"

#include "core/CEngineError.h"
#include "sort/CopyBytes.h"

#include "platform/CFile.h"
#include "platform/CSystemError.h"

CRunWriter::CRunWriter(CFile& file, std::string name, std::int64_t offset)
    : m_file(file), m_name(std::move(name)), m_offset(offset), m_stage(new char[kStageSize])
{
    m_ranges.reserve(kMaxRanges);
}

void CRunWriter::EndStageSegment()
{
    if (m_staged > m_segmentStart) {
        m_ranges.push_back({m_stage.get() + m_segmentStart, m_staged - m_segmentStart});
        m_segmentStart = m_staged;
    }
}

void CRunWriter::Close()
{
    std::size_t size = std::size_t(m_openEnd - m_openStart);
    if (size >= kDirect) {
        EndStageSegment();
        if (m_ranges.size() >= kMaxRanges)
            WriteOut();
        m_ranges.push_back({const_cast<char*>(m_openStart), size});
    } else if (size > 0) {
        if (m_staged + size > kStageSize || m_ranges.size() >= kMaxRanges)
            WriteOut();
        CopyBytes(m_stage.get() + m_staged, m_openStart, size);
        m_staged += size;
    }
    m_openStart = m_openEnd = nullptr;
}

void CRunWriter::WriteOut()
{
    EndStageSegment();
    if (m_ranges.empty())
        return;
    if (!m_file.WriteGatherAt(m_ranges.data(), int(m_ranges.size()), m_offset))
        throw CEngineError("failed to write data", m_name, CSystemError::Last());
    if (m_offset >= 0)
        for (const iovec& range : m_ranges)
            m_offset += std::int64_t(range.iov_len);
    m_ranges.clear();
    m_staged = m_segmentStart = 0;
}

void CRunWriter::Flush()
{
    Close();
    WriteOut();
}
