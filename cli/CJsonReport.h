#pragma once

#include "engine/core/CJobOptions.h"
#include "engine/core/CJobReport.h"

#include <string>

// The results of a run as one JSON object, for scripts (tavro-cli --json):
//   {"status":"done","seconds":1.64,"actions":[{"action":"sort","order":"email",
//    "completed":true,"processed":10000000,"duplicates":0,"target":"out.txt"}]}
// with "error":{"text":...,"file":...,"reason":...} when the run failed. Names and texts that
// are not valid UTF-8 have their stray bytes replaced by U+FFFD.
class CJsonReport {
public:
    enum class Status { Done, Error, Interrupted };

    static std::string Make(const CJobReport& report, Status status, double seconds);
    // A JSON string literal of `text`, quotes included.
    static std::string Quote(const std::string& text);
};
