#include "actions/CExtractAction.h"

#include "core/CEngineError.h"
#include "list/CListReader.h"
#include "list/CListWriter.h"
#include "core/CProcessingJob.h"
#include "core/CResultsText.h"

#include <algorithm>
#include <cinttypes>

void CExtractAction::Run()
{
    CProcessingJob& job = m_job;
    job.resultsLog += "Extract random sublist:\r\n";

    // Created now so that a cancel or an error at any point removes it again.
    CListWriter output(job);
    job.PostInfo2("Determining number of emails in input file...");
    job.PostInfo("Reading emails...");

    CListReader list(0);
    list.Open(job.inputFile, job.listBlockSize);
    std::uint64_t total = 0;
    while (list.NextBlock()) {
        if (!job.KeepRunning())
            return;
        total += list.Lines().Count();
    }
    list.Close();
    job.PostInfo2(CResultsText::Format("%" PRIu64 " email(s) found", total));

    const std::uint64_t wanted =
        job.extractCount > 0 ? std::min(std::uint64_t(job.extractCount), total) : 0;
    job.extractCount = std::int64_t(wanted);

    std::uint64_t seen = 0;
    std::uint64_t taken = 0;
    list.Open(job.inputFile, job.listBlockSize);
    while (taken < wanted) {
        if (!list.NextBlock())
            break;
        if (!job.KeepRunning())
            return;
        const CLineArray& lines = list.Lines();
        const std::size_t n = lines.Count();
        if (n > total - seen)
            throw CEngineError("inconsistent input data :(");
        if (n > 0) {
            job.PostInfo("Extracting emails...");
            for (std::size_t i = 0; i < n && taken < wanted; ++i) {
                if (job.random.Below(total - seen) < wanted - taken) {
                    const LineEntry& e = lines[i];
                    output.Add(e.text, std::size_t(e.length) + 1);
                    ++taken;
                }
                ++seen;
            }
            output.Flush();
        }
        job.PostInfo2(CResultsText::Format("%" PRIu64 " email(s) found, %" PRIu64 " email(s) extracted", total,
                                           taken));
        job.PostInfo("Reading emails...");
    }
    list.Close();
    if (!job.KeepRunning())
        return;
    // Fewer entries than counted: the file shrank between the passes.
    if (taken < wanted)
        throw CEngineError("inconsistent input data :(");
    output.Commit();
    job.resultsLog += CResultsText::Format(
        "%" PRIu64 " random email(s) extracted from the list of %" PRIu64 " emails\r\n\r\n", taken, total);
}
