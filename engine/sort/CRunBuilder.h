#pragma once

#include "core/CJobOptions.h"
#include "list/LineEntry.h"
#include "sort/CSortKey.h"

#include <cstdint>
#include <string>
#include <vector>

class CFile;
class CRandomGenerator;

// Turns one block of lines into a run: orders the block's entries (sorts them by cached keys,
// or shuffles them) and writes them with their LFs to a run file. Blocks of more than a few
// thousand lines use both cores: each sorts half, and the run is written in two parts at once.
// Keeps its key and spill buffers from block to block; belongs to the worker thread.
class CRunBuilder {
public:
    struct Written {
        std::uint64_t bytes = 0;
        std::uint64_t lines = 0;
        std::uint64_t dropped = 0;   // identical neighbours dropped (duplicate removal)
        bool caseNeighbours = false; // neighbours left that differ in letter case only
    };

    // order Random shuffles from `random`; `dropIdentical` removes byte-identical neighbours.
    CRunBuilder(ListOrder order, bool dropIdentical, CRandomGenerator& random);

    // `limit`: the end of the readable memory behind the entries' texts (the block's end).
    void Order(LineEntry* entries, std::size_t n, const char* limit);
    // Writes the ordered block to `file` (`name` for errors); raises "failed to write data".
    Written Write(const LineEntry* entries, std::size_t n, CFile& file, const std::string& name);
    // Gives the buffers back (they are as large as a block's keys).
    void Release();

private:
    ListOrder m_order;
    bool m_dropIdentical;
    CRandomGenerator& m_random;
    std::vector<SortKey> m_keys;
    std::vector<char> m_spill;
};
