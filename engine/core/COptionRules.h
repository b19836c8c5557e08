#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The rules both front ends apply to what a user types: numbers of emails and part sizes, names
// and the email to include, with the texts that refuse them. One place, so that the wizard and
// tavro-cli accept the same input and say the same when they do not.
class COptionRules {
public:
    static constexpr std::uint64_t kMaxCount = 2147483647;
    static constexpr std::uint64_t kMaxPartKilobytes = 2097151;
    static constexpr std::size_t kMaxIncludeAddressBytes = 254;

    // What the wizard's pages show and tavro-cli prints after the option's name.
    static constexpr const char* kEnterEmail = "Please enter email";
    static constexpr const char* kBadIncludeAddress =
        "Please enter one email address: a single @ with text on both sides, no spaces or line breaks, "
        "at most 254 bytes";
    static constexpr const char* kBadPeriod = "Please enter correct period (number of messages)";
    static constexpr const char* kBadExtractCount = "Please enter valid number of emails to extract";
    static constexpr const char* kBadPartEmails = "Please enter valid number of emails per part";
    static constexpr const char* kBadPartBytes = "Please enter valid number of bytes per part";

    // A count (period, emails to extract, emails per part): decimal digits between optional
    // blanks (space, tab), 1 to 2147483647.
    static std::optional<std::uint64_t> ReadCount(std::string_view text);
    // A part size in kilobytes: a count of at most 2097151.
    static std::optional<std::uint64_t> ReadPartKilobytes(std::string_view text);
    // A memory size: digits with an optional K, M or G (powers of 1024), at least 1M.
    static std::optional<std::uint64_t> ReadMemorySize(std::string_view text);
    // A random seed: decimal digits between optional blanks, any 64-bit unsigned value.
    static std::optional<std::uint64_t> ReadSeed(std::string_view text);
    // File names and the email to include lose white space at both ends.
    static std::string Trim(std::string_view text);
    // The email to include, once trimmed: exactly one '@' with text on both sides, no white space
    // (blanks, line breaks) anywhere, at most 254 bytes. The lines of the list are never checked;
    // this one is typed by the user and written into every part of it.
    static bool IsIncludeAddress(std::string_view email);
};
