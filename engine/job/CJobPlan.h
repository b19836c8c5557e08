#pragma once

#include "core/ActionKind.h"
#include "core/CJobOptions.h"

#include <vector>

// The steps a run takes for a set of options, in their fixed order, each with the label a front
// end shows for it. Step i of the plan is the step the worker's ActionStarted(i) names. An empty
// plan means the options choose no action.
class CJobPlan {
public:
    struct Step {
        ActionKind action;
        const char* label;
    };

    static std::vector<Step> Steps(const CJobOptions& options);
    // The run only reads its list, for a report, and has no target.
    static bool WritesNothing(const CJobOptions& options);
};
