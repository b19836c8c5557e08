#include "list/CDomainLineArray.h"

#include <cstring>

void CDomainLineArray::Add(const char* text, std::int32_t length)
{
    LineEntry& e = Append(text, length);
    const void* at = std::memchr(text, '@', std::size_t(length));
    e.key = at ? std::int32_t(static_cast<const char*>(at) - text) : 0;
}
