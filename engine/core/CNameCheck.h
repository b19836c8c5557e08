#pragma once

#include "core/CJobError.h"

#include <optional>
#include <string>

// The names a run will use, checked before it starts and without opening any file (a FIFO
// never blocks the caller), so that a front end can refuse a wrong name at once. The errors are
// the ones the run itself would stop with.
class CNameCheck {
public:
    // A list to read (the input, the filter, a list to merge): it exists, is no directory and
    // may be read.
    static std::optional<CJobError> List(const std::string& name);
    // A file the run writes (the output, or the input it replaces): the folder of the file it
    // leads to exists and is writable; an existing file there is a regular file, a character
    // device or a FIFO.
    static std::optional<CJobError> Target(const std::string& name);
};
