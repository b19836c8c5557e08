#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/uio.h>
#include <vector>

class CFile;

// The output of a run written from a sorted (or shuffled) block. Contiguous bytes are gathered
// into ranges as they come; a range that ends long goes out as it lies (gathered write), a
// short one is copied into a staging buffer first: the kernel copies many tiny ranges far
// slower than one large one. Flush before a buffer that holds queued ranges changes.
class CRunWriter {
public:
    // `name` names the file in errors. With an `offset`, the writer writes from there on
    // without moving the file's position (two writers may fill two parts of one file at once).
    CRunWriter(CFile& file, std::string name, std::int64_t offset = -1);
    CRunWriter(const CRunWriter&) = delete;
    CRunWriter& operator=(const CRunWriter&) = delete;

    void Add(const char* data, std::size_t size)
    {
        if (data == m_openEnd) {
            m_openEnd += size;
            return;
        }
        Close();
        m_openStart = data;
        m_openEnd = data + size;
    }
    // Raises "failed to write data".
    void Flush();

private:
    static constexpr std::size_t kMaxRanges = 1024;
    static constexpr std::size_t kStageSize = 1 << 20;
    static constexpr std::size_t kDirect = 2048;

    // Queues the open range.
    void Close();
    void EndStageSegment();
    void WriteOut();

    CFile& m_file;
    std::string m_name;
    std::int64_t m_offset; // where the next bytes go; negative: at the file's position
    std::vector<iovec> m_ranges;
    std::unique_ptr<char[]> m_stage;
    std::size_t m_staged = 0;       // bytes used in the staging buffer
    std::size_t m_segmentStart = 0; // first staged byte not yet queued as a range
    const char* m_openStart = nullptr;
    const char* m_openEnd = nullptr;
};
