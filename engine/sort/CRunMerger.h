#pragma once

#include "core/CJobOptions.h"
#include "sort/CMergeInput.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMergeOutput;
class IRemovedLines;
class CMergeRandom;

// What a merge does with a line equal to the last one it wrote: keep it, drop it when it is the
// same bytes (earlier stages), or drop it when it is equal once ASCII letters are folded (the
// final stage of a sort with duplicate removal).
enum class DuplicateRule { Keep, Identical, Folded };

// Merges any number of runs in one pass. Sorted runs go through a tournament (loser) tree over
// their current lines' cached keys; shuffled runs are interleaved at random, the next line taken
// from run i with probability remaining_i / remaining. Each input gets a read buffer of its own.
// A merger and its output belong to one thread; two mergers may read the same files at once.
class CRunMerger {
public:
    struct Result {
        std::uint64_t lines = 0;   // lines written
        std::uint64_t dropped = 0; // lines dropped as duplicates
        bool cancelled = false;
    };

    // `keepRunning` is polled whenever an input's buffer is used up; `progress`, when given, is
    // told the bytes written since its last call, at the same moments (on this merger's thread).
    CRunMerger(ListOrder order, std::size_t bufferSize, std::function<bool()> keepRunning,
               std::function<void(std::uint64_t)> progress = {});

    // Merges sorted inputs in the order (equal lines: the earlier input's first) into `out`.
    // `before`, when given, is the line written just before (for the duplicate rule); each
    // line dropped as a duplicate goes to `removed`, when given, with the line kept before it.
    Result Merge(const std::vector<CMergeInput>& inputs, CMergeOutput& out, DuplicateRule rule,
                 const std::string* before = nullptr, IRemovedLines* removed = nullptr);
    // Interleaves shuffled inputs at random into `out`. Raises "failed to read file" when an
    // input holds fewer lines than it claims.
    Result Shuffle(const std::vector<CMergeInput>& inputs, CMergeOutput& out, CMergeRandom& random);

private:
    template <ListOrder Order>
    Result MergeIn(const std::vector<CMergeInput>& inputs, CMergeOutput& out, DuplicateRule rule,
                   const std::string* before, IRemovedLines* removed);

    ListOrder m_order;
    std::size_t m_bufferSize;
    std::function<bool()> m_keepRunning;
    std::function<void(std::uint64_t)> m_progress;
};
