#include "core/CTempDirectoryRule.h"

std::string CTempDirectoryRule::Choose(const std::string& mountRoot, const std::string& targetDirectory,
                                       const Test& isWritableDirectory, const Test& isTrustedDirectory)
{
    std::string temp = mountRoot == "/" ? std::string("/TEMP") : mountRoot + "/TEMP";
    if (isTrustedDirectory(temp) && isWritableDirectory(temp))
        return temp;
    if (isWritableDirectory(mountRoot))
        return mountRoot;
    return targetDirectory;
}
