#pragma once

#include "core/CJobOptions.h"
#include "sort/CLoserTree.h"
#include "sort/CMergeInput.h"
#include "sort/CRunCursor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class CMergeOutput;
class IRemovedLines;
class CMergeRandom;

// What a merge does with a line whose email equals, once ASCII letters are folded, the last one
// it wrote (sortkey::SameEmail): keep it, or drop it (a sort with duplicate removal, at every
// stage: equal emails are neighbours in the sorted order, the first of them is kept).
enum class DuplicateRule { Keep, Folded };

// Merges any number of runs in one pass. Sorted runs go through one k-way merge
// (ForEachInOrder): a tournament (loser) tree over their current lines' keys in the order
// sortkey::CompareIn gives; shuffled runs are interleaved at random, the next line taken from
// run i with probability remaining_i / remaining. Each input gets a read buffer of its own. A
// merger and its output belong to one thread; two mergers may read the same files at once.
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

    // The k-way merge under every sorted merge: hands take(key) each line of the sorted inputs in
    // the order sortkey::CompareIn<Order> gives over Key (NumberedKey: numbered runs; equal keys,
    // the earlier input's first). Before a cursor's buffer is refilled, keepRunning is asked and
    // refilling() told. False after a cancel.
    template <ListOrder Order, class Key, class Take, class Refilling>
    bool ForEachInOrder(const std::vector<CMergeInput>& inputs, Take&& take, Refilling&& refilling);

private:
    template <ListOrder Order>
    Result MergeIn(const std::vector<CMergeInput>& inputs, CMergeOutput& out, DuplicateRule rule,
                   const std::string* before, IRemovedLines* removed);
    // The inputs' cursors, opened on their ranges.
    std::vector<std::unique_ptr<CRunCursor>> OpenCursors(const std::vector<CMergeInput>& inputs, ListOrder order,
                                                         bool numbered) const;

    ListOrder m_order;
    std::size_t m_bufferSize;
    std::function<bool()> m_keepRunning;
    std::function<void(std::uint64_t)> m_progress;
};

// Inlined into each merge, so that what `take` keeps (the last line, the counts) stays in
// registers over the whole loop.
template <ListOrder Order, class Key, class Take, class Refilling>
inline __attribute__((always_inline)) bool CRunMerger::ForEachInOrder(const std::vector<CMergeInput>& inputs,
                                                                      Take&& take, Refilling&& refilling)
{
    auto cursors = OpenCursors(inputs, Order, std::is_same_v<Key, NumberedKey>);
    const std::size_t k = cursors.size();
    // Makes sure a cursor holds a line: false at the end of its range or after a cancel.
    bool cancelled = false;
    auto fetch = [&](CRunCursor& c) {
        while (c.NeedsRefill()) {
            if (!m_keepRunning()) {
                cancelled = true;
                return false;
            }
            refilling();
            c.Refill();
        }
        return c.HasLine();
    };
    // Ended inputs, and leaves past the inputs, have no key: they count as after every line.
    std::vector<const Key*> key(LoserTreeLeaves(k), nullptr);
    for (std::size_t i = 0; i < k; ++i) {
        if (fetch(*cursors[i]))
            key[i] = &cursors[i]->template Current<Key>();
        if (cancelled)
            return false;
    }
    auto less = [&key](std::size_t a, std::size_t b) {
        if (!key[a])
            return false;
        if (!key[b])
            return true;
        int c = sortkey::CompareIn<Order>(*key[a], *key[b]);
        return c < 0 || (c == 0 && a < b);
    };
    CLoserTree<decltype(less)> tree(k, less);
    for (std::size_t winner = tree.Winner(); key[winner]; winner = tree.Winner()) {
        take(*key[winner]);
        CRunCursor& c = *cursors[winner];
        c.Advance();
        if (!c.HasLine() && !fetch(c)) {
            if (cancelled)
                return false;
            key[winner] = nullptr;
        }
        tree.Replay();
    }
    return true;
}
