#pragma once

#include "filter/CFilterSet.h"
#include "list/CListReader.h"

#include "platform/CFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct CActionResult;
struct CJobTuning;
class CDecidedLines;
class CFilterLines;
class CListWriter;
class CRunContext;
class IRemovedLines;

// Drops from the list every email that a line of the filter file matches (in the options' match
// mode), or with keepMatching every email that none matches; a record of removed emails, when
// the run keeps one, gets each dropped email with the first filter line that matched it (or
// "no match").
//
// The budget (filterMemoryBudget) counts the filter lines' sets, what grows with the filter;
// the list and filter blocks with their entry arrays and the writer's queue are fixed and
// counted apart (FixedMemory). The filter file is measured first; when the set of the whole
// file would not fit, the file is taken in consecutive parts that fit (a line bigger than the
// budget gets a part of its own), and each part's set filters what the parts before it left
// undecided: the list shrinks pass by pass through temporary files in the run directory. What
// the passes decide (the dropped emails for the record, the kept ones when keeping) is put back
// in the list's order at the end (CDecidedLines). The counts, the output and the record are
// those of one pass.
class CFilterAction {
public:
    explicit CFilterAction(CRunContext& context);
    ~CFilterAction();
    void Run(CActionResult& result);

    // The memory the action holds besides its sets, for these block sizes. An entry array is
    // counted up to its first allocation (1,048,576 entries: a list block of lines of 20 bytes
    // on average, a filter block of 10); a block of shorter lines grows it beyond that.
    static std::uint64_t FixedMemory(const CJobTuning& tuning);

private:
    struct Pass;

    // Reads the filter once: consecutive parts, each as many lines as its set holds within the
    // budget; a domain line holding an '@' stops the run. False after a cancel.
    bool MeasureParts();
    // Raises "filter line is not a domain: LINE" for the line at `position`.
    [[noreturn]] void NotADomain(std::uint64_t position);
    void CheckSpace() const;
    // Adds the next `lines` keys of the filter file to the set.
    void FillPart(CFilterSet& set, std::uint64_t lines);
    // One pass over the list with the set of part `part`; false after a cancel.
    bool RunPass(std::size_t part);
    bool ReadList(Pass& pass);
    // Whether a filter line matches each line of the block, into m_matched.
    void MatchLines(const CLineArray& lines, const CFilterSet& set);
    void FilterBlock(const CLineArray& lines, Pass& pass);
    // A line the filter line matched, and one it did not.
    void Matched(Pass& pass, const LineEntry& e, std::string_view email);
    void Unmatched(Pass& pass, const LineEntry& e, std::string_view email);
    // After the last pass: what the passes decided, in the list's order, where it goes.
    void Finish();
    void Progress();

    CRunContext& m_context;
    const CJobOptions& m_options;
    IRemovedLines* m_removed;
    bool m_keep;
    std::unique_ptr<CFilterLines> m_filter;
    std::vector<CFilterSet::Shape> m_parts;
    // With more than one part: the kept emails when keeping, the dropped ones for the record.
    std::unique_ptr<CDecidedLines> m_decided;
    // The final list: written by the last pass, or by the only pass when keeping.
    std::unique_ptr<CListWriter> m_output;
    CListReader m_list;
    CFile m_carried; // what the pass before left undecided, to be read by the next one
    std::vector<unsigned char> m_matched; // of the current block
    CFilterSet::Scratch m_scratch[2];     // one for each core

    std::uint64_t m_processed = 0;
    std::uint64_t m_denied = 0;
    std::uint64_t m_kept = 0;
    std::uint64_t m_filterSize = 0;
    std::uint64_t m_listSize = 0;
    std::uint64_t m_total = 0;
    std::uint64_t m_passesDone = 0;
    std::uint64_t m_done = 0;
};
