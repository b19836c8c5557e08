#pragma once

#include "core/ActionKind.h"
#include "core/CJobOptions.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What one step of a run did, as the results text and tavro-cli --json report it. Each action
// fills the fields that concern it (the action table says which it reports). A step that was
// started but not completed (an error, a cancel) keeps `completed` false and reports nothing.
struct CActionResult {
    explicit CActionResult(ActionKind kind) : action(kind) {}

    ActionKind action;
    bool completed = false;
    // The emails the step read: filtered, sorted, randomized, checked for duplicates, in the
    // list an email was included into, in the list a sublist was drawn from.
    std::uint64_t processed = 0;
    std::uint64_t denied = 0;     // filter: emails dropped
    std::uint64_t kept = 0;       // filter: emails kept
    // filter: what it was asked to do (known when it starts, reported whether it completes)
    FilterMatch filterMatch = FilterMatch::Substring;
    bool keepMatching = false;
    std::uint64_t invalid = 0;    // clean: emails dropped as no address
    std::uint64_t repaired = 0;   // clean: emails kept with bytes changed
    // clean: the reason codes that dropped emails, in the rule's order, with how many each.
    std::vector<std::pair<std::string, std::uint64_t>> reasons;
    std::uint64_t duplicates = 0; // sort with duplicate removal, order-keeping removal: lines dropped
    bool duplicatesCounted = false; // a sort that removed duplicates
    std::uint64_t included = 0;   // include: insertions made
    std::string email;            // include: the email inserted
    std::uint64_t extracted = 0;  // extract: emails written
    std::uint64_t requested = 0;  // extract: emails asked for (more than the list may hold)
    std::uint64_t parts = 0;      // split: part files written (also when it did not complete)
    std::string firstPart;        // split: the first and the last of them
    std::string lastPart;
    std::uint64_t merged = 0;     // merge: files merged
    // The file the step wrote in place of its target; empty when it replaced nothing.
    std::string target;
};
