#include "CFileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

bool CFileSystem::FullPath(const std::string& path, std::string& full)
{
    if (path.empty())
        return false;
    std::string joined;
    if (path[0] == '/') {
        joined = path;
    } else {
        std::vector<char> cwd(PATH_MAX + 1);
        if (!getcwd(cwd.data(), cwd.size()))
            return false;
        joined = std::string(cwd.data()) + "/" + path;
    }
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= joined.size()) {
        std::size_t next = joined.find('/', pos);
        if (next == std::string::npos)
            next = joined.size();
        std::string part = joined.substr(pos, next - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string result;
    for (const auto& part : parts)
        result += "/" + part;
    if (result.empty())
        result.push_back('/');
    if (result.size() >= PATH_MAX)
        return false;
    full = result;
    return true;
}

std::string CFileSystem::DirectoryOf(const std::string& fullPath)
{
    std::size_t slash = fullPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return fullPath.substr(0, slash);
}

std::string CFileSystem::MountRoot(const std::string& fullPath)
{
    std::string dir = fullPath;
    struct stat st;
    while (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (dir == "/")
            return "/";
        dir = DirectoryOf(dir);
    }
    while (dir != "/") {
        std::string parent = DirectoryOf(dir);
        struct stat up;
        if (stat(parent.c_str(), &up) != 0 || up.st_dev != st.st_dev)
            break;
        dir = parent;
    }
    return dir;
}

bool CFileSystem::IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CFileSystem::IsWritableDirectory(const std::string& path)
{
    return IsDirectory(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

bool CFileSystem::Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::uint64_t CFileSystem::RegularFileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
}

bool CFileSystem::SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int CFileSystem::ReadableStatus(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return ::access(path.c_str(), R_OK) == 0 ? 0 : errno;
}

int CFileSystem::TargetStatus(const std::string& path)
{
    if (path.empty())
        return ENOENT;
    errno = 0;
    std::string full;
    if (!FullPath(path, full))
        return errno != 0 ? errno : ENAMETOOLONG;
    std::string resolved;
    if (!ResolveTarget(full, resolved))
        return errno;
    struct stat st;
    if (::stat(resolved.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
            return EINVAL;
        // Devices and FIFOs are written where they are, not replaced in their folder.
        if (!S_ISREG(st.st_mode))
            return ::access(resolved.c_str(), W_OK) == 0 ? 0 : errno;
    } else if (errno != ENOENT) {
        return errno;
    }
    const std::string folder = DirectoryOf(resolved);
    if (::stat(folder.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

bool CFileSystem::ResolveTarget(const std::string& path, std::string& resolved)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // The kernel's own reading of the name: relative to the working directory, ".." after a
    // linked directory leads out of the directory linked to.
    auto canonicalDirectory = [](const std::string& dir) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(dir.c_str(), nullptr), &std::free);
        return real ? std::string(real.get()) : dir;
    };
    std::string current = path;
    std::vector<char> buffer(PATH_MAX + 1);
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        if (hops == 40) {
            errno = ELOOP;
            return false;
        }
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0 || std::size_t(n) >= buffer.size()) {
            errno = n == 0 ? ENOENT : ENAMETOOLONG;
            return false;
        }
        std::string destination(buffer.data(), std::size_t(n));
        if (destination[0] != '/')
            destination = canonicalDirectory(DirectoryOf(current)) + "/" + destination;
        current = destination;
    }
    const std::size_t slash = current.rfind('/');
    const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
    std::string directory = canonicalDirectory(DirectoryOf(current));
    resolved = directory == "/" ? "/" + name : directory + "/" + name;
    if (resolved[0] != '/' || resolved.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

bool CFileSystem::FreeSpace(const std::string& path, std::uint64_t& device, std::uint64_t& freeBytes)
{
    struct stat st;
    struct statvfs fs;
    if (::stat(path.c_str(), &st) != 0 || ::statvfs(path.c_str(), &fs) != 0)
        return false;
    device = std::uint64_t(st.st_dev);
    freeBytes = std::uint64_t(fs.f_bavail) * std::uint64_t(fs.f_frsize);
    return true;
}

bool CFileSystem::Identify(const std::string& path, FileId& id)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    id.device = std::uint64_t(st.st_dev);
    id.inode = std::uint64_t(st.st_ino);
    return true;
}

bool CFileSystem::InspectTarget(const std::string& path, TargetKind& kind)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        kind = S_ISREG(st.st_mode)    ? TargetKind::RegularFile
               : S_ISCHR(st.st_mode)  ? TargetKind::CharacterDevice
               : S_ISFIFO(st.st_mode) ? TargetKind::Fifo
               : S_ISDIR(st.st_mode)  ? TargetKind::Directory
                                      : TargetKind::Other;
        // A device or a FIFO is only written to: its folder need not be writable.
        if (kind != TargetKind::RegularFile)
            return true;
    } else if (errno != ENOENT) {
        return false;
    } else {
        kind = TargetKind::Missing;
    }
    // The folder the new file goes to: a symbolic link's, for a name that is one.
    std::string real;
    if (!ResolveTarget(path, real)) {
        // A folder that does not exist cannot be made canonical: say so rather than "too long".
        const int error = errno;
        std::string full;
        struct stat dir;
        if (!FullPath(path, full))
            errno = error;
        else if (::stat(DirectoryOf(full).c_str(), &dir) != 0)
            ; // errno says why
        else
            errno = S_ISDIR(dir.st_mode) ? error : ENOTDIR;
        return false;
    }
    const std::string directory = DirectoryOf(real);
    struct stat dir;
    if (::stat(directory.c_str(), &dir) != 0)
        return false;
    if (!S_ISDIR(dir.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

namespace {

void FillState(const struct stat& st, CFileSystem::FileState& state)
{
    state.id.device = std::uint64_t(st.st_dev);
    state.id.inode = std::uint64_t(st.st_ino);
    state.size = std::uint64_t(st.st_size);
    state.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    state.mode = unsigned(st.st_mode & 07777);
    state.regular = S_ISREG(st.st_mode);
}

} // namespace

bool CFileSystem::State(const std::string& path, FileState& state)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    FillState(st, state);
    return true;
}

bool CFileSystem::IsTrustedDirectory(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}
