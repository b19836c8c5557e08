#include "clean/CAddressRule.h"

#include "core/AsciiCase.h"

#include <arpa/inet.h>
#include <array>
#include <cstring>

namespace {

using Fault = CAddressRule::Fault;

// What a byte may be, as bits.
enum : unsigned char {
    kUserByte = 1,  // in a dot-atom: letters, digits, its specials, the dot, bytes from 0x80
    kLabelByte = 2, // in a domain label: letters, digits, the hyphen, bytes from 0x80
    kDigit = 4,
};

constexpr std::array<unsigned char, 256> MakeClasses()
{
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        unsigned char bits = 0;
        if (letter || digit || c >= 0x80 || c == '-')
            bits |= kUserByte | kLabelByte;
        if (c != '\0' && std::string_view("!#$%&'*+/=?^_`{|}~.").find(char(c)) != std::string_view::npos)
            bits |= kUserByte;
        if (digit)
            bits |= kDigit;
        classes[std::size_t(c)] = bits;
    }
    return classes;
}

constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

std::string_view TrimBlanks(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

Fault CheckQuotedUser(const unsigned char* p, std::size_t n)
{
    if (n < 2 || p[n - 1] != '"')
        return Fault::UserCharacter;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const unsigned char c = p[i];
        if (c == '\\') {
            // The escaped byte lies inside the quotes and is printable ASCII.
            if (i + 2 >= n || p[i + 1] < 0x20 || p[i + 1] > 0x7E)
                return Fault::UserCharacter;
            ++i;
        } else if (c == '"' || c < 0x20 || c == 0x7F) {
            return Fault::UserCharacter;
        }
    }
    return Fault::None;
}

Fault CheckUser(const unsigned char* p, std::size_t n)
{
    if (p[0] == '"')
        return CheckQuotedUser(p, n);
    unsigned char all = kUserByte;
    unsigned char twoDots = 0;
    unsigned char previousDot = 0;
    for (std::size_t i = 0; i < n; ++i) {
        all &= kClasses[p[i]];
        const unsigned char dot = p[i] == '.';
        twoDots |= dot & previousDot;
        previousDot = dot;
    }
    if (!all)
        return Fault::UserCharacter;
    if (twoDots || p[0] == '.' || p[n - 1] == '.')
        return Fault::UserDots;
    return Fault::None;
}

// "[a.b.c.d]" or "[IPv6:...]", at most kMaxDomain bytes.
Fault CheckLiteral(const char* p, std::size_t n)
{
    if (n < 2 || p[n - 1] != ']')
        return Fault::DomainLabel;
    char text[CAddressRule::kMaxDomain + 1];
    std::memcpy(text, p + 1, n - 2);
    text[n - 2] = '\0';
    unsigned char address[16];
    constexpr std::size_t kTag = 5;
    if (n - 2 > kTag && ascii::EqualFolded(text, "IPV6:", kTag))
        return inet_pton(AF_INET6, text + kTag, address) == 1 ? Fault::None : Fault::DomainLabel;
    return inet_pton(AF_INET, text, address) == 1 ? Fault::None : Fault::DomainLabel;
}

bool LabelFits(const unsigned char* label, std::size_t n)
{
    return n >= 1 && n <= CAddressRule::kMaxLabel && label[0] != '-' && label[n - 1] != '-';
}

Fault CheckDomain(const unsigned char* p, std::size_t n)
{
    if (p[0] == '[')
        return CheckLiteral(reinterpret_cast<const char*>(p), n);
    unsigned char all = kLabelByte;
    bool labelsFit = true;
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] != '.') {
            all &= kClasses[p[i]];
            continue;
        }
        labelsFit = labelsFit && LabelFits(p + start, i - start);
        start = i + 1;
    }
    if (start == 0)
        return Fault::DomainOneLabel;
    if (!all || !labelsFit || !LabelFits(p + start, n - start))
        return Fault::DomainLabel;
    unsigned char digits = kDigit;
    for (std::size_t i = start; i < n; ++i)
        digits &= kClasses[p[i]];
    return digits ? Fault::DomainNumeric : Fault::None;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past
// U+10FFFF, no sequence cut short.
bool IsUtf8(const unsigned char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t more;
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (n - i <= more || p[i + 1] < low || p[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= more; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

} // namespace

const char* CAddressRule::Code(Fault fault)
{
    static constexpr const char* kCodes[kFaults + 1] = {
        nullptr,       "empty",         "no-at",           "user-empty",   "domain-empty",
        "too-long",    "user-too-long", "user-character",  "user-dots",    "domain-too-long",
        "domain-one-label", "domain-label", "domain-numeric", "bad-utf8",
    };
    return kCodes[std::size_t(fault)];
}

std::string_view CAddressRule::Unwrap(std::string_view email)
{
    std::string_view s = TrimBlanks(email);
    if (!s.empty() && s.back() == '>') {
        const std::size_t open = s.rfind('<');
        if (open != std::string_view::npos)
            s = TrimBlanks(s.substr(open + 1, s.size() - open - 2));
    }
    constexpr std::size_t kScheme = 7;
    if (s.size() >= kScheme && ascii::EqualFolded(s.data(), "MAILTO:", kScheme))
        s.remove_prefix(kScheme);
    return s;
}

CAddressRule::Fault CAddressRule::Check(std::string_view address, std::size_t& at)
{
    const std::size_t n = address.size();
    if (n == 0)
        return Fault::Empty;
    const void* sign = memrchr(address.data(), '@', n);
    if (!sign)
        return Fault::NoAt;
    const auto* p = reinterpret_cast<const unsigned char*>(address.data());
    const std::size_t user = std::size_t(static_cast<const char*>(sign) - address.data());
    const std::size_t domain = n - user - 1;
    if (user == 0)
        return Fault::UserEmpty;
    if (domain == 0)
        return Fault::DomainEmpty;
    if (n > kMaxAddress)
        return Fault::TooLong;
    if (user > kMaxUser)
        return Fault::UserTooLong;
    if (const Fault fault = CheckUser(p, user); fault != Fault::None)
        return fault;
    if (domain > kMaxDomain)
        return Fault::DomainTooLong;
    if (const Fault fault = CheckDomain(p + user + 1, domain); fault != Fault::None)
        return fault;
    unsigned char high = 0;
    for (std::size_t i = 0; i < n; ++i)
        high |= p[i];
    if ((high & 0x80) && !IsUtf8(p, n))
        return Fault::BadUtf8;
    at = user;
    return Fault::None;
}
