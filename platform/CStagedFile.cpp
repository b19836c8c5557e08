#include "CStagedFile.h"

#include "CFaultInjector.h"
#include "CFileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// fsync that retries interruptions; a file or directory that cannot be flushed at all on its
// filesystem (EINVAL) counts as flushed.
bool Sync(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EINVAL;
    }
    return true;
}

bool FlushFile(int fd)
{
    CFaultInjector::NoteFlush();
    if (CFaultInjector::ShouldFail(CFaultInjector::Flush))
        return false;
    return Sync(fd);
}

// Makes a rename in `directory` survive a power cut.
bool FlushDirectory(const std::string& directory)
{
    CFaultInjector::NoteFlush();
    if (CFaultInjector::ShouldFail(CFaultInjector::Flush))
        return false;
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = Sync(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Gives the open file behind `fd` the name `path`; fails with EEXIST when the name is taken.
// Linking through /proc needs no privilege; AT_EMPTY_PATH (which needs CAP_DAC_READ_SEARCH) is
// the way left where /proc is not mounted.
bool Link(int fd, const std::string& path)
{
    if (CFaultInjector::ShouldFail(CFaultInjector::Link))
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    const int error = errno;
    if (error != ENOENT || ::access("/proc/self/fd", F_OK) == 0) {
        errno = error;
        return false;
    }
    return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

bool Rename(const std::string& from, const std::string& to)
{
    if (CFaultInjector::ShouldFail(CFaultInjector::Rename))
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Swaps the files named `a` and `b` in one step (both names stay taken throughout). False with
// errno when the filesystem or kernel cannot (EINVAL, ENOSYS), among other failures.
bool Exchange(const std::string& a, const std::string& b)
{
    if (CFaultInjector::ShouldFail(CFaultInjector::Rename))
        return false;
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// A name in `directory` made like mkstemp's: "tvr" and six random letters or digits.
std::string UniqueName(const std::string& directory)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = directory == "/" ? std::string("/tvr") : directory + "/tvr";
    for (int i = 0; i < 6; ++i)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

} // namespace

CStagedFile::~CStagedFile()
{
    Discard();
}

CStagedFile::CStagedFile(CStagedFile&& other) noexcept
    : m_file(std::move(other.m_file))
    , m_name(std::move(other.m_name))
{
    other.m_name.clear();
}

CStagedFile& CStagedFile::operator=(CStagedFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        m_file = std::move(other.m_file);
        m_name = std::move(other.m_name);
        other.m_name.clear();
    }
    return *this;
}

bool CStagedFile::Create(const std::string& directory)
{
    Discard();
    if (CFaultInjector::ShouldFail(CFaultInjector::Open))
        return false;
    if (!CFaultInjector::UnnamedFilesRefused()) {
        int fd;
        do {
            fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            m_file.Adopt(fd);
            return true;
        }
        // The filesystem has no unnamed files (EOPNOTSUPP), or the kernel does not know the flag
        // and saw a directory opened for writing (EISDIR) or an unknown flag (EINVAL).
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    std::string pattern = directory == "/" ? std::string("/tvrXXXXXX") : directory + "/tvrXXXXXX";
    if (pattern.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkostemp opens with O_CREAT | O_EXCL and mode 0600: the name cannot be taken over.
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    m_name.assign(buffer.data());
    m_file.Adopt(fd);
    return true;
}

bool CStagedFile::Adopt(const std::string& name)
{
    Discard();
    const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    m_name = name;
    m_file.Adopt(fd);
    return true;
}

void CStagedFile::Discard()
{
    m_file.Close();
    if (!m_name.empty())
        ::unlink(m_name.c_str());
    m_name.clear();
}

CFile CStagedFile::Detach()
{
    if (!m_name.empty())
        ::unlink(m_name.c_str());
    m_name.clear();
    return std::move(m_file);
}

bool CStagedFile::Place(const std::string& target, Durability durability, unsigned newMode, Failure& failure)
{
    failure = Failure::Place;
    const int fd = m_file.Descriptor();
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    std::string real;
    if (!CFileSystem::ResolveTarget(target, real))
        return false;
    const std::string directory = CFileSystem::DirectoryOf(real);
    struct stat here, there;
    if (::fstat(fd, &here) != 0 || ::stat(directory.c_str(), &there) != 0)
        return false;
    if (here.st_dev != there.st_dev) {
        // Links and renames stay within one filesystem: the data move to the target's first.
        CStagedFile copy;
        if (!copy.Create(directory) || !m_file.SendTo(copy.File()) || !copy.Place(real, durability, newMode, failure))
            return false;
        Discard();
        return true;
    }
    struct stat old;
    if (::lstat(real.c_str(), &old) != 0) {
        // What a file created in that directory gets: the group of a set-group-ID directory.
        if (there.st_mode & S_ISGID)
            ::fchown(fd, uid_t(-1), there.st_gid);
        ::fchmod(fd, newMode & 07777);
        if (m_name.empty() ? Link(fd, real) : Rename(m_name, real)) {
            m_name.clear();
            m_file.Close();
            failure = Failure::None;
            return true;
        }
        // Created by someone else meanwhile: it is replaced like any existing target.
        if (errno != EEXIST || ::lstat(real.c_str(), &old) != 0)
            return false;
    }
    return ReplaceExisting(real, old, durability, failure);
}

bool CStagedFile::ReplaceExisting(const std::string& real, const struct stat& old, Durability durability,
                                  Failure& failure)
{
    const int fd = m_file.Descriptor();
    const std::string directory = CFileSystem::DirectoryOf(real);
    // A directory, a device or a pipe is no list to replace (as root, renaming over /dev/null
    // would succeed).
    if (!S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // Before the file has a name (a named one has mode 0600 until here) it takes the target's
    // owner, group and permission bits, so it never grants more than the target did. An owner
    // the process may not give leaves the file its own, with the target's group if allowed.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        ::fchown(fd, uid_t(-1), old.st_gid);
    ::fchmod(fd, old.st_mode & 0777);
    const bool flush = durability == Durability::Flush;
    if (flush && !FlushFile(fd)) {
        failure = Failure::Flush;
        return false;
    }
    std::string beside = m_name;
    if (beside.empty()) {
        for (int attempt = 0;; ++attempt) {
            beside = UniqueName(directory);
            if (Link(fd, beside))
                break;
            if (errno != EEXIST || attempt == 100)
                return false;
        }
    }
    if (!(flush ? Rename(beside, real) : TakeName(beside, real))) {
        const int error = errno;
        if (m_name.empty())
            ::unlink(beside.c_str());
        errno = error;
        return false;
    }
    m_name.clear();
    m_file.Close();
    if (flush && !FlushDirectory(directory)) {
        failure = Failure::DirectoryFlush;
        return false;
    }
    failure = Failure::None;
    return true;
}

bool CStagedFile::TakeName(const std::string& beside, const std::string& real)
{
    // Renaming over an existing file makes ext4 start writing the new one out at once
    // (auto_da_alloc), which costs more than a short action itself and buys nothing here: the
    // run's input still holds the list. Exchanging the two names and removing the old file
    // leaves that to the kernel's own time. Where the exchange is not known, or the target went
    // meanwhile, a rename does.
    if (!Exchange(beside, real))
        return (errno == EINVAL || errno == ENOSYS || errno == ENOENT) && Rename(beside, real);
    struct stat swapped;
    if (::lstat(beside.c_str(), &swapped) == 0 && !S_ISREG(swapped.st_mode)) {
        // Something else took the target's name meanwhile: it goes back, and nothing changed.
        const int error = S_ISDIR(swapped.st_mode) ? EISDIR : EINVAL;
        ::renameat2(AT_FDCWD, beside.c_str(), AT_FDCWD, real.c_str(), RENAME_EXCHANGE);
        errno = error;
        return false;
    }
    ::unlink(beside.c_str());
    return true;
}
