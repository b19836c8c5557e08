#pragma once

#include "core/CJobOptions.h"
#include "list/LineEntry.h"
#include "sort/CSortKey.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CFile;

// Turns one block of lines into a run: sorts the block's entries by cached keys and writes them
// with their line ends to a run file, or shuffles a range of entries and writes that. Blocks of
// more than a few thousand lines are sorted on both cores: each sorts half, and the run is
// written in two parts at once. A numbered run (the duplicate search's) holds records instead:
// each email with an LF and its number in the list (CMergeOutput::AddNumbered), equal emails in
// the order of their numbers and only the first of them written. Keeps its key and spill buffers from
// block to block; belongs to the worker thread.
class CRunBuilder {
public:
    struct Written {
        std::uint64_t bytes = 0;
        std::uint64_t lines = 0;
        std::uint64_t dropped = 0; // duplicates dropped (duplicate removal)
    };

    // order ByEmail or ByDomain; `dropDuplicates` keeps only the first line, in sorted order, of
    // each group of emails equal once folded (sortkey::SameEmail).
    CRunBuilder(ListOrder order, bool dropDuplicates);
    // Numbered runs, in the order of entire emails: of equal emails all but the first are
    // dropped, and `droppedLine` is told the number of each line dropped (on this thread); with
    // `dropDuplicates` false every line is kept for the merges to decide.
    explicit CRunBuilder(std::function<void(std::uint64_t)> droppedLine, bool dropDuplicates = true);

    // Shuffles entries [0, n) uniformly (from a generator seeded with `seed`) and writes them to
    // `file` (`name` for errors). A large block is shuffled on both cores.
    Written Shuffle(LineEntry* entries, std::size_t n, std::uint64_t seed, CFile& file, const std::string& name);

    // Sorts the keys of entries [0, n), the first of them line `firstLine` of the list (the
    // numbers of a numbered run); `limit`: the end of the readable memory behind their texts
    // (the block's end).
    void Order(LineEntry* entries, std::size_t n, const char* limit, std::uint64_t firstLine);
    // Writes the n lines sorted by Order to `file` (`name` for errors); raises "failed to
    // write data".
    Written Write(std::size_t n, CFile& file, const std::string& name);
    // Gives the buffers back (they are as large as a block's keys).
    void Release();

private:
    Written WriteNumbered(std::size_t n, CFile& file, const std::string& name);

    ListOrder m_order;
    bool m_dropDuplicates;
    std::function<void(std::uint64_t)> m_droppedLine; // set for numbered runs only
    std::vector<SortKey> m_keys;
    std::vector<NumberedKey> m_numbered;
    std::vector<char> m_spill;
};
