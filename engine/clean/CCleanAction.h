#pragma once

#include "clean/CAddressRule.h"

#include <array>
#include <cstdint>

struct CActionResult;
class CListReader;
class CListWriter;
class CRunContext;
class IRemovedLines;

// Cleans up every email of the list and drops what is no address (CAddressRule): a kept email
// is written trimmed and unwrapped, its domain's ASCII letters lower-cased (its user name's too
// with lowerCaseUsers), followed by the list's line end. An email that needs no change is
// queued straight from the reader's block, so a list that needs none comes out as it was; a
// changed one is staged in the writer. Empty lines are skipped, as everywhere.
class CCleanAction {
public:
    explicit CCleanAction(CRunContext& context);
    void Run(CActionResult& result);

private:
    // Checks the entries of the reader's current block and queues what they keep.
    void CleanBlock(const CListReader& list, CListWriter& output);

    CRunContext& m_context;
    IRemovedLines* m_removed; // the record of removed emails, when asked for
    std::uint64_t m_checked = 0;
    std::uint64_t m_invalid = 0;
    std::uint64_t m_repaired = 0;
    std::array<std::uint64_t, CAddressRule::kFaults + 1> m_faults{}; // by Fault
};
