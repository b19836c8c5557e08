#pragma once

#include "core/CActionResult.h"
#include "core/CJobReport.h"

#include <string>

// The results text of a run, as the completion page and tavro-cli show it: for each step its
// heading, and the paragraph of its result when it completed, each paragraph followed by an
// empty line (LF line ends).
class CResultsLog {
public:
    enum class Headings {
        All,           // a step that did not complete leaves its heading standing alone
        CompletedOnly, // only completed steps appear
    };

    static std::string Compose(const CJobReport& report, Headings headings = Headings::All);
    static std::string Paragraph(const CActionResult& result);
};
