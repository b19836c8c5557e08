#include "actions/CExtractAction.h"

#include "core/CEngineError.h"
#include "list/CListReader.h"
#include "list/CListSource.h"
#include "list/CListWriter.h"
#include "core/CActionResult.h"
#include "core/CRandomGenerator.h"
#include "core/CRunContext.h"
#include "core/CResultsText.h"

#include <algorithm>
#include <cinttypes>

void CExtractAction::Run(CActionResult& result)
{
    CRunContext& context = m_context;
    const std::size_t blockSize = context.Tuning().listBlockSize;
    // Created now so that a cancel or an error at any point removes it again.
    CListWriter output(context);
    context.Info2("Determining number of emails in input file...");
    context.Info("Reading emails...");

    CListReader list;
    CListSource source(context, context.InputFile(), CListSource::Passes::Two);
    if (!source.Open(list, blockSize))
        return;
    std::uint64_t total = 0;
    while (list.NextBlock()) {
        if (!context.KeepRunning())
            return;
        total += list.Lines().Count();
        // Two passes over the list: the count is the first half of the work.
        context.Progress(list.BytesRead(), 2 * list.FileSize());
    }
    const std::uint64_t size = list.FileSize();
    list.Close();
    context.Info2(CResultsText::Format("%" PRIu64 " email(s) found", total));

    const std::uint64_t wanted = std::min(*context.Options().extractCount, total);

    std::uint64_t seen = 0;
    std::uint64_t taken = 0;
    if (!source.Open(list, blockSize))
        return;
    while (taken < wanted) {
        if (!list.NextBlock())
            break;
        if (!context.KeepRunning())
            return;
        const CLineArray& lines = list.Lines();
        const std::size_t n = lines.Count();
        if (n > total - seen)
            throw CEngineError("inconsistent input data :(", context.InputFile());
        context.Progress(size + list.BytesRead(), 2 * size);
        if (n > 0) {
            context.Info("Extracting emails...");
            for (std::size_t i = 0; i < n && taken < wanted; ++i) {
                if (context.Random().Below(total - seen) < wanted - taken) {
                    const LineEntry& e = lines[i];
                    output.Add(e.text, std::size_t(e.length) + 1);
                    ++taken;
                }
                ++seen;
            }
            output.Flush();
        }
        context.Info2(CResultsText::Format("%" PRIu64 " email(s) found, %" PRIu64 " email(s) extracted", total,
                                           taken));
        context.Info("Reading emails...");
    }
    list.Close();
    if (!context.KeepRunning())
        return;
    // Fewer entries than counted: the file shrank between the passes.
    if (taken < wanted)
        throw CEngineError("inconsistent input data :(", context.InputFile());
    output.Commit();
    result.processed = total;
    result.extracted = taken;
    result.requested = *context.Options().extractCount;
    result.completed = true;
}
