#pragma once

#include "core/CJobReport.h"

#include <cstdint>
#include <string>

// The texts a run produces for people: the results text (one heading per step started, one
// paragraph per step completed, LF line ends), the duration phrase and printf-style formatting
// of the status lines.
class CResultsText {
public:
    static std::string Compose(const CJobReport& report);
    // The paragraph of one step: its heading, and its result when it completed.
    static std::string Paragraph(const CActionResult& result);
    static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // "1 hour 2 minutes 5.5 seconds" for 3725500 ms; "0 ms" for a run under a millisecond.
    static std::string DurationPhrase(std::uint32_t ms);
};
