#include "list/CLineArray.h"

#include "core/CEngineError.h"

#include <cstring>

CLineArray::~CLineArray() = default;

void CLineArray::Grow()
{
    std::size_t wanted = m_capacity == 0 ? kInitialCapacity : m_capacity * 2;
    CBlockMemory bigger;
    if (!bigger.Allocate(wanted * sizeof(LineEntry)))
        throw CEngineError(m_capacity == 0 ? "failed to allocate memory" : "failed to reallocate memory");
    if (m_count > 0)
        std::memcpy(bigger.Data(), m_entries, m_count * sizeof(LineEntry));
    m_storage.Swap(bigger);
    m_entries = reinterpret_cast<LineEntry*>(m_storage.Data());
    m_capacity = wanted;
}
