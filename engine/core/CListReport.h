#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the list a run produced holds: its emails, how many distinct domains they have and the
// largest of them. An email is a line without its line end (LF, and one CR before it); empty
// ones do not count. Its domain is the text after its last '@', ASCII letters in lower case;
// an email without '@', or with nothing after it, has none. Figures that could not be counted
// exactly in bounded memory are estimates and say so.
struct CListReport {
    // The domains the report lists: the JSON object has this many, the results text ten.
    static constexpr std::size_t kTop = 20;
    static constexpr std::size_t kTextTop = 10;

    struct Domain {
        std::string name;
        std::uint64_t emails = 0;
        // False: an upper bound, at most emails / k above the true count (k the table's size).
        bool exact = true;
    };

    std::uint64_t emails = 0;
    std::uint64_t noDomain = 0; // emails without a domain
    std::uint64_t domains = 0;  // distinct domains, "(no domain)" not among them
    bool domainsExact = true;   // false: an estimate (standard error about 0.8%)
    std::vector<Domain> top;    // the largest first, equal counts by name; at most kTop
};
