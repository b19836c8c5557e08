#pragma once

#include "core/CJobOptions.h"

#include "platform/CFile.h"
#include "platform/CFileSystem.h"

#include <string>
#include <vector>

// Keeps the files of one run as they were when it started. Each list the run reads holds a
// shared advisory lock and the file it will replace an exclusive one, for the whole run, so that
// two runs on one list cannot both read it and then replace it (the later result would lose the
// earlier one's work); and the state of each (identity, size, modification time) is noted, so
// that a list changed by anyone else during the run stops it before its result is placed.
// Pipes, devices and the run's own unnamed files are not guarded. Used on the worker thread.
class CListGuard {
public:
    // Locks and notes the run's files; raises "the list is in use by another run: FILE" when
    // another run holds a lock that excludes this one (no waiting: a waiting run would read the
    // list the other one is about to replace).
    void Take(const CJobOptions& options, const std::string& target);
    // Raises "the list changed while it was being processed: FILE" when a guarded file is no
    // longer the one noted, or has another size or modification time.
    void CheckUnchanged() const;
    // `target` is one of the files the run reads.
    bool IsRead(const std::string& target) const;
    // The permission bits a new file made from the run's lists gets before the umask: the most
    // private of the lists' modes; a list from a pipe or a terminal counts as 0666.
    unsigned SourceMode() const { return m_sourceMode; }

private:
    struct Guarded {
        std::string name;
        CFileSystem::FileState state;
        bool read = false;
        bool replaced = false;
        CFile lock;
    };
    void Add(const std::string& name, bool read, bool replaced);

    std::vector<Guarded> m_files;
    unsigned m_sourceMode = 0666;
};
