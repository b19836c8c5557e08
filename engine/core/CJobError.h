#pragma once

#include <string>

// Why a run ended early: the fixed text (the words users and scripts know), and where known the
// file it concerns and the system's reason.
struct CJobError {
    std::string text;
    std::string file;
    std::string reason;

    // "file: reason", "file", "reason" or empty: what goes beside the text.
    std::string Detail() const
    {
        if (!file.empty() && !reason.empty())
            return file + ": " + reason;
        return file.empty() ? reason : file;
    }
};
