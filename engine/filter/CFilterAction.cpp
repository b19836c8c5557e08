#include "filter/CFilterAction.h"

#include "filter/CFilterMatcher.h"
#include "list/CListReader.h"
#include "list/CListWriter.h"
#include "core/CProcessingJob.h"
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

void CFilterAction::Run()
{
    CProcessingJob& job = m_job;
    job.resultsLog += "Filter list:\r\n";
    job.PostInfo("Check filter file...");

    CFilterMatcher matcher;
    {
        CListReader filterReader(0);
        filterReader.Open(job.filterFile, job.filterBlockSize);
        while (filterReader.NextBlock()) {
            PrepareFilterLines(filterReader);
            for (const LineEntry& e : filterReader.Lines())
                matcher.Add({e.text, std::size_t(e.length)});
            if (!job.KeepRunning())
                return;
        }
    }
    matcher.Build();

    CListWriter output(job);
    CListReader list(0);
    list.Open(job.inputFile, job.listBlockSize);
    std::int64_t processed = 0;
    std::int64_t denied = 0;
    std::uint32_t lastProgress = CTickCounter::Now();

    job.PostInfo("Reading emails...");
    while (list.NextBlock() && job.KeepRunning()) {
        CLineArray& lines = list.Lines();
        const std::size_t n = lines.Count();
        if (n > 0) {
            job.PostInfo(CResultsText::Format("%zu email(s) read, filtering...", n));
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
                    job.PostInfo2(CResultsText::Format("%" PRId64 " email(s) processed...", processed));
                    lastProgress = CTickCounter::Now();
                }
                ++processed;
            }
        }
        output.Flush();
        job.PostInfo("Reading emails...");
    }
    if (!job.KeepRunning())
        return;
    output.Commit();
    job.resultsLog += CResultsText::Format(
        "%" PRId64 " email(s) denied from the list of %" PRId64 " emails while filtering\r\n\r\n", denied, processed);
}
