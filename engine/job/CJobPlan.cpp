#include "job/CJobPlan.h"

std::vector<CJobPlan::Step> CJobPlan::Steps(const CJobOptions& options)
{
    std::vector<ActionKind> actions;
    if (options.merge) {
        actions.push_back(ActionKind::Merge);
    } else {
        if (options.filterFile)
            actions.push_back(ActionKind::Filter);
        switch (options.order) {
        case ListOrder::ByEmail:
            actions.push_back(ActionKind::SortByEmail);
            break;
        case ListOrder::ByDomain:
            actions.push_back(ActionKind::SortByDomain);
            break;
        case ListOrder::Random:
            if (options.removeDuplicates)
                actions.push_back(ActionKind::RemoveDuplicates);
            actions.push_back(ActionKind::Randomize);
            break;
        case ListOrder::Unchanged:
            if (options.removeDuplicates)
                actions.push_back(ActionKind::RemoveDuplicates);
            break;
        }
        if (options.include)
            actions.push_back(ActionKind::Include);
        if (options.extractCount)
            actions.push_back(ActionKind::Extract);
        if (options.split)
            actions.push_back(ActionKind::Split);
    }
    std::vector<Step> steps;
    for (ActionKind action : actions)
        steps.push_back({action, Label(action)});
    return steps;
}

const char* CJobPlan::Label(ActionKind action)
{
    switch (action) {
    case ActionKind::Filter: return "Filtering list";
    case ActionKind::SortByEmail: return "Sorting list by email";
    case ActionKind::SortByDomain: return "Sorting list by domain";
    case ActionKind::RemoveDuplicates: return "Removing duplicates";
    case ActionKind::Randomize: return "Randomizing list";
    case ActionKind::Include: return "Including email";
    case ActionKind::Extract: return "Extracting random sublist";
    case ActionKind::Split: return "Splitting list";
    case ActionKind::Merge: return "Merging lists into single list";
    }
    return "";
}
