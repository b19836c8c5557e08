#pragma once

#include <cstdint>
#include <string>

class CFile;

// One input of a merge: a byte range of a run file that holds whole lines, each with its LF.
// The file and its name belong to the sort, which keeps them while the merge reads.
struct CMergeInput {
    CFile* file = nullptr;
    const std::string* name = nullptr;
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t lines = 0; // lines in the range (the randomized merge draws by them)
};
