// The clean action: the address rule case by case (each reason, the wrappings, UTF-8, every
// length at and past its limit, blanks), what the action writes (repairs, the list's line end,
// an unchanged list byte for byte, changed lines staged across many ranges), a cancel, and the
// action in chains with the filter, a sort with duplicate removal and a split.

#include "clean/CAddressRule.h"
#include "ListActionTestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

using test::ReadFile;
using test::WriteFile;

struct RuleCase {
    std::string email; // a line without its line end
    std::string code;  // the reason it is dropped for; empty when kept
    std::string kept;  // what is written for it (without the line end), when kept
};

std::string Label(char c, std::size_t n)
{
    return std::string(n, c);
}

// A domain of `n` bytes (at least 5) in labels of at most 63 bytes, the last one "com".
std::string Domain(std::size_t n)
{
    std::string domain;
    while (n - domain.size() > 4 + 64)
        domain += Label('d', 63) + ".";
    return domain + Label('e', n - domain.size() - 4) + ".com";
}

std::vector<RuleCase> RuleCases()
{
    const std::string user64 = Label('u', 64);
    return {
        // Addresses as they are.
        {"joe@example.com", "", "joe@example.com"},
        {"first.last+tag@sub.example.co.uk", "", "first.last+tag@sub.example.co.uk"},
        {"!#$%&'*+-/=?^_`{|}~@x.io", "", "!#$%&'*+-/=?^_`{|}~@x.io"},
        {"\"a b\"@x.com", "", "\"a b\"@x.com"},
        {"\"a\\\"b\\\\c\"@x.com", "", "\"a\\\"b\\\\c\"@x.com"},
        {"\"a@b\"@x.com", "", "\"a@b\"@x.com"}, // the domain follows the last '@'
        {"u@[192.168.0.1]", "", "u@[192.168.0.1]"},
        {"u@[IPv6:2001:DB8::1]", "", "u@[ipv6:2001:db8::1]"},
        {"u@123.example-host.c0", "", "u@123.example-host.c0"},
        {"caf\xC3\xA9@b\xC3\xBC" "cher.de", "", "caf\xC3\xA9@b\xC3\xBC" "cher.de"},
        {"\xF0\x9F\x98\x80@x.com", "", "\xF0\x9F\x98\x80@x.com"},
        // Repairs: blanks, wrappings, the domain's letter case.
        {"  Joe@Example.COM \t", "", "Joe@example.com"},
        {"Name <B@Y.org>", "", "B@y.org"},
        {"\"Doe, John\" < j@x.org >", "", "j@x.org"},
        {"<c@d.io>", "", "c@d.io"},
        {"mailto:e@f.net", "", "e@f.net"},
        {"\tMailTo:E@F.net", "", "E@f.net"},
        {"Ann <MAILTO:ann@x.org>", "", "ann@x.org"},
        // Each reason, in the order of checking.
        {" \t ", "empty", ""},
        {"<>", "empty", ""},
        {"mailto:", "empty", ""},
        {"email", "no-at", ""},
        {"john.doe(at)gmail.com", "no-at", ""},
        {"@example.com", "user-empty", ""},
        {"@", "user-empty", ""},
        {"mary@", "domain-empty", ""},
        {"a b@", "domain-empty", ""},
        {"a b@c.com", "user-character", ""},
        {"a,b@c.com", "user-character", ""},
        {"a\"b@c.com", "user-character", ""},
        {"\"ab@c.com", "user-character", ""},
        {"\"a\"b\"@c.com", "user-character", ""},
        {"\"a\\\"@c.com", "user-character", ""}, // the closing quote is escaped
        {"\"a\tb\"@c.com", "user-character", ""},
        {".a@b.com", "user-dots", ""},
        {"a.@b.com", "user-dots", ""},
        {"a..b@localhost", "user-dots", ""},
        {"a@localhost", "domain-one-label", ""},
        {"a@-x", "domain-one-label", ""},
        {"a@-x.com", "domain-label", ""},
        {"a@x-.com", "domain-label", ""},
        {"a@x..com", "domain-label", ""},
        {"a@.x.com", "domain-label", ""},
        {"a@x.com.", "domain-label", ""},
        {"a@x_y.com", "domain-label", ""},
        {"a@x.c m", "domain-label", ""},
        {"a@[1.2.3]", "domain-label", ""},
        {"a@[1.2.3.256]", "domain-label", ""},
        {"a@[1.2.3.4", "domain-label", ""},
        {"a@[IPv6:zz::1]", "domain-label", ""},
        {"a@[IPv6:1.2.3.4]", "domain-label", ""},
        {"a@1.2.3.4", "domain-numeric", ""},
        {"a@x.123", "domain-numeric", ""},
        {"caf\xE9@x.fr", "bad-utf8", ""},
        {"a@x\xC3.fr", "bad-utf8", ""},
        {"\xC0\xAF@x.fr", "bad-utf8", ""},             // overlong
        {"\xED\xA0\x80@x.fr", "bad-utf8", ""},         // a surrogate
        {"\xF4\x90\x80\x80@x.fr", "bad-utf8", ""},     // past U+10FFFF
        {"a\xE2\x82@x.fr", "bad-utf8", ""},            // cut short
        // Lengths at and past each limit.
        {user64 + "@x.com", "", user64 + "@x.com"},
        {user64 + "u@x.com", "user-too-long", ""},
        {user64 + "@" + Domain(189), "", user64 + "@" + Domain(189)},
        {user64 + "@" + Domain(190), "too-long", ""},
        {"a@" + Label('l', 63) + ".com", "", "a@" + Label('l', 63) + ".com"},
        {"a@" + Label('l', 64) + ".com", "domain-label", ""},
        // A domain past its 253 bytes makes the address longer than 254: too-long comes first.
        {"u@" + Domain(253), "too-long", ""},
        {"u@" + Domain(254), "too-long", ""},
        // The first rule broken decides.
        {user64 + "u@x", "user-too-long", ""},
        {"a b..@x", "user-character", ""},
        {".a@-x", "user-dots", ""},
        {"a@-x\xFF", "domain-one-label", ""},
        {"\xFF@x.123", "domain-numeric", ""},
    };
}

