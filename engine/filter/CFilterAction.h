#pragma once

#include <cstdint>

struct CActionResult;
class CListReader;
class CRunContext;

// Removes from the list every email that contains a line of the filter file, ignoring the case
// of ASCII letters. The whole filter is read once into one matcher, whatever its size.
class CFilterAction {
public:
    explicit CFilterAction(CRunContext& context) : m_context(context) {}
    void Run(CActionResult& result);

    // Prepares the entries of the reader's current block in place as filter lines: one trailing
    // CR and the trailing spaces dropped, leading spaces skipped, ASCII letters upper-cased; a
    // line left empty gets length 0 and takes no part. Returns the lines left non-blank.
    static std::int32_t PrepareFilterLines(CListReader& reader);

private:
    CRunContext& m_context;
};
