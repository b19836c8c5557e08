#pragma once

#include "core/CJobOptions.h"
#include "sort/CSortKey.h"
#include "list/LineEntry.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct CActionResult;
class CFile;
class CRunContext;

// Sorting by entire email, by domain then user name, and randomizing: one external sort. The
// list is read in blocks; each block is ordered in memory (or shuffled) and written to a run
// file; the runs are merged two at a time, the two oldest first, level by level, and the last
// one takes the place of the target. Memory is bounded by the block sizes, disk needs about
// twice the list.
class CSortAction {
public:
    // order: by email, by domain, or Random to shuffle.
    CSortAction(CRunContext& context, ListOrder order);
    void Run(CActionResult& result);

    // Reads the input into run files and merges them into the target. Returns the lines read
    // (duplicates included), 0 after a cancel.
    std::uint64_t SortOrRandomizeList();
    // Merges the runs into one and moves it over the target.
    void MergeRuns();

private:
    struct RunFile {
        std::string name;
        std::uint64_t lines;
        // Neighbours that differ in letter case only (kept until the final stage).
        bool caseNeighbours;
    };

    // Puts a block's entries in order: shuffled, or sorted into `keys`.
    void OrderBlock(LineEntry* entries, std::size_t n, const char* limit, std::vector<SortKey>& keys);
    // Writes the ordered block as a new run file (duplicate removal: identical lines only).
    RunFile WriteRun(const LineEntry* entries, const SortKey* keys, std::size_t n, std::vector<char>& spill);
    void RemoveRunFiles();
    // A new run file in the run directory; raises "failed to get temp file name".
    void MakeRunFile(std::string& name, CFile& file);
    const char* Word(const char* sortWord, const char* randomizeWord) const
    {
        return m_kind == 2 ? randomizeWord : sortWord;
    }

    CRunContext& m_context;
    ListOrder m_order;
    int m_kind; // 0 email, 1 domain, 2 random: the form the key code takes
    std::vector<RunFile> m_runs;
    // Every run and merge file not yet removed or moved into place.
    std::deque<std::string> m_runFiles;
    std::uint64_t m_duplicates = 0;
    std::string m_replaced; // the target, once replaced
};
