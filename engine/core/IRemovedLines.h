#pragma once

#include <string_view>

// Receives every line an action drops from the list (the filter, a duplicate removal), in the
// order the actions drop them, for the run's record of removed emails. The run context owns the
// one there is (none when the user asked for no record). Called on the worker thread only.
class IRemovedLines {
public:
    virtual ~IRemovedLines() = default;
    // `reason` ("filter", "duplicate"), `detail` (what matched, the line kept in its place) and
    // the dropped line as read, the last two without their line ends.
    virtual void Removed(std::string_view reason, std::string_view detail, std::string_view line) = 0;
};
