#include "actions/CIncludeAction.h"

#include "list/CListReader.h"
#include "list/CListWriter.h"
#include "core/CActionResult.h"
#include "core/CRunContext.h"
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

void CIncludeAction::Run(CActionResult& result)
{
    CRunContext& context = m_context;
    CListWriter output(context);
    CListReader list;
    list.Open(context.InputFile(), context.Tuning().listBlockSize);

    // The front ends accept only positive periods; options filled otherwise count as period 1.
    const CJobOptions::Include& include = *context.Options().include;
    const std::uint64_t period = include.period > 0 ? include.period : 1;
    const std::string& email = include.email;
    std::uint64_t emails = 0;
    std::uint64_t included = 0;
    std::uint64_t pending = 0; // emails written since the last insertion, always below period

    auto progress = [&] {
        context.Info2(CResultsText::Format("%" PRIu64 " email(s) processed, %" PRIu64 " email(s) included", emails,
                                           included));
        context.Info("Reading emails...");
    };
    progress();
    while (list.NextBlock() && context.KeepRunning()) {
        context.Progress(list.BytesRead(), list.FileSize());
        const CLineArray& lines = list.Lines();
        const std::size_t n = lines.Count();
        if (n > 0) {
            emails += n;
            context.Info("Writing emails...");
            std::size_t b = 0;
            while (n - b >= period - pending) {
                const std::size_t k = std::size_t(period - pending);
                AddRange(output, lines, b, b + k - 1);
                output.Add(email.data(), email.size());
                // The delimiter follows the style of the first line of the range just written.
                const LineEntry& first = lines[b];
                if (first.length > 0 && first.text[first.length - 1] == '\r')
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
    if (!context.KeepRunning())
        return;
    output.Commit();
    result.email = email;
    result.processed = emails;
    result.included = included;
    result.completed = true;
}
