#pragma once

// The sort's order and duplicate rule written plainly, as references for the tests: an email is
// a line (LF left out) without one CR at its end; emails compare with ASCII letters upper-cased,
// as unsigned bytes, a proper prefix first; equal so, by their own bytes, then by the line end
// (LF first). By domain: the domain after the last '@', then the user name, both folded, then
// the bytes; lines without '@' last, by email among themselves.

#include "core/CJobOptions.h"

#include <algorithm>
#include <string>
#include <vector>

namespace plain {

inline std::string Email(const std::string& line)
{
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

inline std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

// std::string compares its chars as unsigned values.
inline int CompareEmails(const std::string& a, const std::string& b)
{
    const std::string ea = Email(a), eb = Email(b);
    if (int c = Upper(ea).compare(Upper(eb)))
        return c;
    if (int c = ea.compare(eb))
        return c;
    return int(ea.size() < a.size()) - int(eb.size() < b.size());
}

inline int CompareDomains(const std::string& a, const std::string& b)
{
    const std::string ea = Email(a), eb = Email(b);
    const std::size_t atA = ea.rfind('@'), atB = eb.rfind('@');
    const bool noneA = atA == std::string::npos, noneB = atB == std::string::npos;
    if (noneA || noneB)
        return noneA && noneB ? CompareEmails(a, b) : noneA ? 1 : -1;
    if (int c = Upper(ea.substr(atA + 1)).compare(Upper(eb.substr(atB + 1))))
        return c;
    if (int c = Upper(ea.substr(0, atA)).compare(Upper(eb.substr(0, atB))))
        return c;
    return CompareEmails(a, b);
}

inline int Compare(const std::string& a, const std::string& b, ListOrder order)
{
    return order == ListOrder::ByDomain ? CompareDomains(a, b) : CompareEmails(a, b);
}

inline bool SameEmail(const std::string& a, const std::string& b)
{
    return Upper(Email(a)) == Upper(Email(b));
}

// The lines that are emails (not empty without their line end), sorted.
inline std::vector<std::string> Sorted(const std::vector<std::string>& lines, ListOrder order)
{
    std::vector<std::string> sorted;
    for (const auto& l : lines)
        if (!Email(l).empty())
            sorted.push_back(l);
    std::sort(sorted.begin(), sorted.end(),
              [order](const std::string& a, const std::string& b) { return Compare(a, b, order) < 0; });
    return sorted;
}

// A sorted list without duplicates: the first line of each group of equal emails stays.
inline std::vector<std::string> FirstOfEach(const std::vector<std::string>& sorted)
{
    std::vector<std::string> kept;
    for (const auto& l : sorted)
        if (kept.empty() || !SameEmail(kept.back(), l))
            kept.push_back(l);
    return kept;
}

} // namespace plain
