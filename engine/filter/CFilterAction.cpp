#include "filter/CFilterAction.h"

#include "filter/CFilterMatcher.h"
#include "list/CListReader.h"
#include "list/CListWriter.h"
#include "core/CActionResult.h"
#include "core/CRunContext.h"
#include "core/CResultsText.h"
#include "CTickCounter.h"

#include <cinttypes>

std::int32_t CFilterAction::PrepareFilterLines(CListReader& reader)
{
    std::int32_t prepared = 0;
    for (LineEntry& e : reader.Lines()) {
        if (e.length == 0)
            continue;
        // The entry points into the reader's own buffer, which we may rewrite.
        char* text = const_cast<char*>(e.text);
        std::int32_t n = e.length;
        if (text[n - 1] == '\r')
            --n;
        while (n > 0 && text[n - 1] == ' ')
            --n;
        std::int32_t start = 0;
        while (start < n && text[start] == ' ')
            ++start;
        if (start == n) {
            e.length = 0;
            continue;
        }
        text[n] = '\0';
        for (std::int32_t i = start; i < n; ++i) {
            if (text[i] >= 'a' && text[i] <= 'z')
                text[i] = char(text[i] - 32);
        }
        e.text = text + start;
        e.length = n - start;
        ++prepared;
    }
    return prepared;
}

void CFilterAction::Run(CActionResult& result)
{
    CRunContext& context = m_context;
    const CJobOptions& options = context.Options();
    context.Info("Check filter file...");

    CFilterMatcher matcher;
    {
        CListReader filterReader;
        filterReader.Open(*options.filterFile, context.Tuning().filterBlockSize);
        while (filterReader.NextBlock()) {
            PrepareFilterLines(filterReader);
            for (const LineEntry& e : filterReader.Lines())
                matcher.Add({e.text, std::size_t(e.length)});
            if (!context.KeepRunning())
                return;
        }
    }
    matcher.Build();

    CListWriter output(context);
    CListReader list;
    list.Open(context.InputFile(), context.Tuning().listBlockSize);
    std::uint64_t processed = 0;
    std::uint64_t denied = 0;
    std::uint32_t lastProgress = CTickCounter::Now();

    context.Info("Reading emails...");
    while (list.NextBlock() && context.KeepRunning()) {
        context.Progress(list.BytesRead(), list.FileSize());
        CLineArray& lines = list.Lines();
        const std::size_t n = lines.Count();
        if (n > 0) {
            context.Info(CResultsText::Format("%zu email(s) read, filtering...", n));
            for (std::size_t i = 0; i < n; ++i) {
                const LineEntry& e = lines[i];
                std::size_t length = std::size_t(e.length);
                if (e.text[length - 1] == '\r')
                    --length;
                if (length > 0) {
                    if (matcher.Matches(e.text, length))
                        ++denied;
                    else
                        output.Add(e.text, std::size_t(e.length) + 1);
                }
                // The clock is read every 256 entries: often enough for a 2-second interval.
                if (processed % 10000 == 0 ||
                    ((processed & 255) == 0 && CTickCounter::Now() - lastProgress > 2000)) {
                    context.Info2(CResultsText::Format("%" PRIu64 " email(s) processed...", processed));
                    lastProgress = CTickCounter::Now();
                }
                ++processed;
            }
        }
        output.Flush();
        context.Info("Reading emails...");
    }
    if (!context.KeepRunning())
        return;
    result.target = output.Commit();
    result.emails = processed;
    result.count = denied;
    result.completed = true;
}
