// libFuzzer target: the filter matcher against a plain substring test. The input is split at
// the first 0xFF byte into filter lines (before) and texts (after),
// each split at LF; NUL and every other byte are data.

#include "filter/CFilterMatcher.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t lf; (lf = s.find('\n', start)) != std::string::npos; start = lf + 1)
        out.push_back(s.substr(start, lf - start));
    out.push_back(s.substr(start));
    return out;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('\xFF');
    if (cut == std::string::npos)
        return 0;
    std::vector<std::string> patterns;
    CFilterMatcher matcher;
    for (const auto& line : Lines(input.substr(0, cut))) {
        if (line.empty())
            continue;
        patterns.push_back(Upper(line));
        matcher.Add(patterns.back());
    }
    matcher.Build();
    for (const auto& text : Lines(input.substr(cut + 1))) {
        // Long texts take the automaton path; repeat short ones to reach it too.
        for (const std::string& t : {text, text.size() > 0 ? std::string(5000 / text.size() + 1, 'x') + text : text}) {
            std::string upper = Upper(t);
            bool expected = std::any_of(patterns.begin(), patterns.end(),
                                        [&](const std::string& p) { return upper.find(p) != std::string::npos; });
            if (matcher.Matches(t.data(), t.size()) != expected)
                std::abort();
        }
    }
    return 0;
}
