#pragma once

#include "core/CJobOptions.h"
#include "sort/CMergeInput.h"
#include "sort/CRunMerger.h"
#include "sort/CRunSet.h"

#include <cstdint>
#include <string>
#include <vector>

struct CActionResult;
class CRunContext;
class IListObserver;
class IRemovedLines;

// Sorting by entire email, by domain then user name, and randomizing: one external sort. The
// list is read in blocks; each block is ordered in memory (or shuffled) and written as a run;
// the runs are merged in one pass when they are at most the fan-in (128 by default, a list of
// 2.5 GB), else in a cascade that merges the smallest first (CMergePlan), and the last merge's
// output takes the target's place. Memory: one block and its keys while runs are made, the
// merge's read buffers (128 MiB) while they are merged. Disk: about twice the list.
class CSortAction {
public:
    // order ByEmail or ByDomain sorts (with the options' duplicate removal); Random shuffles.
    CSortAction(CRunContext& context, ListOrder order);
    ~CSortAction();
    void Run(CActionResult& result);

private:
    using Node = CRunSet::Node;

    // Merges the runs into the node that takes the target's place; false after a cancel.
    bool MergeAll(Node& final);
    // Merges `inputs` into a new node in `directory`; false after a cancel.
    bool MergeStep(const std::vector<std::size_t>& inputs, bool isFinal, const std::string& directory, Node& out);
    // The merge in two parts, one a core, cut before `cuts` (CMergeCut, `before` the line in
    // front of them). `report`, when given, sees what both write (the final merge's list).
    CRunMerger::Result MergeInTwoParts(const std::vector<CMergeInput>& in, const std::vector<std::uint64_t>& cuts,
                                       const std::string& before, DuplicateRule rule, Node& out,
                                       IListObserver* report);
    // The merge on this core (a shuffle for Random). `removed`, when given, records the
    // duplicates the merge drops; `report` sees what it writes.
    CRunMerger::Result MergeOnOneCore(const std::vector<CMergeInput>& in, DuplicateRule rule, Node& out,
                                      IRemovedLines* removed, IListObserver* report);
    // What a merge does with duplicates: each drops folded equals, but with a record of removed
    // emails only the final one, where every duplicate meets the line it repeats.
    DuplicateRule RuleFor(bool isFinal) const;
    const char* Word(const char* sortWord, const char* randomizeWord) const
    {
        return m_order == ListOrder::Random ? randomizeWord : sortWord;
    }

    CRunContext& m_context;
    ListOrder m_order;
    bool m_dedupe;
    IRemovedLines* m_removed; // the record of removed emails, when asked for and deduplicating
    CRunSet m_runs;
    // The report, when it counts the final merge's list (duplicates dropped there); without
    // duplicate removal it reads the runs instead.
    IListObserver* m_reportInMerge = nullptr;
    std::uint64_t m_mergeDropped = 0;
};
