#include "report/CCountAction.h"

#include "core/CActionResult.h"
#include "core/CRunContext.h"
#include "core/IListObserver.h"
#include "list/CListReader.h"

void CCountAction::Run(CActionResult& result)
{
    CRunContext& context = m_context;
    IListObserver* report = context.ResultObserver();
    CListReader list;
    list.Open(context.InputFile(), context.Tuning().listBlockSize);
    context.Info("Reading emails...");
    std::uint64_t emails = 0;
    while (list.NextBlock()) {
        if (!context.KeepRunning())
            return;
        context.Progress(list.BytesRead(), list.FileSize());
        const CLineArray& lines = list.Lines();
        const std::size_t n = lines.Count();
        if (n == 0)
            continue;
        emails += n;
        // The block's lines lie in one stretch, the last one's LF (or the end mark) behind it.
        const char* begin = lines[0].text;
        const char* end = lines[n - 1].text + lines[n - 1].length + 1;
        if (report)
            report->Bytes(begin, std::size_t(end - begin));
    }
    result.processed = emails;
    result.completed = true;
}
