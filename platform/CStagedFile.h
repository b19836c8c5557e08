#pragma once

#include "CFile.h"

#include <string>
#include <sys/stat.h>

// A file written before it has its final name, then put in place of a target in one step.
//
// It is created unnamed (O_TMPFILE) in a directory: nobody sees it, and it vanishes with its
// descriptor, even when the process is killed. Where the filesystem refuses unnamed files it is
// a new file "tvr" + a unique suffix, created exclusively with mode 0600, which Discard removes.
// The descriptor stays with this object until Place or Discard: closing File() earlier loses an
// unnamed file. Not copyable; the destructor discards a file that has not been placed.
class CStagedFile {
public:
    // What a failed Place did not get done.
    enum class Failure {
        None,
        Flush,          // the data could not be flushed to the device (nothing placed)
        DirectoryFlush, // placed, but the directory could not be flushed after the rename
        Place, // resolving the target, copying, linking or renaming
    };

    // Whether Place makes the file durable before it takes the target's place.
    enum class Durability {
        // The target is the only copy of data the user cannot get again (a list that replaces
        // its own input): the data are flushed before the rename, the directory after it.
        Flush,
        // The data still exist elsewhere: placed as sort -o and cp place theirs.
        NoFlush,
    };

    CStagedFile() = default;
    ~CStagedFile();
    CStagedFile(const CStagedFile&) = delete;
    CStagedFile& operator=(const CStagedFile&) = delete;
    CStagedFile(CStagedFile&& other) noexcept;
    CStagedFile& operator=(CStagedFile&& other) noexcept;

    // Creates the empty file in `directory`, open for reading and writing. False with errno.
    bool Create(const std::string& directory);
    // Takes over a complete file known by its name, as if it had been created named.
    bool Adopt(const std::string& name);
    CFile& File() { return m_file; }
    // The name of a file created by the fallback; empty for an unnamed one.
    const std::string& Name() const { return m_name; }

    // Puts the file in place of `target` and closes it.
    // - A symbolic link is followed: the file it leads to is replaced, in its own directory, and
    //   the link stays. The file's data move to that directory's filesystem first if they are on
    //   another one (a copy in a new staged file there).
    // - The file takes an existing target's permission bits (and its owner and group where the
    //   process may give them), a new target gets `newMode`; both before it has a name.
    // - A new target: the file is linked to the target's name (a named file is renamed there).
    // - An existing target: the file is linked beside the target under a unique "tvr" name and
    //   renamed over it. With Durability::Flush the file is flushed to the device first and the
    //   directory after the rename.
    // - An existing target that is not a regular file (a directory, a device, a pipe) is not
    //   replaced: EISDIR or EINVAL.
    // The target is the old file or the complete new one at every moment. False with errno and
    // `failure`: a failed data flush and every Place failure leave the target untouched and no new
    // name behind; a failed directory flush comes after the rename.
    bool Place(const std::string& target, Durability durability, unsigned newMode, Failure& failure);
    // Closes the file and removes its name, if it has one.
    void Discard();
    // Hands the open file over without a name: a named one loses it now (the descriptor keeps
    // its data). The staged file is empty afterwards.
    CFile Detach();

private:
    // Place over the regular file `real` whose state is `old` (same filesystem).
    bool ReplaceExisting(const std::string& real, const struct stat& old, Durability durability, Failure& failure);
    // Gives the file linked at `beside` the name `real`, whose old file goes.
    static bool TakeName(const std::string& beside, const std::string& real);

    CFile m_file;
    std::string m_name;
};
