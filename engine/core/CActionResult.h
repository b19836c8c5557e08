#pragma once

#include "core/ActionKind.h"

#include <cstdint>
#include <string>

// What one step of a run did, as the results text and tavro-cli --json report it. A step that
// was started but not completed (an error, a cancel) keeps `completed` false: its heading stands
// alone in the results text.
struct CActionResult {
    explicit CActionResult(ActionKind kind) : action(kind) {}

    ActionKind action;
    bool completed = false;
    // The emails the step read: filtered, sorted, randomized, checked for duplicates, in the
    // list an email was included into, in the list a sublist was drawn from.
    std::uint64_t emails = 0;
    // Emails denied, duplicates dropped, insertions made, emails extracted, parts written,
    // files merged.
    std::uint64_t count = 0;
    // A sort run with duplicate removal: its result names the duplicates found.
    bool duplicatesCounted = false;
    std::string email; // the email included
    // The file the step wrote in place of its target; empty when it replaced nothing.
    std::string target;
};
