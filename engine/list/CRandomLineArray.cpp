#include "list/CRandomLineArray.h"

void CRandomLineArray::Add(const char* text, std::int32_t length)
{
    Append(text, length).key = m_random.Next15();
}
