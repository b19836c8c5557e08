#include "actions/CIncludeAction.h"

#include "list/CListReader.h"
#include "list/CListSource.h"
#include "list/CListWriter.h"
#include "core/CActionResult.h"
#include "core/CRunContext.h"
#include "core/CResultsText.h"

#include <cinttypes>

namespace {

// Entries `first` to `last`, each followed by its LF. Empty lines between them are left out,
// wherever the blocks fall; the writer joins entries that lie side by side into one range.
void AddEntries(CListWriter& output, const CListReader& list, std::size_t first, std::size_t last)
{
    const CLineArray& lines = list.Lines();
    if (list.EmptyLines() == 0) {
        const char* end = lines[last].text + lines[last].length + 1;
        output.Add(lines[first].text, std::size_t(end - lines[first].text));
        return;
    }
    for (std::size_t i = first; i <= last; ++i)
        output.Add(lines[i].text, std::size_t(lines[i].length) + 1);
}

} // namespace

void CIncludeAction::Run(CActionResult& result)
{
    CRunContext& context = m_context;
    CListWriter output(context);
    CListReader list;
    if (!CListSource(context, context.InputFile()).Open(list, context.Tuning().listBlockSize))
        return;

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
                AddEntries(output, list, b, b + k - 1);
                output.Add(email.data(), email.size());
                // The list's line end, wherever the blocks fall, and whatever line end a last
                // line without LF has (a CR there is the line's own).
                output.Add(list.CrLf() ? "\r\n" : "\n", list.CrLf() ? 2 : 1);
                pending = 0;
                ++included;
                b += k;
            }
            if (n > b) {
                AddEntries(output, list, b, n - 1);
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
