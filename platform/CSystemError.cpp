#include "CSystemError.h"

#include <cerrno>
#include <cstring>

int CSystemError::Last()
{
    return errno;
}

std::string CSystemError::Describe(int code)
{
    char buffer[256];
    // The GNU strerror_r returns the text, in the buffer or a static one.
    return strerror_r(code, buffer, sizeof buffer);
}
