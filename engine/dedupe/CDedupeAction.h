#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CActionResult;
class CListSource;
class COrdinalSet;
class CRunContext;
class CTempFile;

// Removes duplicates and keeps the list's order: a line is dropped when an earlier line equals
// it once ASCII letters are folded; the first occurrence stays, with its own bytes, in its
// place. Three passes, memory bounded as for the sort:
//   1. each block's lines, folded, are sorted by (text, line number) and written as a run of
//      records (text, LF, 8-byte line number), the block's own repeats left out;
//   2. the runs are merged (in a cascade past the fan-in) in that order: in each group of equal
//      texts the first holds the smallest number and stays, the numbers of the others go to a
//      COrdinalSet;
//   3. the list is read again and written without the lines whose numbers the set holds.
// The list is read twice: one that can be read once only is kept in a file first (CListSource).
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
    bool MakeRuns(CListSource& source, COrdinalSet& dropped);
    // Pass 2; false after a cancel.
    bool FindRepeats(COrdinalSet& dropped);
    // Merges runs `inputs`; writes the first of each group to `out` when given.
    bool Merge(const std::vector<std::size_t>& inputs, COrdinalSet& dropped, RunFile* out);
    void Progress(std::uint64_t bytes);

    CRunContext& m_context;
    std::vector<RunFile> m_runs; // runs first, then the cascade's outputs
    std::uint64_t m_lines = 0;
    std::uint64_t m_done = 0;
    std::uint64_t m_total = 0;
};
