#pragma once

// The actions a run can carry out. A single-list run takes them in this order (at most one of
// the three orders, and RemoveDuplicates only without a sort); a merge run is Merge alone; a run
// that only reports on its list is Report alone.
enum class ActionKind {
    Clean,
    Filter,
    SortByEmail,
    SortByDomain,
    RemoveDuplicates, // the list's own order kept
    Randomize,
    Include,
    Extract,
    Split,
    Merge,
    Report, // the list read for its report, nothing written
};
