#pragma once

#include "core/ActionKind.h"
#include "core/CActionResult.h"
#include "core/CJobOptions.h"

#include <string>
#include <vector>

class CRunContext;
class IResultFields;

// Everything the job, the plan, the results text and the front ends know of one action. The
// table holds one row per ActionKind, in the order a run takes them; a new action is a new row
// (and its class), not a new case in each of them.
struct CActionDescriptor {
    ActionKind kind;
    // The step's row on the processing page and tavro-cli's progress line.
    const char* label;
    // Heading of the step's paragraph in the results text, with its LF; empty for none (a step
    // without a heading and without result lines has no paragraph).
    const char* heading;
    // The step's "action" in tavro-cli --json; null for a step that is no action of its own
    // and is not listed (the report alone).
    const char* jsonName;
    // Whether the options choose this action.
    bool (*chosen)(const CJobOptions& options);
    // Carries the action out on the run's current list and fills `result`.
    void (*run)(CRunContext& context, CActionResult& result);
    // The result lines of a completed step, each with its LF.
    std::string (*describe)(const CActionResult& result);
    // Values reported whether or not the step completed: what it was asked to do, and what a
    // step that did not complete still changed (may be null).
    void (*always)(const CActionResult& result, IResultFields& out);
    // The named values of a completed step.
    void (*fields)(const CActionResult& result, IResultFields& out);
    // The wizard's summary line(s) for the chosen action, LF line ends, without the blank
    // line that follows each.
    std::string (*summary)(const CJobOptions& options);
};

class CActionTable {
public:
    // Every action, in the order a run takes them.
    static const std::vector<CActionDescriptor>& All();
    static const CActionDescriptor& Of(ActionKind kind);
};
