#pragma once

#include "CFile.h"

#include <cstdint>
#include <string>

// Path and directory services: full paths, the mount root of a path, exclusive temporary files
// and the atomic replacement of a target by a finished file.
class CFileSystem {
public:
    // Absolute, lexically normalised form of `path` (no symlinks resolved). False when the path
    // is empty, the working directory is unknown, or the result exceeds the platform limit.
    static bool FullPath(const std::string& path, std::string& full);
    // Directory part of a full path ("/a/b" -> "/a", "/a" -> "/").
    static std::string DirectoryOf(const std::string& fullPath);
    // Root of the filesystem that holds `fullPath` (or would hold it, when it does not exist
    // yet): walk up from the nearest existing directory while the device id stays the same.
    static std::string MountRoot(const std::string& fullPath);
    static bool IsDirectory(const std::string& path);
    static bool IsWritableDirectory(const std::string& path);
    static bool Exists(const std::string& path);
    // Size of a regular file; 0 for anything else or when it cannot be read.
    static std::uint64_t RegularFileSize(const std::string& path);
    // Both names exist and lead to the same file (hard links and symlinks included).
    static bool SameFile(const std::string& a, const std::string& b);

    // Creates a new empty file `dir`/`prefix`XXXXXX exclusively (mode 0600) and returns its
    // name; the open descriptor is handed to `file` when one is given.
    static bool CreateTempFile(const std::string& dir, const std::string& prefix,
                               std::string& name, CFile* file = nullptr);
    // Puts `source` in place of `target` in one step: the target is either the old file or the
    // complete new one at every moment. Across filesystems the data are first copied to a
    // temporary file beside the target. The result gets the mode of a new file.
    static bool ReplaceFile(const std::string& source, const std::string& target);
    static bool RemoveFile(const std::string& path);
};
