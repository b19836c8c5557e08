#include "job/CResultsLog.h"

#include "core/CResultsText.h"
#include "job/CActionTable.h"

#include <algorithm>
#include <cinttypes>

namespace {

// A domain as a line of text shows it: control bytes (which no address holds) as '?'.
std::string Printable(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text;
}

} // namespace

std::string CResultsLog::Paragraph(const CActionResult& result)
{
    const CActionDescriptor& row = CActionTable::Of(result.action);
    std::string text = row.heading;
    if (result.completed) {
        const std::string lines = row.describe(result);
        if (!text.empty() || !lines.empty())
            text += lines + "\n";
    }
    return text;
}

std::string CResultsLog::Share(std::uint64_t part, std::uint64_t whole)
{
    if (whole == 0)
        return "0.0%";
    __extension__ typedef unsigned __int128 Wide;
    const auto tenths = std::uint64_t((Wide(part) * 1000 + whole / 2) / whole);
    return CResultsText::Format("%" PRIu64 ".%" PRIu64 "%%", tenths / 10, tenths % 10);
}

std::string CResultsLog::ReportParagraph(const CListReport& list)
{
    using Text = CResultsText;
    std::string text = "List report:\n";
    text += Text::Format("%" PRIu64 " email(s), %s%" PRIu64 " domain(s)\n", list.emails,
                         list.domainsExact ? "" : "about ", list.domains);
    const std::size_t shown = std::min(list.top.size(), CListReport::kTextTop);
    for (std::size_t i = 0; i < shown; ++i) {
        const CListReport::Domain& d = list.top[i];
        text += Printable(d.name) + Text::Format(" %s%" PRIu64 " (", d.exact ? "" : "about ", d.emails) +
                Share(d.emails, list.emails) + ")\n";
    }
    if (list.noDomain > 0)
        text += Text::Format("(no domain) %" PRIu64 " (", list.noDomain) + Share(list.noDomain, list.emails) + ")\n";
    return text + "\n";
}

std::string CResultsLog::Compose(const CJobReport& report, Headings headings)
{
    std::string text;
    for (const CActionResult& result : report.actions)
        if (result.completed || headings == Headings::All)
            text += Paragraph(result);
    if (report.list)
        text += ReportParagraph(*report.list);
    return text;
}
