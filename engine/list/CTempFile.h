#pragma once

#include "CFile.h"

#include <string>

// A new file in a temporary directory, open for writing, owned by the action that writes it.
// Unless it has replaced its target, the destructor removes it, so an action that fails or is
// cancelled leaves nothing behind. Raises "failed to get temp file name".
class CTempFile {
public:
    explicit CTempFile(const std::string& directory);
    ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    CFile& File() { return m_file; }
    const std::string& Name() const { return m_name; }
    // Puts the complete, closed file in place of `target` in one step. Raises "Failed to rename
    // file".
    void ReplaceTarget(const std::string& target);

private:
    CFile m_file;
    std::string m_name;
    bool m_placed = false;
};
