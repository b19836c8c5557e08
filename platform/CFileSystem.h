#pragma once

#include "CFile.h"

#include <cstdint>
#include <string>

// Path and directory services: full paths, the mount root of a path, the file a target name
// leads to, free space.
class CFileSystem {
public:
    // Which file a name leads to: equal ids are the same file, whatever the names.
    struct FileId {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
    };
    // What tells that a file changed: its identity, size and last modification.
    struct FileState {
        FileId id;
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0;
        unsigned mode = 0; // permission bits
        bool regular = false;
        bool operator==(const FileState& other) const
        {
            return id == other.id && size == other.size && modifiedNs == other.modifiedNs;
        }
    };
    // What a run's target name leads to now.
    enum class TargetKind {
        Missing,         // a new file will be made
        RegularFile,     // replaced by a new file
        CharacterDevice, // written to (/dev/null, a terminal)
        Fifo,            // written to
        Directory,       // refused
        Other,           // a block device or a socket: refused
    };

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
    // The file `path` leads to (symbolic links followed). False with errno when there is none.
    static bool Identify(const std::string& path, FileId& id);
    // The state of the file `path` leads to (symbolic links followed); false with errno.
    static bool State(const std::string& path, FileState& state);
    // A directory (not a symbolic link) that no other user can steer: owned by this user or by
    // root, and writable by no one else unless its sticky bit keeps their hands off others'
    // files. For a shared folder such as TEMP at a filesystem's root.
    static bool IsTrustedDirectory(const std::string& path);
    // Checks the name a run will write, without opening anything: its folder must exist and be
    // writable (false with errno: ENOENT, ENOTDIR, EACCES, ENAMETOOLONG, ELOOP...); `kind` says
    // what the name leads to now.
    static bool InspectTarget(const std::string& path, TargetKind& kind);

    // Whether a run could read `path`, found without opening it (status and access only: a
    // FIFO never blocks the caller): 0 for a readable file that is not a directory, else the
    // errno that says why not.
    static int ReadableStatus(const std::string& path);
    // Whether a run could write `path`, found the same way: the folder of the file it leads to
    // exists and is writable, and an existing file there is a regular file, a character device
    // or a FIFO (EISDIR for a directory, EINVAL for anything else). 0, else the errno.
    static int TargetStatus(const std::string& path);

    // The file that writing to `path` replaces: symbolic links of the last component followed
    // (a relative one from the link's own directory), the directory made canonical. `path`
    // itself need not exist. False with errno for a link loop or a name beyond the limit.
    static bool ResolveTarget(const std::string& path, std::string& resolved);
    // Bytes an unprivileged writer may still put on the filesystem that holds `path`, and that
    // filesystem's device id.
    static bool FreeSpace(const std::string& path, std::uint64_t& device, std::uint64_t& freeBytes);
};
