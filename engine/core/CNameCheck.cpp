#include "core/CNameCheck.h"

#include "platform/CFileSystem.h"
#include "platform/CSystemError.h"

namespace {
std::optional<CJobError> OpenError(const std::string& name, int code)
{
    if (code == 0)
        return std::nullopt;
    return CJobError{"failed to open file", name, CSystemError::Describe(code)};
}
} // namespace

std::optional<CJobError> CNameCheck::List(const std::string& name)
{
    return OpenError(name, CFileSystem::ReadableStatus(name));
}

std::optional<CJobError> CNameCheck::Target(const std::string& name)
{
    return OpenError(name, CFileSystem::TargetStatus(name));
}
