// libFuzzer target: part file names against a plain statement of the naming rule, for any base
// name bytes (percent signs, dots, slashes, non-UTF-8 included) and any part number.

#include "core/CPartNamePattern.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Expected(const std::string& base, std::uint64_t part)
{
    std::string number = std::to_string(part);
    std::size_t slash = base.rfind('/');
    std::size_t dot = base.rfind('.');
    long s = slash == std::string::npos ? -1 : long(slash);
    long d = dot == std::string::npos ? -1 : long(dot);
    if (d <= s)
        return base + "." + number;
    if (d == s + 1 || d == long(base.size()) - 1)
        return base + (base.back() == '.' ? "" : ".") + number;
    return base.substr(0, std::size_t(d)) + number + base.substr(std::size_t(d));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    std::uint64_t part;
    std::memcpy(&part, data, sizeof part);
    part = part % 1000000000000ull + 1;
    std::string base(reinterpret_cast<const char*>(data + 8), size - 8);
    if (base.empty())
        return 0;
    CPartNamePattern pattern(base);
    if (pattern.Name(part) != Expected(base, part) || pattern.Name(1) != Expected(base, 1))
        std::abort();
    return 0;
}
