#include "sort/CMergeOutput.h"

#include "core/CEngineError.h"
#include "core/IListObserver.h"

#include "platform/CFile.h"
#include "platform/CSystemError.h"

CMergeOutput::CMergeOutput(CFile& file, std::string name, std::uint64_t offset, IListObserver* observer)
    : m_file(file)
    , m_name(std::move(name))
    , m_offset(offset)
    , m_observer(observer)
    , m_buffer(new char[kSize])
    , m_capacity(kSize)
{
}

void CMergeOutput::Flush()
{
    if (m_used == 0)
        return;
    if (m_observer)
        m_observer->Bytes(m_buffer.get(), m_used);
    bool ok = m_offset == kAppend ? m_file.Write(m_buffer.get(), m_used)
                                  : m_file.WriteAt(m_buffer.get(), m_used, m_offset + m_written);
    if (!ok)
        throw CEngineError("failed to write data", m_name, CSystemError::Last());
    m_written += m_used;
    m_used = 0;
}

void CMergeOutput::Make(std::size_t size)
{
    Flush();
    if (size > m_capacity) {
        m_buffer.reset(new char[size]);
        m_capacity = size;
    }
}
