#pragma once

#include <cstddef>
#include <string_view>

// What the clean action takes for an address, and how it finds one in a line. An email is the
// line without its line end. Blanks (spaces, tabs) at both ends go; a line that then ends in '>'
// is unwrapped to the text after its last '<' ("Name <addr>", "<addr>"), trimmed again; a
// leading "mailto:" (any letter case) goes. What is left is checked:
// - the domain is the text after the last '@';
// - the user name is a dot-atom (letters, digits, !#$%&'*+-/=?^_`{|}~, dots single and at
//   neither end) or a quoted string ('"' at both ends; printable ASCII inside, '"' and '\'
//   escaped by a '\' before them), 1 to 64 bytes;
// - the domain is labels of letters, digits and hyphens joined by dots, no hyphen at a label's
//   ends, 1 to 63 bytes each, at least two labels, the last not all digits, at most 253 bytes;
//   or an address literal, "[a.b.c.d]" or "[IPv6:...]" (the tag in any letter case), as the C
//   library's inet_pton reads them;
// - the address is at most 254 bytes;
// - bytes of 0x80 and above pass in the user name and the labels when the whole address is valid
//   UTF-8 (any well-formed sequence, no overlong forms, no surrogates, nothing past U+10FFFF).
// The first rule an address breaks, in the order of Fault, is its one reason.
class CAddressRule {
public:
    enum class Fault {
        None,
        Empty,          // nothing left once trimmed and unwrapped
        NoAt,
        UserEmpty,
        DomainEmpty,
        TooLong,        // more than 254 bytes
        UserTooLong,    // more than 64 bytes
        UserCharacter,  // a byte outside the dot-atom's, or a quoted string not well formed
        UserDots,       // a dot at either end of a dot-atom, or two side by side
        DomainTooLong,  // more than 253 bytes
        DomainOneLabel,
        DomainLabel,    // a label empty, longer than 63 bytes, with a byte outside its set or a
                        // hyphen at an end; an address literal inet_pton refuses
        DomainNumeric,  // the last label all digits
        BadUtf8,
    };
    static constexpr std::size_t kFaults = 13;
    static constexpr std::size_t kMaxAddress = 254;
    static constexpr std::size_t kMaxUser = 64;
    static constexpr std::size_t kMaxDomain = 253;
    static constexpr std::size_t kMaxLabel = 63;

    // The fault's code in reports and the record of removed lines ("empty", "no-at", ...);
    // null for None.
    static const char* Code(Fault fault);
    // The address a line holds once trimmed and unwrapped: a view into `email`.
    static std::string_view Unwrap(std::string_view email);
    // What Check tells of an address besides its fault (when it has none).
    struct Shape {
        std::size_t at = 0;       // where its domain's '@' is
        bool upperUser = false;   // the user name holds an upper-case ASCII letter
        bool upperDomain = false; // the domain does
    };

    // The first rule `address` breaks; None for an address, and then `shape` describes it.
    // `readableEnd`, when given, is the end of the memory the address lies in: a short address
    // is then looked at 16 bytes at a time where it stands rather than copied first (the bytes
    // past its end are read, never used).
    static Fault Check(std::string_view address, Shape& shape, const char* readableEnd = nullptr);
};
