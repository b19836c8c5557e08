#pragma once

#include "core/IRemovedLines.h"
#include "list/CTempFile.h"

#include <string>

// The record of removed emails: one line REASON TAB DETAIL TAB LINE LF for each dropped line,
// gathered in an unnamed file and put in place of its target when the run's result is placed;
// a run that fails or is cancelled leaves no record, as it leaves its target.
class CRemovedLog : public IRemovedLines {
public:
    // The unnamed file in `directory`, to take the place of `target`; raises "failed to get temp
    // file name".
    CRemovedLog(const std::string& directory, std::string target);
    void Removed(std::string_view reason, std::string_view detail, std::string_view line) override;
    // Writes what is buffered and puts the record in place of the target (without a flush: the
    // list it describes is what the user keeps); a character device or a FIFO is written to
    // instead; a new file gets `newMode`. Raises "failed to write data", "failed to open file" or "Failed to rename file"
    // naming the target.
    void Place(unsigned newMode);

private:
    void Flush();

    CTempFile m_file;
    std::string m_target;
    std::string m_buffer;
};
