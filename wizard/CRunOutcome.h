#pragma once

#include <cstdint>
#include <string>

// How a run ended, as the processing page hands it to the completion page: one value, made
// once the worker has returned.
struct CRunOutcome {
    enum class End { Done, Failed };

    End end = End::Done;
    // Each step's results paragraph and, for a failed run, the error paragraph (LF line ends).
    std::string results;
    // The run's own time, known when it ended without an error.
    std::uint32_t elapsedMs = 0;
};
