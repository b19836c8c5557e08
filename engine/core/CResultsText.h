#pragma once

#include <cstdint>
#include <string>

// Text helpers of the texts a run produces for people: printf-style formatting of the status
// and result lines, and the duration phrase.
class CResultsText {
public:
    static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // "1 hour 2 minutes 5.5 seconds" for 3725500 ms; "0 ms" for a run under a millisecond.
    static std::string DurationPhrase(std::uint32_t ms);
};
