#include "core/COptionRules.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal digits, no sign, no overflow past `limit`.
std::optional<std::uint64_t> ReadDigits(std::string_view digits, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::uint64_t> COptionRules::ReadCount(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    auto value = ReadDigits(text.substr(b, e - b), kMaxCount);
    if (!value || *value == 0)
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> COptionRules::ReadPartKilobytes(std::string_view text)
{
    auto value = ReadCount(text);
    if (!value || *value > kMaxPartKilobytes)
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> COptionRules::ReadMemorySize(std::string_view text)
{
    unsigned shift = 0;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K': case 'k': shift = 10; break;
        case 'M': case 'm': shift = 20; break;
        case 'G': case 'g': shift = 30; break;
        default: break;
        }
        if (shift != 0)
            text.remove_suffix(1);
    }
    auto value = ReadDigits(text, (std::uint64_t(1) << 50) >> shift);
    if (!value)
        return std::nullopt;
    std::uint64_t bytes = *value << shift;
    if (bytes < (std::uint64_t(1) << 20))
        return std::nullopt;
    return bytes;
}

std::optional<std::string> COptionRules::CheckIncludeEmail(std::string_view email)
{
    const std::size_t at = email.find('@');
    const bool oneAt = at != std::string_view::npos && email.find('@', at + 1) == std::string_view::npos;
    const bool bothSides = oneAt && at > 0 && at + 1 < email.size();
    bool blank = false;
    for (char c : email)
        blank = blank || IsSpace(c);
    if (bothSides && !blank && email.size() <= kMaxEmailBytes)
        return std::nullopt;
    return std::string("the email to include needs one @ with text on both sides, no blanks or line breaks, "
                       "and at most 254 bytes");
}

std::string COptionRules::Trim(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}
