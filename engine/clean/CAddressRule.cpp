#include "clean/CAddressRule.h"

#include "core/AsciiCase.h"

#include <arpa/inet.h>
#include <array>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using Fault = CAddressRule::Fault;

// What a byte may be, as bits.
enum : unsigned char {
    kUserByte = 1,   // in a dot-atom: letters, digits, its specials, the dot, bytes from 0x80
    kDomainByte = 2, // in a domain: letters, digits, the hyphen, the dot, bytes from 0x80
    kDigit = 4,
    kDot = 8,
    kHyphen = 16, // kDot << 1, so that a dot before a hyphen is found with one shift
};

constexpr std::array<unsigned char, 256> MakeClasses()
{
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        unsigned char bits = 0;
        if (letter || digit || c >= 0x80 || c == '-' || c == '.')
            bits |= kUserByte | kDomainByte;
        if (c != '\0' && std::string_view("!#$%&'*+/=?^_`{|}~").find(char(c)) != std::string_view::npos)
            bits |= kUserByte;
        if (digit)
            bits |= kDigit;
        if (c == '.')
            bits |= kDot;
        if (c == '-')
            bits |= kHyphen;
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
    unsigned char previous = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char bits = kClasses[p[i]];
        all &= bits;
        twoDots |= previous & bits;
        previous = bits;
    }
    if (!all)
        return Fault::UserCharacter;
    if ((twoDots & kDot) || p[0] == '.' || p[n - 1] == '.')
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

// Some label of a domain longer than a label may be is too long.
bool LongLabel(const unsigned char* p, std::size_t n)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i <= n; ++i) {
        if (i < n && p[i] != '.')
            continue;
        if (i - start > CAddressRule::kMaxLabel)
            return true;
        start = i + 1;
    }
    return false;
}

// Without a branch a byte: empty labels and hyphens at a label's ends are found as pairs of
// neighbours (a dot stands before the first byte and after the last).
Fault CheckDomain(const unsigned char* p, std::size_t n)
{
    if (p[0] == '[')
        return CheckLiteral(reinterpret_cast<const char*>(p), n);
    unsigned char all = kDomainByte;
    unsigned char badPair = 0;
    unsigned char previous = kDot;
    std::size_t dots = 0;
    std::size_t lastLabel = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char bits = kClasses[p[i]];
        all &= bits;
        // ".." or "-." , and ".-"
        badPair |= ((previous & (kDot | kHyphen)) & ((bits & kDot) * 3)) | ((previous << 1) & bits & kHyphen);
        dots += (bits >> 3) & 1;
        lastLabel = (bits & kDot) ? i + 1 : lastLabel;
        previous = bits;
    }
    badPair |= previous & (kDot | kHyphen);
    if (dots == 0)
        return Fault::DomainOneLabel;
    if (!all || badPair || (n > CAddressRule::kMaxLabel && LongLabel(p, n)))
        return Fault::DomainLabel;
    unsigned char digits = kDigit;
    for (std::size_t i = lastLabel; i < n; ++i)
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

#ifdef __SSE2__
__m128i InRange(__m128i v, char low, char high)
{
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(low - 1))), _mm_cmplt_epi8(v, _mm_set1_epi8(char(high + 1))));
}

__m128i Is(__m128i v, char c)
{
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}

std::uint64_t Bits(__m128i v, int chunk)
{
    return std::uint64_t(unsigned(_mm_movemask_epi8(v))) << (16 * chunk);
}

// The classes of the bytes of `chunks` 16-byte chunks, one bit a byte. Signed compares: bytes
// from 0x80 are negative and in no class but `high`.
struct ByteMasks {
    std::uint64_t high = 0, at = 0, dot = 0, hyphen = 0, digit = 0, label = 0, user = 0, upper = 0;
};

