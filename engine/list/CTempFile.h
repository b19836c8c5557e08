#pragma once

#include "platform/CFile.h"
#include "platform/CStagedFile.h"

#include <string>

// A new file for an action's output, a run or a part, open for reading and writing. It has no
// name until Place gives it the target's (where the filesystem refuses unnamed files it is a
// named "tvr" file instead); the destructor removes a file that was not placed, so a failed or
// cancelled run leaves nothing behind, and a killed process leaves nothing either unless the
// fallback named the file. It may be moved on: a step's result goes to the run, which places it
// once the last step has finished.
// File() must stay open until Place: an unnamed file ends with its descriptor.
class CTempFile {
public:
    // Raises "failed to get temp file name" naming the directory.
    explicit CTempFile(const std::string& directory);
    // Raises `failureText` naming `failureFile` instead.
    CTempFile(const std::string& directory, const char* failureText, const std::string& failureFile);
    CTempFile(CTempFile&&) noexcept = default;
    CTempFile& operator=(CTempFile&&) noexcept = default;

    CFile& File() { return m_file.File(); }
    // Puts the complete file in place of `target` in one step (a symbolic link: of the file it
    // leads to), with the target's permissions, and closes it. Raises "failed to write data"
    // when the data cannot be flushed to the device (the target is untouched) or the directory
    // after the rename, else "Failed to rename file".
    // A new target gets `newMode` (permission bits).
    void Place(const std::string& target, CStagedFile::Durability durability, unsigned newMode);
    // The file took the target's place, even if Place raised afterwards (the directory flush).
    bool IsPlaced() const { return m_placed; }
    // Hands the open, complete file over instead, without a name; this object is empty after.
    CFile Detach() { return m_file.Detach(); }

private:
    CStagedFile m_file;
    bool m_placed = false;
};
