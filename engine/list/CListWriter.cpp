#include "list/CListWriter.h"

#include "core/CEngineError.h"
#include "core/CRunContext.h"
#include "core/IListObserver.h"

#include "platform/CFileSystem.h"
#include "platform/CSystemError.h"

#include <algorithm>

CListWriter::CListWriter(CRunContext& context)
    : CListWriter(context, context.TempDirectory(), context.ResultObserver())
{
}

CListWriter::CListWriter(CRunContext& context, const std::string& directory, IListObserver* observer)
    : m_context(context), m_observer(observer), m_temp(directory)
{
    // Nothing is written yet: a list that cannot fit stops the action before it starts.
    context.CheckFreeSpace(0, CFileSystem::RegularFileSize(context.InputFile()));
    m_ranges.reserve(kMaxRanges);
}

void CListWriter::Flush()
{
    if (m_ranges.empty())
        return;
    if (m_observer)
        m_observer->Ranges(m_ranges.data(), m_ranges.size());
    if (!m_temp.File().WriteGather(m_ranges.data(), int(m_ranges.size())))
        throw CEngineError("failed to write data", m_context.TargetFile(), CSystemError::Last());
    m_written += m_pending;
    m_pending = 0;
    m_ranges.clear();
    m_staged = 0;
}

void CListWriter::MakeRoom(std::size_t size)
{
    Flush();
    // Nothing queued points into the buffer now: it may move.
    if (m_staging.size() < size || m_staging.empty())
        m_staging.resize(std::max(size, kStagingSize));
}

void CListWriter::Commit()
{
    Flush();
    m_context.KeepResult(std::move(m_temp));
}

CFile CListWriter::TakeFile()
{
    Flush();
    CFile file = std::move(m_temp.File());
    if (!file.Seek(0))
        throw CEngineError("failed to read file", m_context.RunDirectory(), CSystemError::Last());
    return file;
}
