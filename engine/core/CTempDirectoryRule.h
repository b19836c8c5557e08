#pragma once

#include <functional>
#include <string>

// Where a run's temporary files go, so that the final rename stays on one filesystem:
// <mount root>/TEMP when it is a writable directory that no other user can steer (not a link,
// owned by the user or root, writable by others only with the sticky bit), else the mount root
// when writable, else the directory of the target itself.
class CTempDirectoryRule {
public:
    using Test = std::function<bool(const std::string&)>;
    static std::string Choose(const std::string& mountRoot, const std::string& targetDirectory,
                              const Test& isWritableDirectory, const Test& isTrustedDirectory);
};
