#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Answers "does this text contain any of the patterns", ignoring the case of ASCII letters,
// with one Aho-Corasick automaton built once over all patterns. Patterns are given already
// upper-cased; texts are folded while they are scanned, so they are never copied.
// Memory: the pattern bytes plus about 20 bytes per trie node (at most one node per pattern byte).
class CFilterMatcher {
public:
    void Add(std::string_view pattern);
    void Build();
    bool Empty() const { return m_patternCount == 0; }
    std::size_t PatternCount() const { return m_patternCount; }
    std::size_t NodeCount() const { return m_nodes.size(); }

    bool Matches(const char* text, std::size_t length) const
    {
        if (m_patternCount == 0)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        const auto* end = p + length;
        std::uint32_t state = 0;
        for (; p < end; ++p) {
            unsigned char c = kUpper[*p];
            for (;;) {
                if (state == 0) {
                    state = m_rootNext[c];
                    break;
                }
                std::uint32_t next = Child(state, c);
                if (next != kNone) {
                    state = next;
                    break;
                }
                state = m_nodes[state].fail;
            }
            if (m_nodes[state].output)
                return true;
        }
        return false;
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static const std::array<unsigned char, 256> kUpper;

    struct Node {
        std::uint32_t fail;
        std::uint32_t first; // the only child when count is 1, else the first of its edges
        std::uint16_t count;
        unsigned char label; // label of the only child
        bool output;         // a pattern ends here or at a suffix of this node's text
    };

    std::uint32_t Child(std::uint32_t state, unsigned char c) const
    {
        const Node& n = m_nodes[state];
        if (n.count == 1)
            return n.label == c ? n.first : kNone;
        const unsigned char* labels = m_edgeLabels.data() + n.first;
        for (std::uint32_t i = 0; i < n.count; ++i) {
            if (labels[i] == c)
                return m_edgeTargets[n.first + i];
            if (labels[i] > c)
                break;
        }
        return kNone;
    }

    std::string m_patternBytes;
    std::vector<std::pair<std::size_t, std::size_t>> m_patterns;
    std::size_t m_patternCount = 0;
    std::vector<Node> m_nodes;
    std::vector<unsigned char> m_edgeLabels;
    std::vector<std::uint32_t> m_edgeTargets;
    std::array<std::uint32_t, 256> m_rootNext{};
};
