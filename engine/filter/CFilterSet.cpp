#include "filter/CFilterSet.h"

#include "filter/CFilterMatcher.h"
#include "list/EmailText.h"

#include <algorithm>

namespace {

char Upper(char c)
{
    return static_cast<unsigned char>(c - 'a') < 26 ? char(c - 32) : c;
}

} // namespace

std::string_view CFilterSet::PrepareKey(FilterMatch mode, char* text, std::size_t length, bool& notDomain, bool fold)
{
    notDomain = false;
    std::string_view key = emailtext::Trimmed({text, length});
    if (mode == FilterMatch::Domain && !key.empty() && key.front() == '@')
        key.remove_prefix(1);
    if (mode == FilterMatch::User && !key.empty() && key.back() == '@')
        key.remove_suffix(1);
    if (mode == FilterMatch::Domain && key.find('@') != std::string_view::npos)
        notDomain = true;
    if (!fold)
        return key;
    // The key lies in the caller's buffer: it is folded where it is.
    char* bytes = text + (key.data() - text);
    if (mode == FilterMatch::Substring) {
        for (std::size_t i = 0; i < key.size(); ++i)
            bytes[i] = Upper(bytes[i]);
    } else {
        emailtext::FoldInto(key, bytes);
    }
    return key;
}

void CFilterSet::Shape::Add(std::string_view key)
{
    if (key.empty())
        return;
    ++m_lines;
    if (m_mode == FilterMatch::Substring)
        m_substring.Add(key.size());
    if (m_mode != FilterMatch::Substring || m_exact.Positions())
        m_exact.Add(key.size());
}

CFilterSet::Shape CFilterSet::Shape::Bound(FilterMatch mode, bool positions, std::uint64_t lines,
                                           std::uint64_t bytes)
{
    Shape shape(mode, positions);
    shape.m_lines = lines;
    // A key of n bytes takes at most n + 1 bytes of its line's (its line end, or the end of the
    // file), and 4 more past 254 bytes.
    shape.m_exact.AddBound(lines, bytes + 1 + 4 * (bytes / 255 + 1));
    return shape;
}

bool CFilterSet::Shape::FitsWith(std::string_view key, std::uint64_t budget) const
{
    if (m_mode == FilterMatch::Substring) {
        Shape grown = *this;
        grown.Add(key);
        return grown.Indexable() && grown.Memory() <= budget;
    }
    // Only the exact set's two sizes change: no copy of the whole shape for every line.
    CExactSet::Size grown = m_exact;
    grown.Add(key.size());
    return grown.Indexable() && grown.Memory() <= budget;
}

std::uint64_t CFilterSet::Shape::Memory() const
{
    std::uint64_t bytes = m_exact.Memory();
    if (m_mode == FilterMatch::Substring) {
        // The short-line tables are the same whatever the lines: counted apart.
        bytes += m_substring.Memory();
        if (m_substring.HasLength(2))
            bytes -= CFilterShape::Pages(8192);
        if (m_substring.HasLength(3))
            bytes -= CFilterShape::Pages(std::uint64_t(1) << 21);
    }
    return bytes;
}

bool CFilterSet::Shape::Indexable() const
{
    return m_exact.Indexable() && (m_mode != FilterMatch::Substring || m_substring.Indexable());
}

CFilterSet::CFilterSet(const Shape& shape) : m_mode(shape.m_mode), m_exact(shape.m_exact)
{
    if (m_mode == FilterMatch::Substring)
        m_substring = std::make_unique<CFilterMatcher>(shape.m_substring);
}

CFilterSet::~CFilterSet() = default;

bool CFilterSet::Add(std::string_view key, std::uint64_t position)
{
    if (key.empty())
        return true;
    if (m_mode != FilterMatch::Substring)
        return m_exact.Add(key, position, true);
    if (!m_substring->Add(key))
        return false;
    if (m_exact.Memory() == 0)
        return true;
    const auto length = std::uint32_t(key.size());
    auto at = std::lower_bound(m_lengths.begin(), m_lengths.end(), length);
    if (at == m_lengths.end() || *at != length)
        m_lengths.insert(at, length);
    return m_exact.Add(key, position);
}

bool CFilterSet::Fill(const CExactSet::NextString& next)
{
    if (m_mode != FilterMatch::Substring)
        return m_exact.Fill(next, true);
    std::string_view key;
    std::uint64_t position = 0;
    while (next(key, position))
        if (!Add(key, position))
            return false;
    return true;
}

void CFilterSet::Build()
{
    if (m_substring)
        m_substring->Build();
    m_exact.Build();
}

std::uint64_t CFilterSet::Memory() const
{
    return m_exact.Memory() + (m_substring ? m_substring->Memory() : 0);
}

bool CFilterSet::FoldedKey(std::string_view email, std::string_view& key, std::vector<char>& buffer) const
{
    std::string_view part = emailtext::Trimmed(email);
    if (m_mode != FilterMatch::Address) {
        const std::size_t at = emailtext::LastAt(part);
        if (at == std::string_view::npos)
            return false;
        part = m_mode == FilterMatch::Domain ? part.substr(at + 1) : part.substr(0, at);
    }
    if (buffer.size() < part.size())
        buffer.resize(part.size());
    emailtext::FoldInto(part, buffer.data());
    key = {buffer.data(), part.size()};
    return true;
}

void CFilterSet::Prefetch(std::string_view email, Scratch& scratch) const
{
    std::string_view key;
    if (m_mode != FilterMatch::Substring && FoldedKey(email, key, scratch.ahead))
        m_exact.Prefetch(key);
}

std::uint64_t CFilterSet::FindDomain(std::string_view domain, bool first) const
{
    std::uint64_t best = kNone;
    for (;;) {
        if (!domain.empty()) {
            const std::uint64_t found = m_exact.Find(domain);
            if (found != kNone && !first)
                return found;
            best = std::min(best, found);
        }
        const std::size_t dot = domain.find('.');
        if (dot == std::string_view::npos)
            return best;
        domain.remove_prefix(dot + 1);
    }
}

bool CFilterSet::Matches(std::string_view email, Scratch& scratch) const
{
    if (m_mode == FilterMatch::Substring)
        return m_substring->Matches(email.data(), email.size());
    std::string_view key;
    if (!FoldedKey(email, key, scratch.key))
        return false;
    return m_mode == FilterMatch::Domain ? FindDomain(key, false) != kNone : m_exact.Contains(key);
}

std::uint64_t CFilterSet::FirstMatch(std::string_view email)
{
    if (m_mode == FilterMatch::Substring)
        return FirstSubstring(email);
    std::string_view key;
    if (!FoldedKey(email, key, m_folded))
        return kNone;
    return m_mode == FilterMatch::Domain ? FindDomain(key, true) : m_exact.Find(key);
}

std::uint64_t CFilterSet::FirstSubstring(std::string_view email)
{
    // Every piece of the email as long as some key: rare work, done for dropped emails only.
    if (m_folded.size() < email.size())
        m_folded.resize(email.size());
    for (std::size_t i = 0; i < email.size(); ++i)
        m_folded[i] = Upper(email[i]);
    std::uint64_t best = kNone;
    for (std::size_t i = 0; i < email.size(); ++i) {
        for (const std::uint32_t length : m_lengths) {
            if (length > email.size() - i)
                break;
            best = std::min(best, m_exact.Find({m_folded.data() + i, length}));
        }
    }
    return best;
}
