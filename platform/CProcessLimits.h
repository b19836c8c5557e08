#pragma once

#include <cstdint>

// Limits the kernel sets this process.
class CProcessLimits {
public:
    // Raises the soft limit of open files to the hard one; returns the soft limit in force.
    static std::uint64_t RaiseOpenFiles();
};
