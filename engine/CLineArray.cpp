#include "CLineArray.h"

#include "CEngineError.h"

#include <algorithm>
#include <new>

CLineArray::~CLineArray() = default;

void CLineArray::Add(const char* text, std::int32_t length)
{
    Append(text, length);
}

void CLineArray::Grow()
{
    std::size_t wanted = m_capacity == 0 ? kInitialCapacity : m_capacity * 2;
    std::unique_ptr<LineEntry[]> bigger(new (std::nothrow) LineEntry[wanted]);
    if (!bigger)
        throw CEngineError(m_capacity == 0 ? "failed to allocate memory" : "failed to reallocate memory");
    std::copy(m_entries.get(), m_entries.get() + m_count, bigger.get());
    m_entries = std::move(bigger);
    m_capacity = wanted;
}
