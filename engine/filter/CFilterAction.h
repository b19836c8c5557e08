#pragma once

#include <cstddef>
#include <cstdint>

struct CActionResult;
struct CJobTuning;
class CFilterMatcher;
class CListReader;
class CRunContext;

// Removes from the list every email that contains a line of the filter file, ignoring the case
// of ASCII letters.
//
// Everything the action holds at once stays within the job's filter memory budget: the list
// block and the filter block with their entry arrays, the writer's queue (ReaderMemory) and one
// matcher. The filter file is measured first; when the matcher of the whole file would not fit,
// the file is taken in consecutive parts that fit, and each part's matcher filters what the
// parts before it kept: the list shrinks pass by pass through temporary files in the run
// directory, and the last pass writes the file that replaces the target. The counts and the
// output are those of one pass.
class CFilterAction {
public:
    explicit CFilterAction(CRunContext& context) : m_context(context) {}
    void Run(CActionResult& result);

    // Prepares the entries of the reader's current block in place as filter lines: one trailing
    // CR and the trailing spaces dropped, leading spaces skipped, ASCII letters upper-cased; a
    // line left empty gets length 0 and takes no part. Returns the lines left non-blank.
    static std::int32_t PrepareFilterLines(CListReader& reader);
    // The part of the budget that is not the matcher's, for these block sizes. An entry array
    // is counted up to its first allocation (1,048,576 entries: a list block of lines of 20
    // bytes on average, a filter block of 10); a block of shorter lines grows it beyond that.
    static std::uint64_t ReaderMemory(const CJobTuning& tuning);

private:
    // Adds the next `lines` non-blank filter lines to the matcher, reading on in the filter file.
    void FillMatcher(CListReader& filter, CFilterMatcher& matcher, std::uint64_t lines);

    CRunContext& m_context;
    std::size_t m_nextFilterEntry = 0; // in the filter reader's current (prepared) block
};
