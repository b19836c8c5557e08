#pragma once

#include "core/CJobOptions.h"
#include "filter/CExactSet.h"
#include "filter/CFilterShape.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CFilterMatcher;

// The filter lines of one part in the terms of the match mode, and the question the filter asks
// of each email (a line without its line end): does a filter line match it. Any-part matching
// keeps its lines in a CFilterMatcher; whole-email, domain and user-name matching in a
// CExactSet of folded, trimmed strings. With positions (a record of removed emails is kept),
// the set also tells where the first filter line in file order that matches lies: in any-part
// mode through a second, exact set of the lines, asked for every piece of a matching email.
class CFilterSet {
public:
    static constexpr std::uint64_t kNone = CExactSet::kNone;

    // Prepares a filter line in place for `mode` and returns its key: blanks at both ends left
    // out, ASCII letters folded (upper case for any-part matching, the matcher's, lower case
    // otherwise), a domain's one leading '@' and a user name's one trailing '@' left out.
    // Empty: the line takes no part. `notDomain` is set for a domain line that still holds an '@'.
    // Without `fold` the letters stay as they are (the key's length and place are the same).
    static std::string_view PrepareKey(FilterMatch mode, char* text, std::size_t length, bool& notDomain,
                                       bool fold = true);

    // What a set takes before it exists, counted key by key.
    class Shape {
    public:
        Shape(FilterMatch mode, bool positions) : m_mode(mode), m_exact(positions) {}
        // Whole emails, domains and user names: room for any file of `bytes` bytes and at most
        // `lines` lines, whatever they hold (more than the lines need: blanks, line ends and
        // blank lines are counted too).
        static Shape Bound(FilterMatch mode, bool positions, std::uint64_t lines, std::uint64_t bytes);
        void Add(std::string_view key);
        // With `key` added, the set would stay indexable and within `budget` bytes.
        bool FitsWith(std::string_view key, std::uint64_t budget) const;
        std::uint64_t Lines() const { return m_lines; }
        // Bytes the set made to this shape allocates (its peak), the fixed tables of any-part
        // matching (CFilterShape::kFixedMemory at most) left out.
        std::uint64_t Memory() const;
        bool Indexable() const;

    private:
        friend class CFilterSet;
        FilterMatch m_mode;
        std::uint64_t m_lines = 0;
        CFilterShape m_substring; // any-part matching
        CExactSet::Size m_exact;  // the others; any-part matching with positions: the second set
    };

    // Raises "failed to allocate memory".
    explicit CFilterSet(const Shape& shape);
    ~CFilterSet();
    CFilterSet(const CFilterSet&) = delete;
    CFilterSet& operator=(const CFilterSet&) = delete;

    // Adds a key prepared (for the modes other than any-part matching, folding may be left to
    // this) with the position of its line. False when it does not fit the shape.
    bool Add(std::string_view key, std::uint64_t position);
    // Adds every key `next` gives (false: no more), as Add does; whole emails, domains and user
    // names are taken on two threads (CExactSet::Fill). False when a key does not fit.
    bool Fill(const CExactSet::NextString& next);
    // Makes the added keys searchable; call once, after the last Add.
    void Build();
    // Room for what Matches and Prefetch fold, one for each thread that asks.
    struct Scratch {
        std::vector<char> key;
        std::vector<char> ahead;
    };
    // Safe on several threads at once, each with its own scratch, once the set is built.
    bool Matches(std::string_view email, Scratch& scratch) const;
    // Asks for the memory that Matches(email) will read, ahead of it: its cache misses then
    // overlap the work on the emails before it.
    void Prefetch(std::string_view email, Scratch& scratch) const;
    // The position of the first filter line that matches `email`, kNone when none does. Only
    // for a set made with positions.
    std::uint64_t FirstMatch(std::string_view email);
    std::uint64_t Memory() const;

private:
    // The part of the trimmed email that the mode compares, folded into `buffer`; false when
    // the email has none (no '@' for domains and user names).
    bool FoldedKey(std::string_view email, std::string_view& key, std::vector<char>& buffer) const;
    // The smallest position among the domain and its parents held in the set; kNone when none
    // is (with `first` false: the first found).
    std::uint64_t FindDomain(std::string_view domain, bool first) const;
    std::uint64_t FirstSubstring(std::string_view email);

    FilterMatch m_mode;
    std::unique_ptr<CFilterMatcher> m_substring;
    CExactSet m_exact;
    // Any-part matching with positions: the lengths of the keys, ascending.
    std::vector<std::uint32_t> m_lengths;
    std::vector<char> m_folded; // FirstMatch's own
};
