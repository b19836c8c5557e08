#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// tavro-cli's options, checked as the wizard checks its pages.
class CCommandLine {
public:
    enum class Mode { Run, Help, Version };

    // Parses argv; on a usage error returns false with `error` set.
    bool Parse(int argc, char** argv, std::string& error);

    // A number as the wizard reads it: decimal digits between optional blanks, 1..2147483647.
    static std::optional<std::int64_t> ReadNumber(const std::string& text);

    Mode mode = Mode::Run;
    bool merge = false;
    bool quiet = false;
    bool replace = false;
    std::string output;
    std::vector<std::string> inputs;
    std::optional<std::string> filterFile;
    std::optional<int> sortKind; // 0 email, 1 domain, 2 randomize
    bool dedupe = false;
    std::optional<std::string> includeEmail;
    std::optional<std::int64_t> every;
    std::optional<std::int64_t> extract;
    std::optional<std::int64_t> splitCount;
    std::optional<std::int64_t> splitSizeKb;
    std::optional<std::uint64_t> seed;
};
