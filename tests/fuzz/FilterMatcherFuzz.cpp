// libFuzzer target: the filter matcher against a plain substring test. The input is split at
// the first 0xFF byte into filter lines (before) and texts (after),
// each split at LF; NUL and every other byte are data. The lines are searched by one matcher,
// and by two that share them as the filter action's parts do (the text's first byte chooses
// where the first part ends).

#include "filter/CFilterMatcher.h"
#include "filter/CFilterShape.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

// A matcher measured for, then filled with, patterns [begin, end).
std::unique_ptr<CFilterMatcher> Build(const std::vector<std::string>& patterns, std::size_t begin, std::size_t end)
{
    CFilterShape shape;
    for (std::size_t i = begin; i < end; ++i)
        shape.Add(patterns[i].size());
    auto matcher = std::make_unique<CFilterMatcher>(shape);
    for (std::size_t i = begin; i < end; ++i)
        if (!matcher->Add(patterns[i]))
            std::abort();
    matcher->Build();
    if (matcher->Memory() != shape.Memory() || shape.Memory() > 8 * shape.Bytes() + CFilterShape::kFixedMemory)
        std::abort();
    return matcher;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('\xFF');
    if (cut == std::string::npos)
        return 0;
    std::vector<std::string> patterns;
    for (const auto& line : Lines(input.substr(0, cut))) {
        if (!line.empty())
            patterns.push_back(Upper(line));
    }
    const std::size_t split = cut + 1 < input.size() ? std::uint8_t(input[cut + 1]) % (patterns.size() + 1) : 0;
    auto whole = Build(patterns, 0, patterns.size());
    auto first = Build(patterns, 0, split);
    auto second = Build(patterns, split, patterns.size());
    for (const auto& text : Lines(input.substr(cut + 1))) {
        // Texts are scanned in segments of 4096 bytes; put the text behind a long run too.
        for (const std::string& t : {text, std::string(4090 + text.size() % 8, 'x') + text}) {
            std::string upper = Upper(t);
            bool expected = std::any_of(patterns.begin(), patterns.end(),
                                        [&](const std::string& p) { return upper.find(p) != std::string::npos; });
            if (whole->Matches(t.data(), t.size()) != expected ||
                (first->Matches(t.data(), t.size()) || second->Matches(t.data(), t.size())) != expected)
                std::abort();
        }
    }
    return 0;
}
