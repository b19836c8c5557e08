#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFile;
struct CActionResult;
class CRunContext;

// Concatenates the chosen files, in order, into the output file, copying raw bytes; every input,
// standard input and FIFOs included, is read once, from where it stands (CListSource). A file
// whose last byte is not LF is followed by one line end: CR LF when the first LF of the merged
// bytes has a CR before it (in its own file), else LF. Until that first LF has come, a line end
// that is owed is held back with the bytes behind it, up to one buffer of them (then LF); the
// lines are not checked. The output is written to a temporary file that replaces the output
// file in one step at the end.
class CMergeAction {
public:
    explicit CMergeAction(CRunContext& context);
    ~CMergeAction();
    void Run(CActionResult& result);

private:
    enum class LineEnd { Unknown, Lf, CrLf };

    // Opens input `index`; false when the run was stopped while waiting for a FIFO's writer.
    // Raises "failed to open input file for reading".
    bool OpenInput(std::size_t index, CFile& input);
    // Copies the file through the buffer; returns its last byte (LF for an empty file).
    char CopyBlocks(CFile& input, const std::string& name, CFile& output);
    // Copies the rest of the file to the output inside the kernel, polling between blocks.
    // Returns false, having copied nothing, when the kernel cannot copy between the two files.
    bool CopyInKernel(CFile& input, const std::string& name, CFile& output, char& lastByte);
    // Takes `size` bytes just read behind the held ones: the first LF decides the line end;
    // they are written at once unless an owed line end still waits for that decision.
    void Take(std::size_t size, CFile& output);
    // A file ended without LF: writes the line end, or owes it until it is decided.
    void OweLineEnd(CFile& output);
    // Writes the held bytes with the owed line ends in their places (LF if still undecided,
    // which then holds for the rest of the merge).
    void Release(CFile& output);

    CRunContext& m_context;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_bufferSize = 0;
    LineEnd m_lineEnd = LineEnd::Unknown;
    char m_previous = '\n';          // the byte before the next one read, in the same file
    std::size_t m_held = 0;          // bytes at the buffer's start not written yet
    std::vector<std::size_t> m_owed; // where in them the owed line ends go
    bool m_copyInKernel = true;
    // Progress: bytes copied of the files' sizes (pipes and devices count 0).
    std::uint64_t m_done = 0;
    std::uint64_t m_total = 0;
};
