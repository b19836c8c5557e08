#include "actions/CIncludeAction.h"

#include "list/CListReader.h"
#include "list/CListWriter.h"
#include "core/CProcessingJob.h"
#include "core/CResultsText.h"

#include <cinttypes>

namespace {

// Whole lines from entry `first` to entry `last`, each followed by its LF; the empty lines
// between them come along, being part of the same stretch of the block.
void AddRange(CListWriter& output, const CLineArray& lines, std::size_t first, std::size_t last)
{
    const char* begin = lines[first].text;
    const char* end = lines[last].text + lines[last].length + 1;
    output.Add(begin, std::size_t(end - begin));
}

} // namespace

void CIncludeAction::Run()
{
    CProcessingJob& job = m_job;
    job.resultsLog += "Include email into the list:\r\n";

    CListWriter output(job);
    CListReader list(0);
    list.Open(job.inputFile, job.listBlockSize);

    // The page accepts only positive periods; a job filled otherwise is treated as period 1.
    const std::uint64_t period = job.includePeriod > 0 ? std::uint64_t(job.includePeriod) : 1;
    const std::string& email = job.includeEmail;
    std::uint64_t emails = 0;
    std::uint64_t included = 0;
    std::uint64_t pending = 0; // emails written since the last insertion, always below period

    auto progress = [&] {
        job.PostInfo2(CResultsText::Format("%" PRIu64 " email(s) processed, %" PRIu64 " email(s) included",
                                           emails, included));
        job.PostInfo("Reading emails...");
    };
    progress();
    while (list.NextBlock() && job.KeepRunning()) {
        const CLineArray& lines = list.Lines();
        const std::size_t n = lines.Count();
        if (n > 0) {
            emails += n;
            job.PostInfo("Writing emails...");
            std::size_t b = 0;
            while (n - b >= period - pending) {
                const std::size_t k = std::size_t(period - pending);
                AddRange(output, lines, b, b + k - 1);
                output.Add(email.data(), email.size());
                // The delimiter follows the style of the first line of the range just written.
                const LineEntry& first = lines[b];
                if (first.text[first.length - 1] == '\r')
                    output.Add("\r\n", 2);
                else
                    output.Add("\n", 1);
                pending = 0;
                ++included;
                b += k;
            }
            if (n > b) {
                AddRange(output, lines, b, n - 1);
                pending += n - b;
            }
            // The ranges point into the block, which the next read overwrites.
            output.Flush();
        }
        progress();
    }
    if (!job.KeepRunning())
        return;
    output.Commit();
    job.resultsLog += CResultsText::Format(
        "Email '%s' is included %" PRIu64 " time(s) into the list of %" PRIu64 " emails\r\n\r\n", email.c_str(),
        included, emails);
}
