#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CActionResult;
class CLineOffsets;
class CLineArray;
class COrdinalSet;
class CRunContext;
class CFile;
class CTempFile;
class IRemovedLines;

// Removes duplicates and keeps the list's order: a line is dropped when an earlier line equals
// it once ASCII letters are folded; the first occurrence stays, with its own bytes, in its
// place. Three passes, memory bounded as for the sort:
//   1. each block's lines, folded, are sorted by (text, line number) and written as a run of
//      records (text, LF, 8-byte line number), the block's own repeats left out;
//   2. the runs are merged (in a cascade past the fan-in) in that order: in each group of equal
//      texts the first holds the smallest number and stays, the numbers of the others go to a
//      COrdinalSet;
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
    struct RunFile {
        std::shared_ptr<CTempFile> file;
        std::uint64_t bytes = 0;
    };

    // Pass 1; false after a cancel.
    bool MakeRuns(COrdinalSet& dropped);
    // Pass 2; false after a cancel.
    bool FindRepeats(COrdinalSet& dropped);
    // Merges runs `inputs`; writes the first of each group to `out` when given.
    bool Merge(const std::vector<std::size_t>& inputs, COrdinalSet& dropped, RunFile* out);
    void Progress(std::uint64_t bytes);
    // Pass 3's record of a dropped line, `kept` the number of the line it repeats; `first` is
    // the number of the block's first line.
    void RecordRepeat(const CLineArray& lines, std::size_t i, std::uint64_t first, std::uint64_t kept);

    CRunContext& m_context;
    IRemovedLines* m_removed;
    std::unique_ptr<CLineOffsets> m_offsets; // with m_removed
    std::unique_ptr<CFile> m_list;           // the list, to read kept lines again
    std::vector<RunFile> m_runs; // runs first, then the cascade's outputs
    std::uint64_t m_lines = 0;
    std::uint64_t m_done = 0;
    std::uint64_t m_total = 0;
};
