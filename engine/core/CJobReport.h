#pragma once

#include "core/CActionResult.h"
#include "core/CJobError.h"
#include "core/CListReport.h"

#include "platform/CFile.h"

#include <cstdint>
#include <optional>
#include <vector>

// The outcome of a run. Written by the worker alone; a front end reads it once the worker has
// posted Done or Error and JoinWorker has returned.
struct CJobReport {
    std::vector<CActionResult> actions; // one per step started, in order
    bool cancelled = false;
    std::uint32_t elapsedMs = 0;        // set when the run ends without an error
    std::optional<CJobError> error;
    // With CJobOptions::report, after a run that completed: what the list it produced holds.
    std::optional<CListReport> list;
    // The file the run's result was placed in; empty when the run changed none (an error, a
    // cancel, a split alone, a list kept open).
    std::string target;
    // With CJobOptions::keepResultOpen: the final list, open (read it from its start). The
    // front end owns it; it vanishes when closed.
    CFile result;
};