ByteMasks Classify(const unsigned char* text, int chunks)
{
    ByteMasks m;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * chunk));
        const __m128i upper = InRange(v, 'A', 'Z');
        const __m128i letter = _mm_or_si128(upper, InRange(v, 'a', 'z'));
        const __m128i digit = InRange(v, '0', '9');
        const __m128i dot = Is(v, '.'), hyphen = Is(v, '-');
        const __m128i label = _mm_or_si128(_mm_or_si128(letter, digit), hyphen);
        // The dot-atom's commonest specials; the others are looked at when needed.
        const __m128i user = _mm_or_si128(_mm_or_si128(label, dot), _mm_or_si128(Is(v, '_'), Is(v, '+')));
        m.high |= Bits(v, chunk);
        m.at |= Bits(Is(v, '@'), chunk);
        m.dot |= Bits(dot, chunk);
        m.hyphen |= Bits(hyphen, chunk);
        m.digit |= Bits(digit, chunk);
        m.label |= Bits(label, chunk);
        m.user |= Bits(user, chunk);
        m.upper |= Bits(upper, chunk);
    }
    return m;
}

// The rest of the dot-atom's specials: ! # $ % & ' * / = ? ^ ` { | } ~
std::uint64_t OtherSpecials(const unsigned char* text, int chunks)
{
    std::uint64_t mask = 0;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * chunk));
        const __m128i ranges = _mm_or_si128(_mm_or_si128(InRange(v, '#', '\''), InRange(v, '^', '`')),
                                            _mm_or_si128(InRange(v, '{', '~'), Is(v, '*')));
        const __m128i singles = _mm_or_si128(_mm_or_si128(Is(v, '!'), Is(v, '/')), _mm_or_si128(Is(v, '='), Is(v, '?')));
        mask |= Bits(_mm_or_si128(ranges, singles), chunk);
    }
    return mask;
}

// Whether the `n` bytes at `text` (1 to 64) are certainly an address, decided on masks of the
// byte classes, and its shape. False leaves the decision to the byte by byte rules (anything
// unusual: bytes from 0x80, a quoted user name, an address literal, a fault). The chunks are
// read where they stand when they end before `readableEnd`, else from a copy.
bool PlainAddress(const char* text, std::size_t n, const char* readableEnd, CAddressRule::Shape& shape)
{
    const int chunks = int((n + 15) / 16);
    alignas(16) unsigned char copy[64] = {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (!readableEnd || readableEnd - text < 16 * chunks) {
        std::memcpy(copy, text, n);
        bytes = copy;
    }
    ByteMasks m = Classify(bytes, chunks);
    const std::uint64_t all = n == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1;
    const std::uint64_t sign = m.at & all;
    if ((m.high & all) || !sign)
        return false;
    const std::size_t a = std::size_t(63 - __builtin_clzll(sign));
    if (a == 0 || a + 1 == n)
        return false;
    const std::uint64_t user = (std::uint64_t(1) << a) - 1;
    const std::uint64_t domain = all & ~((std::uint64_t(2) << a) - 1);
    if ((m.user & user) != user)
        m.user |= OtherSpecials(bytes, chunks);
    const std::uint64_t userDots = m.dot & user;
    if ((m.user & user) != user || (userDots & (userDots >> 1)) || (userDots & 1) || (userDots >> (a - 1)))
        return false;
    const std::uint64_t dots = m.dot & domain;
    const std::uint64_t ends = (m.dot | m.hyphen) & domain; // what may not stand beside a dot
    if (((m.label | m.dot) & domain) != domain || !dots || (dots & (ends >> 1)) || (m.hyphen & domain & (dots >> 1)) ||
        ((ends >> (a + 1)) & 1) || ((ends >> (n - 1)) & 1))
        return false;
    const std::uint64_t last = all & ~((std::uint64_t(2) << (63 - __builtin_clzll(dots))) - 1);
    if ((m.digit & last) == last)
        return false;
    shape.at = a;
    shape.upperUser = (m.upper & user) != 0;
    shape.upperDomain = (m.upper & domain) != 0;
    return true;
}
#endif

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

CAddressRule::Fault CAddressRule::Check(std::string_view address, Shape& shape, const char* readableEnd)
{
    const std::size_t n = address.size();
    if (n == 0)
        return Fault::Empty;
#ifdef __SSE2__
    if (n <= 64 && PlainAddress(address.data(), n, readableEnd, shape))
        return Fault::None;
#endif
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
    shape.at = user;
    shape.upperUser = ascii::HasUpper(address.data(), user);
    shape.upperDomain = ascii::HasUpper(address.data() + user + 1, domain);
    return Fault::None;
}
