#include "actions/CPartNamePattern.h"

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
