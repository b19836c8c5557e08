#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The rules both front ends apply to what a user types: numbers of emails and part sizes, names
// and the email to include. One place, so that the wizard and tavro-cli accept the same input.
class COptionRules {
public:
    static constexpr std::uint64_t kMaxCount = 2147483647;
    static constexpr std::uint64_t kMaxPartKilobytes = 2097151;

    // A count (period, emails to extract, emails per part): decimal digits between optional
    // blanks (space, tab), 1 to 2147483647.
    static std::optional<std::uint64_t> ReadCount(std::string_view text);
    // A part size in kilobytes: a count of at most 2097151.
    static std::optional<std::uint64_t> ReadPartKilobytes(std::string_view text);
    // A memory size: digits with an optional K, M or G (powers of 1024), at least 1M.
    static std::optional<std::uint64_t> ReadMemorySize(std::string_view text);
    // File names and the email to include lose white space at both ends.
    static std::string Trim(std::string_view text);
    // The email to include (trimmed): one '@' with text on both sides, no blanks or line
    // breaks, at most 254 bytes. Nothing when it passes, else the message that says so.
    static std::optional<std::string> CheckIncludeEmail(std::string_view email);
    static constexpr std::size_t kMaxEmailBytes = 254;
};
