#include "CFile.h"

#include "CFaultInjector.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <fcntl.h>
#include <sys/file.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>


namespace {

// open(2), again when a signal interrupted it.
int OpenRetrying(const std::string& path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

CFile::~CFile()
{
    Close();
}

CFile::CFile(CFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

CFile& CFile::operator=(CFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool CFile::OpenRead(const std::string& path, const std::function<bool()>& keepWaiting)
{
    Close();
    if (CFaultInjector::ShouldFail(CFaultInjector::Open))
        return false;
    // Non-blocking, so that waiting for a FIFO's writer happens below, where it can stop.
    const int fd = OpenRetrying(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (S_ISFIFO(st.st_mode) && !WaitForWriter(fd, keepWaiting))
        error = errno;
    int flags = error ? 0 : fcntl(fd, F_GETFL);
    if (!error && (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
        error = errno;
    if (error) {
        ::close(fd);
        errno = error;
        return false;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = fd;
    return true;
}

bool CFile::WaitForWriter(int fd, const std::function<bool()>& keepWaiting)
{
    // Until a writer has opened the FIFO, poll reports nothing for a reader that opened it
    // without blocking; then data (POLLIN) or the writer's leaving (POLLHUP) ends the wait.
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, keepWaiting ? 100 : -1);
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
        if (keepWaiting && !keepWaiting()) {
            errno = ECANCELED;
            return false;
        }
    }
}

bool CFile::CreateWrite(const std::string& path)
{
    Close();
    if (CFaultInjector::ShouldFail(CFaultInjector::Open))
        return false;
    const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = fd;
    return true;
}

bool CFile::OpenWrite(const std::string& path)
{
    Close();
    if (CFaultInjector::ShouldFail(CFaultInjector::Open))
        return false;
    const int fd = OpenRetrying(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    m_fd = fd;
    return true;
}

void CFile::Adopt(int fd)
{
    Close();
    m_fd = fd;
    if (fd >= 0)
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::int64_t CFile::Read(void* data, std::size_t size)
{
    return ReadFully(data, size, -1);
}

bool CFile::Write(const void* data, std::size_t size)
{
    struct iovec range { const_cast<void*>(data), size };
    return WriteGather(&range, 1);
}

bool CFile::WriteGather(const struct iovec* ranges, int count)
{
    return WriteGatherAt(ranges, count, -1);
}

bool CFile::WriteGatherAt(const struct iovec* ranges, int count, std::int64_t offset)
{
    if (count <= 0)
        return true;
    if (CFaultInjector::ShouldFail(CFaultInjector::Write))
        return false;
    if (CFaultInjector::ShouldFail(CFaultInjector::ShortWrite)) {
        // Injected fault: the device accepted nothing more.
        errno = ENOSPC;
        return false;
    }
    // writev may stop anywhere, even inside a range; work on a copy we can advance.
    std::vector<struct iovec> rest(ranges, ranges + count);
    std::size_t first = 0;
    for (;;) {
        // Empty ranges are skipped here, so that 0 written below means a device that takes no more.
        while (first < rest.size() && rest[first].iov_len == 0)
            ++first;
        if (first == rest.size())
            return true;
        int batch = int(std::min<std::size_t>(rest.size() - first, IOV_MAX));
        ssize_t n = offset < 0 ? ::writev(m_fd, rest.data() + first, batch)
                               : ::pwritev(m_fd, rest.data() + first, batch, off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        auto left = std::size_t(n);
        if (offset >= 0)
            offset += n;
        while (first < rest.size() && left >= rest[first].iov_len) {
            left -= rest[first].iov_len;
            ++first;
        }
        if (left > 0) {
            rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + left;
            rest[first].iov_len -= left;
        }
    }
}

bool CFile::WriteAt(const void* data, std::size_t size, std::uint64_t offset)
{
    struct iovec range { const_cast<void*>(data), size };
    return WriteGatherAt(&range, 1, std::int64_t(offset));
}

void CFile::Prefetch(std::uint64_t offset, std::uint64_t size)
{
    posix_fadvise(m_fd, off_t(offset), off_t(size), POSIX_FADV_WILLNEED);
}

std::int64_t CFile::ReadAt(void* data, std::size_t size, std::uint64_t offset)
{
    return ReadFully(data, size, std::int64_t(offset));
}

std::int64_t CFile::ReadFully(void* data, std::size_t size, std::int64_t offset)
{
    if (CFaultInjector::ShouldFail(CFaultInjector::Read))
        return -1;
    auto* p = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        std::size_t chunk = std::min<std::size_t>(size - done, std::size_t(1) << 30);
        ssize_t n = offset < 0 ? ::read(m_fd, p + done, chunk) : ::pread(m_fd, p + done, chunk, off_t(offset) + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return std::int64_t(done);
}

std::int64_t CFile::CopyRangeTo(CFile& target, std::uint64_t offset, std::uint64_t size, bool& unsupported)
{
    unsupported = false;
    if (CFaultInjector::ShouldFail(CFaultInjector::Write))
        return -1;
    return CopyInKernel(target, offset, size, unsupported);
}

std::int64_t CFile::CopyInKernel(CFile& target, std::uint64_t offset, std::uint64_t size, bool& unsupported)
{
    std::uint64_t done = 0;
    while (done < size) {
        auto in = loff_t(offset + done);
        std::size_t chunk = std::size_t(std::min<std::uint64_t>(size - done, std::uint64_t(1) << 30));
        ssize_t n = ::copy_file_range(m_fd, &in, target.m_fd, nullptr, chunk, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // EBADF here (both files being open as they must) means a target opened for appending.
            if (errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS || errno == EBADF) {
                unsupported = true;
                break;
            }
            return -1;
        }
        if (n == 0)
            break;
        done += std::uint64_t(n);
    }
    return std::int64_t(done);
}

CFile CFile::StandardInput()
{
    CFile file;
    file.m_fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    return file;
}

CFile CFile::StandardOutput()
{
    CFile file;
    file.m_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    return file;
}

bool CFile::Duplicate(CFile& copy) const
{
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    copy.Adopt(fd);
    return true;
}

std::string CFile::ReopenPath() const
{
    return "/proc/self/fd/" + std::to_string(m_fd);
}

bool CFile::SendTo(CFile& target, const std::function<bool()>& keepGoing)
{
    auto stopped = [&keepGoing] {
        if (!keepGoing || keepGoing())
            return false;
        errno = EINTR;
        return true;
    };
    if (CFaultInjector::ShouldFail(CFaultInjector::Write))
        return false;
    if (!IsRegularFile()) {
        // A pipe or a device: read to its end.
        std::vector<char> buffer(std::size_t(1) << 20);
        for (;;) {
            std::int64_t got = Read(buffer.data(), buffer.size());
            if (got < 0)
                return false;
            if (got == 0)
                return true;
            if (stopped() || !target.Write(buffer.data(), std::size_t(got)))
                return false;
        }
    }
    const std::int64_t size = Size();
    if (size < 0)
        return false;
    // Between files of one filesystem the kernel may share the blocks instead of copying them;
    // what it cannot copy that way (a pipe, another filesystem) goes through sendfile.
    bool unsupported = false;
    const std::int64_t copied = keepGoing ? 0 : CopyInKernel(target, 0, std::uint64_t(size), unsupported);
    if (copied < 0)
        return false;
    off_t offset = off_t(copied);
    const off_t piece = keepGoing ? off_t(1) << 20 : off_t(1) << 30;
    while (offset < off_t(size)) {
        if (stopped())
            return false;
        ssize_t n = ::sendfile(target.m_fd, m_fd, &offset, std::size_t(std::min<off_t>(off_t(size) - offset, piece)));
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EINVAL && errno != ENOSYS)
            return false;
        // No copy inside the kernel between these two: through a buffer.
        std::vector<char> buffer(std::size_t(1) << 20);
        while (offset < off_t(size)) {
            std::int64_t got = ReadAt(buffer.data(), buffer.size(), std::uint64_t(offset));
            if (got <= 0 || stopped() || !target.Write(buffer.data(), std::size_t(got)))
                return false;
            offset += got;
        }
    }
    return true;
}

bool CFile::Seek(std::uint64_t offset)
{
    if (CFaultInjector::ShouldFail(CFaultInjector::Read))
        return false;
    return ::lseek(m_fd, off_t(offset), SEEK_SET) >= 0;
}

bool CFile::IsRegularFile() const
{
    struct stat st;
    return fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool CFile::OpenToLock(const std::string& path)
{
    Close();
    const int fd = OpenRetrying(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    m_fd = fd;
    return fd >= 0;
}

bool CFile::TryLock(bool exclusive)
{
    for (;;) {
        if (::flock(m_fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool CFile::IsStream() const
{
    struct stat st;
    return fstat(m_fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

std::int64_t CFile::Position() const
{
    return std::int64_t(::lseek(m_fd, 0, SEEK_CUR));
}

std::int64_t CFile::Size() const
{
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        return -1;
    return std::int64_t(st.st_size);
}

unsigned CFile::NormalMode()
{
    // The kernel shows the umask in /proc; umask(2) can only read it by setting it, which would
    // change it for a moment for every thread of the process.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~unsigned(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

bool CFile::Close()
{
    if (m_fd < 0)
        return true;
    int rc = ::close(m_fd);
    m_fd = -1;
    return rc == 0 || errno == EINTR;
}
