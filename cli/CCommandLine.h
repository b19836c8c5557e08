#pragma once

#include "engine/core/CJobOptions.h"

#include <string>

// tavro-cli's command line, mapped onto the engine's options. Numbers and names go through the
// rules the wizard uses (COptionRules); options that exclude each other are refused in any
// order.
class CCommandLine {
public:
    enum class Mode { Run, Help, Version };

    // Parses argv; on a usage error returns false with `error` set.
    bool Parse(int argc, char** argv, std::string& error);

    // The help text; it names every option (the man page and the completion follow it).
    static const char* Help();

    Mode mode = Mode::Run;
    bool quiet = false;
    bool json = false;
    CJobOptions options;
};
