#pragma once

#include "platform/CFile.h"

#include "sort/CRunSet.h"

#include <cstdint>
#include <vector>

struct CActionResult;
class CListSource;
class CLineArray;
class CLineOffsets;
class CListReader;
class COrdinalSet;
class IRemovedLines;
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
// With a record of removed emails, every repeat is left to the last merge, which alone knows the
// first line of each group; the set keeps that line's number with each dropped one, and the
// last pass records the dropped lines in the list's order beside the text of the first, read
// again where pass 1 saw it begin (CLineOffsets).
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

    // Pass 1's view of a block: each line's place noted (for the record), its text folded.
    void FoldBlock(CLineArray& lines, const CListReader& reader);
    // Pass 3's record of a dropped line, `kept` the number of the line it repeats; `first` is
    // the number of the block's first line.
    void RecordRepeat(const CLineArray& lines, std::size_t i, std::uint64_t first, std::uint64_t kept);

    CRunContext& m_context;
    IRemovedLines* m_removed;                // the record of removed emails, when asked for
    std::unique_ptr<CLineOffsets> m_offsets; // with m_removed: where each line begins
    CFile m_list;                            // with m_removed: the list, to read kept lines again
    CRunSet m_runs;
};
