#pragma once

#include "core/CJobOptions.h"

// The rules a whole set of options keeps before a run may start, whichever front end filled it:
// what a merge excludes, where the result goes, and the values the fields may hold (the rules
// of COptionRules). Stated once here; each front end words the problems for its own user.
// Names are compared as written, and as the files they lead to where those exist.
// Whether any action is chosen at all is the plan's answer: a run without one has an empty
// CJobPlan::Steps (a report alone is a plan of the report's own step).
class CJobOptionsCheck {
public:
    enum class Problem {
        None,
        MergeExcludesOthers, // a merge with a single-list action or with replaceInput
        MergeWithoutOutput,
        MergeTooFewLists,    // fewer than two lists to merge
        NoInput,             // a single-list run without an input name
        ReportAloneWithTarget, // a report without an action, which writes nothing, given a target
        ReplaceWithOutput,   // replaceInput and an output name both given
        NoTarget,            // neither an output, nor replaceInput, nor the result kept open
        SplitOfKeptResult,   // a split names its part files after the target: not with keepResultOpen
        MatchWithoutFilter,  // a match mode other than substring, or keepMatching, without a filter
        RemovedWithoutRemoval, // a record of removed emails for a run that removes nothing (no clean, filter or dedupe)
        RemovedName,         // the record named '-', empty, or as the input, the output, the filter or a split part
        LowerCaseWithoutClean, // lowerCaseUsers is a choice of the clean action
        IncludeAddress,      // the email to include fails COptionRules::IsIncludeAddress
        Period,              // the include period out of 1..COptionRules::kMaxCount
        ExtractCount,
        PartEmails,          // split by count out of 1..kMaxCount
        PartBytes,           // split by size out of 1 byte..kMaxPartKilobytes KiB
    };

    // The first problem, in the order of this list; None when the options may run.
    static Problem Check(const CJobOptions& options);
    // One of the single-list actions is chosen (clean-up, filter, sort, duplicate removal,
    // randomize, include, extract, split): a report is then on their result, else on the input
    // alone.
    static bool ChoosesListAction(const CJobOptions& options);
};
