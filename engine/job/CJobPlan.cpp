#include "job/CJobPlan.h"

#include "job/CActionTable.h"

std::vector<CJobPlan::Step> CJobPlan::Steps(const CJobOptions& options)
{
    std::vector<Step> steps;
    for (const CActionDescriptor& row : CActionTable::All())
        if (row.chosen(options))
            steps.push_back({row.kind, row.label});
    return steps;
}

bool CJobPlan::WritesNothing(const CJobOptions& options)
{
    const std::vector<Step> steps = Steps(options);
    return steps.size() == 1 && steps[0].action == ActionKind::Report;
}
