#pragma once

#include "core/CJobOptions.h"
#include "sort/CMergeInput.h"
#include "sort/CMergePlan.h"
#include "sort/CRunBuilder.h"
#include "sort/CRunMerger.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CActionResult;
class CRunContext;
class CTempFile;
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
    // A run, or the output of a merge: a byte range of a temporary file. Several runs may share
    // a file when open files are scarce; the file goes when the last of them is merged.
    struct Node {
        std::shared_ptr<CTempFile> file;
        std::string name; // the directory it lives in, for errors
        std::uint64_t begin = 0;
        std::uint64_t bytes = 0;
        std::uint64_t lines = 0;
        bool caseNeighbours = false; // sorted neighbours that differ in letter case only
    };

    // Reads the input into runs; false after a cancel.
    bool MakeRuns();
    // Merges `inputs` into a new node in `directory`; false after a cancel.
    bool MergeStep(const std::vector<std::size_t>& inputs, bool isFinal, const std::string& directory, Node& out);
    // What a merge does with duplicates.
    DuplicateRule RuleFor(bool isFinal) const;
    // Takes what the run's writing counted.
    void Record(Node& run, const CRunBuilder::Written& written);
    CMergeInput Input(const Node& node) const;
    void AddProgress(std::uint64_t bytes);
    const char* Word(const char* sortWord, const char* randomizeWord) const
    {
        return m_order == ListOrder::Random ? randomizeWord : sortWord;
    }

    CRunContext& m_context;
    ListOrder m_order;
    bool m_dedupe;
    // With duplicate removal and a record of removed emails: every duplicate is left to the
    // final merge, on one core, which records each in the order it is dropped.
    IRemovedLines* m_removed;
    std::vector<Node> m_nodes; // runs first, then merge outputs
    std::uint64_t m_lines = 0;
    std::uint64_t m_duplicates = 0;
    // Progress: bytes read while making runs and written by merges, of the whole plan's bytes.
    // Merges on the second core add to it too.
    std::atomic<std::uint64_t> m_done{0};
    std::uint64_t m_total = 0;
};
