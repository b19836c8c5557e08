#pragma once

#include "CFile.h"

#include <string>

class CProcessingJob;

// A new file in the job's temporary directory, open for writing. Unless Keep is called (once the
// file has been renamed into place) the destructor removes it, so an action that fails or is
// cancelled leaves nothing behind. Raises "failed to get temp file name" and "failed to open
// output file for writing".
class CTempFile {
public:
    explicit CTempFile(CProcessingJob& job);
    ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    CFile& File() { return m_file; }
    const std::string& Name() const { return m_name; }
    void Keep() { m_kept = true; }

private:
    CFile m_file;
    std::string m_name;
    bool m_kept = false;
};
