#pragma once

#include "core/CActionResult.h"
#include "core/CJobReport.h"
#include "core/CListReport.h"

#include <string>

// The results text of a run, as the completion page and tavro-cli show it: for each step its
// heading, and the paragraph of its result when it completed, then the list's report when the
// run made one, each paragraph followed by an empty line (LF line ends).
class CResultsLog {
public:
    enum class Headings {
        All,           // a step that did not complete leaves its heading standing alone
        CompletedOnly, // only completed steps appear
    };

    static std::string Compose(const CJobReport& report, Headings headings = Headings::All);
    static std::string Paragraph(const CActionResult& result);
    // "List report:", the emails and domains, the ten largest domains with their shares of all
    // emails, and the emails without a domain when there are any; estimates say "about".
    static std::string ReportParagraph(const CListReport& list);
    // `part` of `whole` in per cent with one decimal, rounded half up: "13.1%".
    static std::string Share(std::uint64_t part, std::uint64_t whole);
};
