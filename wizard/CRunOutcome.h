#pragma once

#include "engine/core/CListReport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a run ended, as the processing page hands it to the completion page: one value, made
// once the worker has returned.
struct CRunOutcome {
    enum class End { Done, Failed, Cancelled };

    End end = End::Done;
    // Each step's results paragraph and, for a failed run, the error paragraph (LF line ends).
    std::string results;
    // The run's own time, known when it ended without an error.
    std::uint32_t elapsedMs = 0;
    // A cancelled split's parts, complete and named before it stopped; nothing else was written.
    std::vector<std::string> partsWritten;
    // Where the run put what it wrote (a completed run, a split's parts); empty otherwise.
    std::string folder;
    // What the list the run produced holds (emails, domains, the largest), for the chart.
    std::optional<CListReport> list;
};
