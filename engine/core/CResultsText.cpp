#include "core/CResultsText.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

std::string CResultsText::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? std::size_t(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

std::string CResultsText::DurationPhrase(std::uint32_t ms)
{
    std::uint32_t f = ms % 1000, s = (ms / 1000) % 60, m = (ms / 60000) % 60, h = ms / 3600000;
    std::string p;
    if (f != 0) {
        std::string digits = Format("%03u", f);
        while (digits.back() == '0')
            digits.pop_back();
        p = "." + digits + " seconds";
    }
    if (s != 0)
        p = p.empty() ? std::to_string(s) + " second(s)" : std::to_string(s) + p;
    else if (!p.empty())
        p = "0" + p;
    auto join = [&p](std::uint32_t value, const char* unit) {
        std::string part = std::to_string(value) + " " + unit + (value > 1 ? "s" : "");
        p = p.empty() ? part : part + " " + p;
    };
    if (m != 0)
        join(m, "minute");
    if (h != 0)
        join(h, "hour");
    return p.empty() ? "0 ms" : p;
}

namespace {

const char* Heading(ActionKind action)
{
    switch (action) {
    case ActionKind::Filter: return "Filter list:\n";
    case ActionKind::SortByEmail: return "Sort list by entire email:\n";
    case ActionKind::SortByDomain: return "Sort list by domain:\n";
    case ActionKind::RemoveDuplicates: return "Remove duplicates:\n";
    case ActionKind::Randomize: return "Randomize list:\n";
    case ActionKind::Include: return "Include email into the list:\n";
    case ActionKind::Extract: return "Extract random sublist:\n";
    case ActionKind::Split: return "Split list:\n";
    case ActionKind::Merge: return "";
    }
    return "";
}

} // namespace

std::string CResultsText::Paragraph(const CActionResult& r)
{
    std::string text = Heading(r.action);
    if (!r.completed)
        return text;
    switch (r.action) {
    case ActionKind::Filter:
        text += Format("%" PRIu64 " email(s) denied from the list of %" PRIu64 " emails while filtering\n\n", r.count,
                       r.emails);
        break;
    case ActionKind::SortByEmail:
    case ActionKind::SortByDomain: {
        const char* order = r.action == ActionKind::SortByEmail ? "entire email" : "domain then by username";
        text += Format("%" PRIu64 " email(s) sorted by %s\n", r.emails, order);
        if (r.duplicatesCounted)
            text += Format("%" PRIu64 " duplicate(s) found\n", r.count);
        text += "\n";
        break;
    }
    case ActionKind::RemoveDuplicates:
        text += Format("%" PRIu64 " email(s) processed, %" PRIu64 " duplicate(s) removed\n\n", r.emails, r.count);
        break;
    case ActionKind::Randomize:
        text += Format("%" PRIu64 " email(s) randomized\n\n", r.emails);
        break;
    case ActionKind::Include:
        text += Format("Email '%s' is included %" PRIu64 " time(s) into the list of %" PRIu64 " emails\n\n",
                       r.email.c_str(), r.count, r.emails);
        break;
    case ActionKind::Extract:
        text += Format("%" PRIu64 " random email(s) extracted from the list of %" PRIu64 " emails\n\n", r.count,
                       r.emails);
        break;
    case ActionKind::Split:
        text += Format("Email list was splitted into %" PRIu64 " parts\n\n", r.count);
        break;
    case ActionKind::Merge:
        text += Format("%" PRIu64 " files merged\n\n", r.count);
        break;
    }
    return text;
}

std::string CResultsText::Compose(const CJobReport& report)
{
    std::string text;
    for (const CActionResult& r : report.actions)
        text += Paragraph(r);
    return text;
}
