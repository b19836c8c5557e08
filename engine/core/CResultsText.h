#pragma once

#include <cstdint>
#include <string>

// printf-style formatting of the status and results texts, and the duration phrase.
class CResultsText {
public:
    static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // "1 hour 2 minutes 5.5 seconds" for 3725500 ms; empty for 0.
    static std::string DurationPhrase(std::uint32_t ms);
    // CR LF line ends to LF, for a terminal.
    static std::string ToLf(const std::string& text);
};
