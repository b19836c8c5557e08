#pragma once

#include "sort/CRunSet.h"

#include <cstdint>
#include <vector>

struct CActionResult;
class CListSource;
class COrdinalSet;
class CRunContext;

// Removes duplicates and keeps the list's order: a line is dropped when an earlier line equals
// it once ASCII letters are folded; the first occurrence stays, with its own bytes, in its
// place. Three passes on the sort's parts, memory bounded as for the sort:
//   1. each block's lines, folded, become a numbered run (CRunBuilder): records of the text and
//      the line's number, sorted by both, the block's own repeats left out;
//   2. the runs are merged (in the sort's cascade past the fan-in) in that order: in each group
//      of equal texts the first holds the smallest number and stays, the numbers of the others
//      go to a COrdinalSet;
//   3. the list is read again and written without the lines whose numbers the set holds.
// The list must be a file that can be read twice (tavro-cli spools standard input first).
class CDedupeAction {
public:
    explicit CDedupeAction(CRunContext& context);
    ~CDedupeAction();
    void Run(CActionResult& result);

private:
    // Pass 2, one merge: the first of each group of equal texts goes on to `out` (none for the
    // last merge), the numbers of the others to `dropped`. False after a cancel.
    bool MergeStep(const std::vector<std::size_t>& inputs, bool isFinal, COrdinalSet& dropped, CRunSet::Node& out);
    // Pass 3: the list without the lines `dropped` holds (nothing after a cancel).
    void WriteKept(CListSource& source, COrdinalSet& dropped, CActionResult& result);

    CRunContext& m_context;
    CRunSet m_runs;
};
