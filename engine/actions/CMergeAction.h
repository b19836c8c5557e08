#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CFile;
struct CActionResult;
class CRunContext;

// Concatenates the chosen files, in order, into the output file, copying raw blocks. A
// file whose last byte is not LF is followed by one delimiter, LF or CR LF as the first line
// of the first file with data shows (LF when no first block has a LF at all). The output is
// written to a temporary file that replaces the output file in one step at the end.
class CMergeAction {
public:
    explicit CMergeAction(CRunContext& context) : m_context(context) {}
    void Run(CActionResult& result);

private:
    // Decides the delimiter from the block just read of file `index`, looking at the first
    // blocks of the following files when that block has no LF (which reads into the buffer).
    // Returns true when the buffer was used for that, so the block must be read again.
    bool DecideDelimiter(std::size_t index, std::size_t filled);
    // Fills the buffer from `file`; raises "failed to read from file".
    std::size_t ReadBlock(CFile& file, const std::string& name);
    static void OpenInput(CFile& file, const std::string& name);
    // Copies the file through the buffer, block by block, deciding the delimiter at the first
    // block with data of the run.
    void CopyBlocks(std::size_t index, CFile& input, CFile& output, char& lastByte);
    // Copies the whole file to the output inside the kernel, polling between blocks. Returns
    // false, having copied nothing, when the kernel cannot copy between the two files.
    bool CopyInKernel(CFile& input, const std::string& name, CFile& output, char& lastByte);

    CRunContext& m_context;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_bufferSize = 0;
    bool m_styleKnown = false;
    bool m_lfOnly = true;
    bool m_copyInKernel = true;
    // Progress: bytes copied of the files' sizes (pipes and devices count 0).
    std::uint64_t m_done = 0;
    std::uint64_t m_total = 0;
};
