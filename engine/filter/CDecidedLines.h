#pragma once

#include "list/CTempFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The lines that the passes of a filter taken in parts decide on (dropped, or kept when keeping
// the matches), put back in the list's order. A pass reads what the passes before it left
// undecided and numbers its lines from 0; what it decides goes to a file of its own, which
// EndPass merges with what the passes before decided: a line of pass p numbered j is the line
// of the list that comes j undecided lines after the start, so the merge needs no table. Each
// line carries a number of the caller's (the position of the filter line that matched). The
// files lie in the run directory and go with this object. Worker thread only.
class CDecidedLines {
public:
    explicit CDecidedLines(std::string directory);
    ~CDecidedLines();

    void BeginPass();
    // Line `index` of this pass's input, with its detail and its bytes.
    void Add(std::uint64_t index, std::uint64_t detail, std::string_view bytes);
    // Raises "failed to write data" or "failed to read file".
    void EndPass();
    std::uint64_t Count() const { return m_count; }
    // Every line decided, in the list's order. The bytes stay valid until `beforeRefill` is
    // called or the visit ends.
    void Visit(const std::function<void(std::uint64_t detail, std::string_view bytes)>& visit,
               const std::function<void()>& beforeRefill);

private:
    class Writer;
    class Reader;

    std::string m_directory;
    std::unique_ptr<CTempFile> m_merged; // the lines of the passes before, by their list order
    std::unique_ptr<Writer> m_pass;
    std::uint64_t m_count = 0;
};
