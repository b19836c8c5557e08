#include "core/CResultsText.h"

#include <cstdarg>
#include <cstdio>

std::string CResultsText::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? std::size_t(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

std::string CResultsText::DurationPhrase(std::uint32_t ms)
{
    std::uint32_t f = ms % 1000, s = (ms / 1000) % 60, m = (ms / 60000) % 60, h = ms / 3600000;
    std::string p;
    if (f != 0) {
        std::string digits = Format("%03u", f);
        while (digits.back() == '0')
            digits.pop_back();
        p = "." + digits + " seconds";
    }
    if (s != 0)
        p = p.empty() ? std::to_string(s) + " second(s)" : std::to_string(s) + p;
    else if (!p.empty())
        p = "0" + p;
    auto join = [&p](std::uint32_t value, const char* unit) {
        std::string part = std::to_string(value) + " " + unit + (value > 1 ? "s" : "");
        p = p.empty() ? part : part + " " + p;
    };
    if (m != 0)
        join(m, "minute");
    if (h != 0)
        join(h, "hour");
    return p.empty() ? "0 ms" : p;
}
