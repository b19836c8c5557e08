#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/uio.h>

// A file descriptor with the few operations the engine needs. Reads and writes are complete:
// EINTR and short transfers are retried here, so a caller sees either the whole request done,
// end of file, or a failure. Not copyable; closes on destruction.
class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;

    // The process's standard input and output, as files of their own (closing them leaves the
    // process's descriptors open).
    static CFile StandardInput();
    static CFile StandardOutput();

    // Opens an existing file for reading with the sequential-access hint. A FIFO is opened as
    // cat opens it: the call waits until a writer has opened it (or has come and gone), asking
    // `keepWaiting`, when given, ten times a second whether to go on; a stop fails the open with
    // ECANCELED.
    bool OpenRead(const std::string& path, const std::function<bool()>& keepWaiting = {});
    // Creates or truncates a file for writing (mode 0666 minus the umask), sequential hint.
    bool CreateWrite(const std::string& path);
    // Opens something that exists for writing, as it is (a device, a FIFO: waits for a reader).
    bool OpenWrite(const std::string& path);
    // Adopts a descriptor opened elsewhere (a staged or named temporary file).
    void Adopt(int fd);

    // Fills up to `size` bytes; returns the count (less only at end of file) or -1 on error.
    std::int64_t Read(void* data, std::size_t size);
    // Writes all bytes; false on any failure, including a device that takes no more.
    bool Write(const void* data, std::size_t size);
    // Writes all ranges in order with as few system calls as the kernel allows.
    bool WriteGather(const struct iovec* ranges, int count);
    // The same from `offset` on, without moving the file position (negative: at the position).
    bool WriteGatherAt(const struct iovec* ranges, int count, std::int64_t offset);
    // Writes all bytes at `offset` without moving the file position.
    bool WriteAt(const void* data, std::size_t size, std::uint64_t offset);
    // Asks the kernel to read `size` bytes at `offset` ahead, without waiting for them.
    void Prefetch(std::uint64_t offset, std::uint64_t size);
    // Reads up to `size` bytes at `offset` without moving the file position; complete as Read.
    std::int64_t ReadAt(void* data, std::size_t size, std::uint64_t offset);
    // Copies up to `size` bytes from `offset` of this file to the current end of `target`
    // inside the kernel (no pass through user memory). Returns the bytes copied, fewer only at
    // end of file, or -1 on failure. When the kernel cannot copy between these two files (other
    // filesystems, no support) `unsupported` is set and the bytes copied until then are
    // returned; the caller copies the rest itself.
    std::int64_t CopyRangeTo(CFile& target, std::uint64_t offset, std::uint64_t size, bool& unsupported);
    // Another descriptor of the same open file (dup), for a reader with a life of its own;
    // false with errno.
    bool Duplicate(CFile& copy) const;
    // A name under which the open file can be opened again from its start, even one that has
    // no name of its own (/proc/self/fd/N).
    std::string ReopenPath() const;
    // Writes the whole file, from its start, to `target`'s position (a file or a pipe), inside
    // the kernel where it can; a pipe or a device is read to its end. False on failure.
    // With `keepGoing`, asked between pieces of at most 1 MiB and when a signal interrupts a
    // blocked write: false stops the copy (false, errno EINTR), so that a slow reader cannot
    // hold off an interrupt.
    bool SendTo(CFile& target, const std::function<bool()>& keepGoing = {});
    // Moves the file position to `offset` from the start.
    bool Seek(std::uint64_t offset);
    // A regular file: positional reads and in-kernel copies apply (not to pipes or devices).
    bool IsRegularFile() const;
    // A FIFO, a pipe or a socket: its bytes can be read once only.
    bool IsStream() const;
    // The file position (where the next Read starts), -1 on error.
    std::int64_t Position() const;
    // Size of the open file, -1 on error.
    std::int64_t Size() const;
    // Opens a regular file only to hold a lock on it (TryLock): no reading, no waiting. Not a
    // place for injected faults: a failure here is passed over, and the open that reads the
    // file reports it.
    bool OpenToLock(const std::string& path);
    // Takes an advisory lock on the whole file (shared or exclusive) without waiting; false with
    // errno (EWOULDBLOCK: another process holds a lock that excludes this one). It lasts until
    // the file is closed.
    bool TryLock(bool exclusive);
    // The permissions a newly created file gets: 0666 minus the umask.
    static unsigned NormalMode();
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

private:
    // OpenRead's wait for the first writer of a FIFO opened without blocking; false with errno.
    static bool WaitForWriter(int fd, const std::function<bool()>& keepWaiting);
    // Reads until `size` bytes, end of file or an error; at `offset`, or from the current
    // position when it is negative.
    std::int64_t ReadFully(void* data, std::size_t size, std::int64_t offset);
    // CopyRangeTo without its fault hook.
    std::int64_t CopyInKernel(CFile& target, std::uint64_t offset, std::uint64_t size, bool& unsupported);

    int m_fd = -1;
};
