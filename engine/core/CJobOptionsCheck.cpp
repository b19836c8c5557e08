#include "core/CJobOptionsCheck.h"

#include "core/COptionRules.h"

namespace {

using Problem = CJobOptionsCheck::Problem;

bool IsCount(std::uint64_t value)
{
    return value >= 1 && value <= COptionRules::kMaxCount;
}

Problem CheckMerge(const CJobOptions& o)
{
    if (CJobOptionsCheck::ChoosesListAction(o) || o.replaceInput)
        return Problem::MergeExcludesOthers;
    if (o.outputFile.empty() && !o.keepResultOpen)
        return Problem::MergeWithoutOutput;
    if (o.mergeFiles.size() < 2)
        return Problem::MergeTooFewLists;
    return Problem::None;
}

Problem CheckValues(const CJobOptions& o)
{
    if (o.include && !COptionRules::IsIncludeAddress(o.include->email))
        return Problem::IncludeAddress;
    if (o.include && !IsCount(o.include->period))
        return Problem::Period;
    if (o.extractCount && !IsCount(*o.extractCount))
        return Problem::ExtractCount;
    if (o.split && o.split->mode == SplitMode::ByEmails && !IsCount(o.split->size))
        return Problem::PartEmails;
    if (o.split && o.split->mode == SplitMode::BySize &&
        (o.split->size == 0 || o.split->size > COptionRules::kMaxPartKilobytes * 1024))
        return Problem::PartBytes;
    return Problem::None;
}

} // namespace

bool CJobOptionsCheck::ChoosesListAction(const CJobOptions& o)
{
    return o.filterFile || o.order != ListOrder::Unchanged || o.removeDuplicates || o.include || o.extractCount ||
           o.split;
}

CJobOptionsCheck::Problem CJobOptionsCheck::Check(const CJobOptions& o)
{
    if (o.merge)
        return CheckMerge(o);
    if (o.inputFile.empty())
        return Problem::NoInput;
    if (o.report && !ChoosesListAction(o))
        return o.replaceInput || !o.outputFile.empty() || o.keepResultOpen ? Problem::ReportAloneWithTarget
                                                                          : Problem::None;
    if (o.replaceInput && !o.outputFile.empty())
        return Problem::ReplaceWithOutput;
    if (!o.replaceInput && o.outputFile.empty() && !o.keepResultOpen)
        return Problem::NoTarget;
    if (o.split && o.keepResultOpen)
        return Problem::SplitOfKeptResult;
    return CheckValues(o);
}
