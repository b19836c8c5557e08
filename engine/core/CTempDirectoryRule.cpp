#include "core/CTempDirectoryRule.h"

std::string CTempDirectoryRule::Choose(const std::string& mountRoot, const std::string& targetDirectory,
                                       const std::function<bool(const std::string&)>& isWritableDirectory)
{
    std::string temp = mountRoot == "/" ? std::string("/TEMP") : mountRoot + "/TEMP";
    if (isWritableDirectory(temp))
        return temp;
    if (isWritableDirectory(mountRoot))
        return mountRoot;
    return targetDirectory;
}
