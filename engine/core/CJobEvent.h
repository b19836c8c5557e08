#pragma once

#include "core/CJobError.h"

#include <cstdint>
#include <string>

// What the worker tells a front end, in posting order:
//   ActionStarted / ActionEnded   step: index into the run's plan (CJobPlan::Steps)
//   Info / Info2                  text: the two status lines (what is being done, how far)
//   Progress                      done of total bytes of the running step's work
//   Done                          the run is over (finished or cancelled); the report is final
//   Error                         the run stopped at `error`; the report is final
enum class JobEventKind { ActionStarted, ActionEnded, Info, Info2, Progress, Done, Error };

struct CJobEvent {
    explicit CJobEvent(JobEventKind eventKind) : kind(eventKind) {}

    JobEventKind kind;
    int step = -1;
    std::string text;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    CJobError error;
};
