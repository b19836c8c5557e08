#include "core/CJobOptionsCheck.h"

#include "core/COptionRules.h"
#include "core/CPartNamePattern.h"

#include "platform/CFileSystem.h"

namespace {

using Problem = CJobOptionsCheck::Problem;

bool IsCount(std::uint64_t value)
{
    return value >= 1 && value <= COptionRules::kMaxCount;
}

Problem CheckMerge(const CJobOptions& o)
{
    if (CJobOptionsCheck::ChoosesListAction(o) || o.lowerCaseUsers || o.replaceInput || o.removedFile)
        return Problem::MergeExcludesOthers;
    if (o.outputFile.empty() && !o.keepResultOpen)
        return Problem::MergeWithoutOutput;
    if (o.mergeFiles.size() < 2)
        return Problem::MergeTooFewLists;
    return Problem::None;
}

bool SameName(const std::string& a, const std::string& b)
{
    return !b.empty() && (a == b || CFileSystem::SameFile(a, b));
}

Problem CheckFilterAndRecord(const CJobOptions& o)
{
    if (!o.filterFile && (o.filterMatch != FilterMatch::Substring || o.keepMatching))
        return Problem::MatchWithoutFilter;
    if (!o.removedFile)
        return Problem::None;
    if (!o.clean && !o.filterFile && !o.removeDuplicates)
        return Problem::RemovedWithoutRemoval;
    const std::string& removed = *o.removedFile;
    const std::string& target = o.replaceInput ? o.inputFile : o.outputFile;
    if (removed.empty() || removed == "-" || SameName(removed, o.inputFile) || SameName(removed, o.outputFile) ||
        (o.filterFile && SameName(removed, *o.filterFile)) || (o.split && CPartNamePattern(target).IsPartName(removed)))
        return Problem::RemovedName;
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
    return o.clean || o.filterFile || o.order != ListOrder::Unchanged || o.removeDuplicates || o.include ||
           o.extractCount || o.split;
}

CJobOptionsCheck::Problem CJobOptionsCheck::Check(const CJobOptions& o)
{
    if (o.merge)
        return CheckMerge(o);
    if (o.inputFile.empty())
        return Problem::NoInput;
    const bool reportAlone = o.report && !ChoosesListAction(o);
    const bool target = o.replaceInput || !o.outputFile.empty() || o.keepResultOpen;
    if (reportAlone && target)
        return Problem::ReportAloneWithTarget;
    if (o.replaceInput && !o.outputFile.empty())
        return Problem::ReplaceWithOutput;
    if (!reportAlone && !target)
        return Problem::NoTarget;
    if (o.split && o.keepResultOpen)
        return Problem::SplitOfKeptResult;
    if (o.lowerCaseUsers && !o.clean)
        return Problem::LowerCaseWithoutClean;
    if (const Problem p = CheckFilterAndRecord(o); p != Problem::None)
        return p;
    return CheckValues(o);
}
