#pragma once

#include "core/CJobOptions.h"
#include "sort/CMergeInput.h"

#include <cstdint>
#include <string>
#include <vector>

// Where to cut a merge of sorted runs into two that can run side by side: a splitter line is
// drawn from samples of the runs (weighted by their sizes, so that the halves come out about
// even), and each run is cut before its first line that does not sort before the splitter.
// Every line of the first part then sorts before every line of the second, and the two merged
// parts one after the other give the bytes of the whole merge. Reads a few lines of each run.
class CMergeCut {
public:
    // False when the runs cannot be cut into two parts that both hold lines (all their lines
    // equal, or too few). `cuts[i]` is the byte offset in run i where the second part begins;
    // `before` receives the last line of the first part in merged order.
    static bool Find(const std::vector<CMergeInput>& inputs, ListOrder order, std::vector<std::uint64_t>& cuts,
                     std::string& before);
};
