#pragma once

#include <functional>
#include <string>

// Where a run's temporary files go, so that the final rename stays on one filesystem:
// <mount root>/TEMP when it is a writable directory, else the mount root when writable, else
// the directory of the target itself.
class CTempDirectoryRule {
public:
    static std::string Choose(const std::string& mountRoot, const std::string& targetDirectory,
                              const std::function<bool(const std::string&)>& isWritableDirectory);
};
