#include "CManualResetEvent.h"

void CManualResetEvent::Set()
{
    m_set.store(true, std::memory_order_release);
}

void CManualResetEvent::Reset()
{
    m_set.store(false, std::memory_order_release);
}

bool CManualResetEvent::IsSet() const
{
    return m_set.load(std::memory_order_acquire);
}
