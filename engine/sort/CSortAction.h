#pragma once

#include "sort/CSortKey.h"
#include "list/LineEntry.h"

#include <cstdint>
#include <string>
#include <vector>

class CProcessingJob;

// Sorting by entire email, by domain then user name, and randomizing: one external sort. The
// list is read in blocks; each block is ordered in memory (or shuffled) and written to a run
// file; the runs are merged two at a time, the two oldest first, level by level, and the last
// one takes the place of the target. Memory is bounded by the block sizes, disk needs about
// twice the list.
class CSortAction {
public:
    // kind: 0 by entire email, 1 by domain, 2 randomize.
    CSortAction(CProcessingJob& job, int kind);
    void Run();

    // The three orders: negative when a goes first, positive when b does, 0 when equal. Bytes
    // compare as unsigned values; a text that is a proper prefix of the other goes first.
    // Domain: the key is the index of the first '@' (0 when none); the domain part runs from
    // there to the end and is compared first, then the user part in front of it.
    static int CompareByEmail(const LineEntry& a, const LineEntry& b);
    static int CompareByDomain(const LineEntry& a, const LineEntry& b);
    static int CompareRandom(const LineEntry& a, const LineEntry& b);

    using CompareFunction = int (*)(const LineEntry&, const LineEntry&);
    // The order in force; the in-memory sort and the merges use its fast form.
    CompareFunction activeCompare = nullptr;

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
    const char* Word(const char* sortWord, const char* randomizeWord) const
    {
        return m_kind == 2 ? randomizeWord : sortWord;
    }

    CProcessingJob& m_job;
    int m_kind;
    std::vector<RunFile> m_runs;
};
