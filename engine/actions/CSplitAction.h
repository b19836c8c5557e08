#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/uio.h>
#include <vector>

class CListReader;
class CPartNamePattern;
class CTempFile;
struct CActionResult;
class CRunContext;

// Cuts the current list into numbered part files named after the run's target, by a number of
// emails per part or by a largest part size in bytes. The list itself is only read, block by
// block through a CListReader. Each part is written unnamed and takes its name once complete
// (replacing a file of that name as the other actions replace their targets), so a failure, a
// cancel or a kill leaves only whole parts.
class CSplitAction {
public:
    explicit CSplitAction(CRunContext& context);
    ~CSplitAction();
    void Run(CActionResult& result);

    // Both return the number of parts created.
    // Entries only: empty lines are left out wherever they fall.
    std::uint64_t SplitByEmails(const CPartNamePattern& pattern);
    // The list's bytes as they are: the parts joined give the list back, empty lines and a last
    // line without LF included. A part holds whole lines and at most the part size; a line
    // longer than that becomes a part of its own, whole.
    std::uint64_t SplitBySize(const CPartNamePattern& pattern);

private:
    // Creates the next part and makes it the open one; raises
    // "failed to open output file for writing".
    void OpenNextPart(const CPartNamePattern& pattern);
    // Raises "failed to write data".
    void WritePart(const char* data, std::size_t size);
    // Entries [first, end) of the reader's block, each with its LF, in one gathered write.
    void WriteEntries(const CListReader& list, std::size_t first, std::size_t end);
    // Gives the open part its name; the next part has the whole part size again.
    void ClosePart();
    // SplitBySize for the `size` bytes of complete lines at `data` (one block's).
    void CutBySize(const CPartNamePattern& pattern, const char* data, std::size_t size);
    // The line at `data` is longer than a part: it becomes one of its own. Returns its length.
    std::size_t WriteOwnPart(const CPartNamePattern& pattern, const char* data, std::size_t size);

    CRunContext& m_context;
    CActionResult* m_result = nullptr; // counts the parts named
    std::uint64_t m_parts = 0;
    std::unique_ptr<CTempFile> m_part; // the part being written
    std::string m_partName;            // and its name
    std::uint64_t m_partSize = 0;      // by size: the most bytes a part holds
    std::uint64_t m_room = 0;          // and what the open (or next) part may still take
    std::vector<iovec> m_ranges;       // WriteEntries' gathered ranges
};
