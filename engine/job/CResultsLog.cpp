#include "job/CResultsLog.h"

#include "job/CActionTable.h"

std::string CResultsLog::Paragraph(const CActionResult& result)
{
    const CActionDescriptor& row = CActionTable::Of(result.action);
    std::string text = row.heading;
    if (result.completed)
        text += row.describe(result) + "\n";
    return text;
}

std::string CResultsLog::Compose(const CJobReport& report, Headings headings)
{
    std::string text;
    for (const CActionResult& result : report.actions)
        if (result.completed || headings == Headings::All)
            text += Paragraph(result);
    return text;
}
