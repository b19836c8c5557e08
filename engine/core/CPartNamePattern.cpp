#include "core/CPartNamePattern.h"

CPartNamePattern::CPartNamePattern(const std::string& base)
{
    const std::size_t slash = base.rfind('/');
    const std::size_t dot = base.rfind('.');
    const bool noDot = dot == std::string::npos || (slash != std::string::npos && dot < slash);
    const bool leadingDot = !noDot && dot == (slash == std::string::npos ? 0 : slash + 1);
    const bool trailingDot = !noDot && dot + 1 == base.size();
    if (noDot) {
        m_head = base + ".";
    } else if (leadingDot || trailingDot) {
        m_head = base;
        if (!trailingDot)
            m_head += '.';
    } else {
        m_head = base.substr(0, dot);
        m_tail = base.substr(dot);
    }
}

std::string CPartNamePattern::Name(std::uint64_t part) const
{
    return m_head + std::to_string(part) + m_tail;
}

bool CPartNamePattern::IsPartName(const std::string& name) const
{
    if (name.size() <= m_head.size() + m_tail.size() || name.compare(0, m_head.size(), m_head) != 0 ||
        name.compare(name.size() - m_tail.size(), m_tail.size(), m_tail) != 0)
        return false;
    const std::string number = name.substr(m_head.size(), name.size() - m_head.size() - m_tail.size());
    return number.find_first_not_of("0123456789") == std::string::npos && number[0] != '0';
}
