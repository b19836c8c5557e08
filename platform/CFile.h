#pragma once

#include <cstddef>
#include <cstdint>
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

    // Opens an existing file for reading with the sequential-access hint.
    bool OpenRead(const std::string& path);
    // Creates or truncates a file for writing (mode 0666 minus the umask), sequential hint.
    bool CreateWrite(const std::string& path);
    // Adopts a descriptor opened elsewhere (an exclusively created temporary file).
    void Adopt(int fd);

    // Fills up to `size` bytes; returns the count (less only at end of file) or -1 on error.
    std::int64_t Read(void* data, std::size_t size);
    // Writes all bytes; false on any failure, including a device that takes no more.
    bool Write(const void* data, std::size_t size);
    // Writes all ranges in order with as few system calls as the kernel allows.
    bool WriteGather(const struct iovec* ranges, int count);
    // Size of the open file, -1 on error.
    std::int64_t Size() const;
    // Gives the file the permissions a newly created file would get (0666 minus the umask).
    bool SetNormalMode();
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};
