#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Which runs a sort merges, and in what order, so that every byte is rewritten as few times as
// possible: at most `fanIn` files are merged at once; with more runs than that, the smallest are
// merged first (a k-ary Huffman merge), so the largest runs go through one merge only.
// Plain functions over sizes: nothing here reads or writes a file.
class CMergePlan {
public:
    // One merge: its inputs are node numbers, runs 0..n-1 first, then the output of step j is
    // node n + j. The last step's output is the sorted list.
    struct Step {
        std::vector<std::size_t> inputs;
        std::uint64_t bytes = 0; // what the step writes (the sum of its inputs)
    };

    // No step for 0 or 1 run (nothing to merge); fanIn is at least 2.
    static std::vector<Step> Plan(const std::vector<std::uint64_t>& runBytes, std::size_t fanIn);
    // Bytes all steps write together.
    static std::uint64_t BytesWritten(const std::vector<Step>& steps);
};