TEST(AddressRule, EachCaseAsTheRuleSays)
{
    for (const RuleCase& c : RuleCases()) {
        CAddressRule::Shape shape;
        const CAddressRule::Fault fault = CAddressRule::Check(CAddressRule::Unwrap(c.email), shape);
        const char* code = CAddressRule::Code(fault);
        EXPECT_EQ(code ? code : "", c.code) << c.email;
    }
}

// The rule written the plain way, part by part, to hold the engine's against.
bool IsUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : c >= 0xC0 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF8 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        std::uint32_t code = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = code << 6 | (d & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

bool AsciiAlnum(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string UserFault(const std::string& user)
{
    if (user[0] == '"') {
        if (user.size() < 2 || user.back() != '"')
            return "user-character";
        const std::string inner = user.substr(1, user.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            const auto c = static_cast<unsigned char>(inner[i]);
            if (c == '\\' && i + 1 < inner.size() && inner[i + 1] >= 0x20 && inner[i + 1] <= 0x7E)
                ++i;
            else if (c == '\\' || c == '"' || c < 0x20 || c == 0x7F)
                return "user-character";
        }
        return "";
    }
    for (unsigned char c : user)
        if (!AsciiAlnum(c) && c < 0x80 && std::string("!#$%&'*+-/=?^_`{|}~.").find(char(c)) == std::string::npos)
            return "user-character";
    if (user.front() == '.' || user.back() == '.' || user.find("..") != std::string::npos)
        return "user-dots";
    return "";
}

std::string DomainFault(const std::string& domain)
{
    if (domain[0] == '[') {
        unsigned char bytes[16];
        const std::string inner = domain.size() >= 2 && domain.back() == ']' ? domain.substr(1, domain.size() - 2) : "";
        const bool tagged = inner.size() > 5 && (inner.substr(0, 5) == "IPv6:" || inner.substr(0, 5) == "ipv6:" ||
                                                 inner.substr(0, 5) == "IPV6:" || inner.substr(0, 5) == "ipV6:");
        const bool ok = tagged ? inet_pton(AF_INET6, inner.substr(5).c_str(), bytes) == 1
                               : !inner.empty() && inet_pton(AF_INET, inner.c_str(), bytes) == 1;
        return ok && inner.find('\0') == std::string::npos ? "" : "domain-label";
    }
    std::vector<std::string> labels(1);
    for (char c : domain) {
        if (c == '.')
            labels.emplace_back();
        else
            labels.back().push_back(c);
    }
    if (labels.size() < 2)
        return "domain-one-label";
    for (const std::string& l : labels) {
        if (l.empty() || l.size() > 63 || l.front() == '-' || l.back() == '-')
            return "domain-label";
        for (unsigned char c : l)
            if (!AsciiAlnum(c) && c != '-' && c < 0x80)
                return "domain-label";
    }
    if (labels.back().find_first_not_of("0123456789") == std::string::npos)
        return "domain-numeric";
    return "";
}

std::string PlainRule(const std::string& a)
{
    const std::size_t sign = a.rfind('@');
    if (a.empty())
        return "empty";
    if (sign == std::string::npos)
        return "no-at";
    const std::string user = a.substr(0, sign), domain = a.substr(sign + 1);
    if (user.empty())
        return "user-empty";
    if (domain.empty())
        return "domain-empty";
    if (a.size() > 254)
        return "too-long";
    if (user.size() > 64)
        return "user-too-long";
    if (std::string fault = UserFault(user); !fault.empty())
        return fault;
    if (domain.size() > 253)
        return "domain-too-long";
    if (std::string fault = DomainFault(domain); !fault.empty())
        return fault;
    return IsUtf8(a) ? "" : "bad-utf8";
}

TEST(AddressRule, AgreesWithThePlainRuleOnRandomTexts)
{
    // Bytes that the rule tells apart, the common ones more often; texts up to 80 bytes, some of
    // them made of an address and a change.
    const std::string alphabet = std::string("aaaabbcXYZ0019....---@@_+!\"\\[]: \t~,\x80\xA9\xC3\xE2\xFF", 40) +
                                 std::string(1, '\0');
    std::mt19937 random(7);
    int tested = 0;
    for (int i = 0; i < 300000; ++i) {
        std::string text;
        if (i % 2) {
            text = "user" + std::to_string(i % 97) + "@host" + std::to_string(i % 13) + ".example.com";
            const std::size_t at = random() % text.size();
            text[at] = alphabet[random() % alphabet.size()];
            if (i % 3 == 0)
                text.insert(random() % text.size(), 1, alphabet[random() % alphabet.size()]);
        } else {
            const std::size_t length = 1 + random() % 80;
            for (std::size_t k = 0; k < length; ++k)
                text += alphabet[random() % alphabet.size()];
        }
        // Read where it stands (with room behind it) and from a copy.
        const std::string room = text + std::string(64, 'x');
        for (const char* end : {static_cast<const char*>(nullptr), room.data() + room.size()}) {
            CAddressRule::Shape shape;
            const char* code = CAddressRule::Code(CAddressRule::Check({room.data(), text.size()}, shape, end));
            ASSERT_EQ(code ? code : "", PlainRule(text)) << testing::PrintToString(text);
            if (!code) {
                const std::size_t at = text.rfind('@');
                EXPECT_EQ(shape.at, at);
                EXPECT_EQ(shape.upperUser, text.substr(0, at).find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos);
                EXPECT_EQ(shape.upperDomain, text.substr(at).find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos);
                ++tested;
            }
        }
    }
    // Enough of them are addresses for the shape to be tested.
    EXPECT_GT(tested, 10000);
}

TEST(AddressRule, CodesInTheirOrder)
{
    std::vector<std::string> codes;
    for (std::size_t f = 1; f <= CAddressRule::kFaults; ++f)
        codes.push_back(CAddressRule::Code(CAddressRule::Fault(f)));
    EXPECT_EQ(codes, (std::vector<std::string>{"empty", "no-at", "user-empty", "domain-empty", "too-long",
                                               "user-too-long", "user-character", "user-dots", "domain-too-long",
                                               "domain-one-label", "domain-label", "domain-numeric", "bad-utf8"}));
}

struct CleanRun {
    test::TempDir dir;
    test::JobRunner run{dir};
    explicit CleanRun(const std::string& list)
    {
        WriteFile(dir.File("in"), list);
        WriteFile(dir.File("out"), "old\n");
        run.options.inputFile = dir.File("in");
        run.options.outputFile = dir.File("out");
        run.options.clean = true;
    }
    std::string Out() const { return ReadFile(dir.File("out")); }
    const CActionResult& Result() const { return run.job.Report().actions.at(0); }
};

TEST(CleanAction, WritesWhatTheRuleKeepsAndCountsTheReasons)
{
    for (const char* lineEnd : {"\n", "\r\n"}) {
        std::string list, expected;
        std::map<std::string, std::uint64_t> reasons;
        std::uint64_t kept = 0, repaired = 0;
        for (const RuleCase& c : RuleCases()) {
            list += c.email + lineEnd;
            if (c.code.empty()) {
                expected += c.kept + lineEnd;
                ++kept;
                repaired += c.kept != c.email;
            } else {
                ++reasons[c.code];
            }
        }
        // Blocks of 300 bytes: lines cut at every place of a block.
        for (std::size_t block : {std::size_t(300), CJobTuning::kListBlockSize}) {
            CleanRun clean(list);
            clean.run.options.tuning.listBlockSize = block;
            ASSERT_EQ(clean.run.Run(), "");
            EXPECT_EQ(clean.Out(), expected) << block;
            const std::uint64_t checked = RuleCases().size();
            EXPECT_EQ(clean.run.Results(), CResultsText::Format("Clean up list:\n%zu email(s) checked, %zu invalid "
                                                                "removed, %zu repaired\n\n",
                                                                std::size_t(checked), std::size_t(checked - kept),
                                                                std::size_t(repaired)));
            const auto& got = clean.Result().reasons;
            const std::map<std::string, std::uint64_t> counted(got.begin(), got.end());
            EXPECT_EQ(counted, reasons);
            EXPECT_TRUE(test::NoTempFiles(clean.dir));
        }
    }
}

TEST(CleanAction, ReasonsComeInTheRuleOrder)
{
    CleanRun clean("x\xFF@a.com\na@b\nb@1.2\nnothing\n@x\n");
    ASSERT_EQ(clean.run.Run(), "");
    EXPECT_EQ(clean.Out(), "");
    EXPECT_EQ(clean.Result().reasons,
              (std::vector<std::pair<std::string, std::uint64_t>>{
                  {"no-at", 1}, {"user-empty", 1}, {"domain-one-label", 1}, {"domain-numeric", 1}, {"bad-utf8", 1}}));
}

TEST(CleanAction, ListThatNeedsNoChangeComesOutAsItWas)
{
    for (const char* lineEnd : {"\n", "\r\n"}) {
        std::string list;
        for (int i = 0; i < 3000; ++i)
            list += "user" + std::to_string(i) + ".x+" + std::to_string(i % 7) + "@host" + std::to_string(i % 13) +
                    ".example" + lineEnd;
        for (std::size_t block : {std::size_t(64), std::size_t(1000), CJobTuning::kListBlockSize}) {
            CleanRun clean(list);
            clean.run.options.tuning.listBlockSize = block;
            ASSERT_EQ(clean.run.Run(), "");
            EXPECT_TRUE(clean.Out() == list) << block;
            EXPECT_EQ(clean.Result().repaired, 0u);
            EXPECT_EQ(clean.Result().processed, 3000u);
        }
    }
}

TEST(CleanAction, KeptLinesTakeTheListsLineEnd)
{
    struct Case {
        const char* name;
        std::string list;
        std::string expected;
        std::uint64_t repaired;
    };
    const std::vector<Case> cases = {
        // The first line end decides; a line end is no repair.
        {"CR LF list", "A@X.COM \r\nb@y.com\nbad\r\nc@d.org", "A@x.com\r\nb@y.com\r\nc@d.org\r\n", 1},
        {"LF list", "b@y.com\nA@X.COM \r\nc@d.org\r\nbad\n", "b@y.com\nA@x.com\nc@d.org\n", 1},
        // Empty lines, and lines of a CR alone, are skipped and not checked; blanks are checked.
        {"empty lines", "\n\r\na@b.com\n\n  \n\r\n", "a@b.com\n", 0},
        {"last line ends in CR", "a@b.com\r\nc@D.com\r", "a@b.com\r\nc@d.com\r\n", 1},
    };
    for (const Case& c : cases) {
        CleanRun clean(c.list);
        ASSERT_EQ(clean.run.Run(), "") << c.name;
        EXPECT_EQ(clean.Out(), c.expected) << c.name;
        EXPECT_EQ(clean.Result().repaired, c.repaired) << c.name;
    }
    CleanRun blanks("\n\r\na@b.com\n\n  \n\r\n");
    ASSERT_EQ(blanks.run.Run(), "");
    EXPECT_EQ(blanks.Result().processed, 2u);
    EXPECT_EQ(blanks.Result().reasons, (std::vector<std::pair<std::string, std::uint64_t>>{{"empty", 1}}));
}

TEST(CleanAction, LowerCasesUserNamesOnRequest)
{
    const std::string list = "Joe.Doe@Example.COM\njoe@x.com\n\"Q\"@X.COM\n";
    CleanRun plain(list);
    ASSERT_EQ(plain.run.Run(), "");
    EXPECT_EQ(plain.Out(), "Joe.Doe@example.com\njoe@x.com\n\"Q\"@x.com\n");
    EXPECT_EQ(plain.Result().repaired, 2u);

    CleanRun lower(list);
    lower.run.options.lowerCaseUsers = true;
    ASSERT_EQ(lower.run.Run(), "");
    EXPECT_EQ(lower.Out(), "joe.doe@example.com\njoe@x.com\n\"q\"@x.com\n");
    EXPECT_EQ(lower.Result().repaired, 2u);
}

TEST(CleanAction, ManyChangedLinesAmongKeptOnes)
{
    // Changed and unchanged lines in turn: thousands of ranges, staged bytes far past one
    // staging buffer, in one block.
    std::string list, expected;
    for (int i = 0; i < 200000; ++i) {
        const std::string n = std::to_string(i);
        list += (i % 2 ? "u" + n + "@x.com\n" : " U" + n + "@X.COM\n");
        expected += (i % 2 ? "u" + n + "@x.com\n" : "U" + n + "@x.com\n");
    }
    CleanRun clean(list);
    ASSERT_EQ(clean.run.Run(), "");
    EXPECT_TRUE(clean.Out() == expected);
    EXPECT_EQ(clean.Result().repaired, 100000u);
}

TEST(CleanAction, CancelLeavesTheTargetAsItWas)
{
    test::TempDir dir;
    test::CancellingRunner run(dir, "email(s) checked", 2);
    std::string list;
    for (int i = 0; i < 100; ++i)
        list += " U" + std::to_string(i) + "@X.COM\n";
    WriteFile(dir.File("in"), list);
    WriteFile(dir.File("out"), "old\n");
    run.options.inputFile = dir.File("in");
    run.options.outputFile = dir.File("out");
    run.options.clean = true;
    run.options.tuning.listBlockSize = 64;
    run.Run();
    EXPECT_TRUE(run.sink.Has(JobEventKind::Done));
    EXPECT_EQ(ReadFile(dir.File("out")), "old\n");
    EXPECT_EQ(run.Results(), "Clean up list:\n");
    EXPECT_TRUE(test::NoTempFiles(dir));
}

TEST(CleanAction, FirstInChainsWithFilterSortAndSplit)
{
    const std::string list = "Zed@Beta.example \n<amy@alpha.example>\nspam@JUNK.example\nzed@beta.EXAMPLE\n"
                             "no address\nmailto:bob@beta.example\n\tamy@ALPHA.example\n";
    // Cleaned first, the filter sees the lower-cased domain and the dedupe the trimmed,
    // lower-cased lines.
    {
        CleanRun clean(list);
        clean.run.options.lowerCaseUsers = true;
        WriteFile(clean.dir.File("filter"), "junk.example\n");
        clean.run.options.filterFile = clean.dir.File("filter");
        clean.run.options.order = ListOrder::ByDomain;
        clean.run.options.removeDuplicates = true;
        ASSERT_EQ(clean.run.Run(), "");
        EXPECT_EQ(clean.Out(), "amy@alpha.example\nbob@beta.example\nzed@beta.example\n");
        EXPECT_EQ(clean.run.Results(),
                  "Clean up list:\n7 email(s) checked, 1 invalid removed, 6 repaired\n\n"
                  "Filter list:\n1 email(s) denied from the list of 6 emails while filtering\n\n"
                  "Sort list by domain:\n5 email(s) sorted by domain then by username\n2 duplicate(s) found\n\n");
    }
    {
        CleanRun clean(list);
        clean.run.options.removeDuplicates = true;
        clean.run.options.split = CJobOptions::Split{SplitMode::ByEmails, 2};
        clean.run.options.outputFile = clean.dir.File("out.txt");
        ASSERT_EQ(clean.run.Run(), "");
        EXPECT_EQ(ReadFile(clean.dir.File("out.txt")), "Zed@beta.example\namy@alpha.example\nspam@junk.example\n"
                                                       "bob@beta.example\n");
        EXPECT_EQ(ReadFile(clean.dir.File("out1.txt")), "Zed@beta.example\namy@alpha.example\n");
        EXPECT_EQ(ReadFile(clean.dir.File("out2.txt")), "spam@junk.example\nbob@beta.example\n");
        EXPECT_EQ(ReadFile(clean.dir.File("in")), list);
    }
}

} // namespace
