#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CFile;
class CPartNamePattern;
class CTempFile;
struct CActionResult;
class CRunContext;

// Cuts the current list into numbered part files named after the run's target, by a number of
// emails per part or by a largest part size in bytes. The list itself is only read. Each part is
// written unnamed and takes its name once complete (replacing a file of that name as the other
// actions replace their targets), so a failure, a cancel or a kill leaves only whole parts.
class CSplitAction {
public:
    explicit CSplitAction(CRunContext& context);
    ~CSplitAction();
    void Run(CActionResult& result);

    // Both return the number of parts created.
    std::uint64_t SplitByEmails(const CPartNamePattern& pattern);
    std::uint64_t SplitBySize(const CPartNamePattern& pattern);

private:
    // Creates the next part and makes it the open one; raises
    // "failed to open output file for writing".
    void OpenNextPart(const CPartNamePattern& pattern);
    void WritePart(const char* data, std::size_t size);
    // Gives the open part its name.
    void ClosePart();
    // SplitBySize for a regular file and parts no larger than the buffer: the cut points are
    // found by reading only around them, and the parts are copied inside the kernel.
    std::uint64_t SplitFileBySize(const CPartNamePattern& pattern, CFile& input, std::uint64_t partSize);
    // Copies `size` bytes at `offset` of the input to the open part; raises "failed to read
    // data" or "failed to write data".
    void CopyToPart(CFile& input, std::uint64_t offset, std::uint64_t size);

    CRunContext& m_context;
    CActionResult* m_result = nullptr; // counts the parts named
    std::uint64_t m_parts = 0;
    std::unique_ptr<CTempFile> m_part; // the part being written
    std::string m_partName;            // and its name
    bool m_copyInKernel = true;
    std::unique_ptr<char[]> m_copyBuffer;
};
