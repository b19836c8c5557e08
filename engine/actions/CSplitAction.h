#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CFile;
class CPartNamePattern;
struct CActionResult;
class CRunContext;

// Cuts the current list into numbered part files named after the run's target, by a number of
// emails per part or by a largest part size in bytes. The list itself is only read. Parts
// written before a cancel or an error stay where they are.
class CSplitAction {
public:
    explicit CSplitAction(CRunContext& context) : m_context(context) {}
    void Run(CActionResult& result);

    // Both return the number of parts created.
    std::uint64_t SplitByEmails(const CPartNamePattern& pattern);
    std::uint64_t SplitBySize(const CPartNamePattern& pattern);

private:
    // Creates the next part and makes it the open one; raises
    // "failed to open output file for writing".
    void OpenNextPart(const CPartNamePattern& pattern, CFile& part);
    void WritePart(CFile& part, const char* data, std::size_t size);
    void ClosePart(CFile& part);
    // SplitBySize for a regular file and parts no larger than the buffer: the cut points are
    // found by reading only around them, and the parts are copied inside the kernel.
    std::uint64_t SplitFileBySize(const CPartNamePattern& pattern, CFile& input, std::uint64_t partSize);
    // Copies `size` bytes at `offset` of the input to the part; raises "failed to read data"
    // or "failed to write data".
    void CopyToPart(CFile& input, std::uint64_t offset, std::uint64_t size, CFile& part);

    CRunContext& m_context;
    std::uint64_t m_parts = 0;
    std::string m_partName; // the part being written
    bool m_copyInKernel = true;
    std::unique_ptr<char[]> m_copyBuffer;
};
