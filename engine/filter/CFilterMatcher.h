#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <cstring>
#include <vector>

// Answers "does this text contain any of the patterns", ignoring the case of ASCII letters,
// with one Aho-Corasick automaton built once over all patterns. Patterns are given already
// upper-cased; texts are folded while they are scanned, so they are never copied.
// Memory: the pattern bytes plus about 20 bytes per trie node (at most one node per pattern byte).
class CFilterMatcher {
public:
    void Add(std::string_view pattern);
    void Build();
    bool Empty() const { return m_patterns.empty(); }
    std::size_t PatternCount() const { return m_patterns.size(); }
    std::size_t NodeCount() const { return m_nodes.size(); }

    // Lines up to kShortText bytes (every real email) go through a q-gram sieve: a 4-byte window
    //  that starts no pattern is passed over after one bit test, and only the few windows left
    // are checked by walking the trie. Longer texts use the automaton with failure links
    // (built on first need), which is linear whatever the patterns.
    bool Matches(const char* text, std::size_t length) const
    {
        if (m_patterns.empty())
            return false;
        if (length > kShortText)
            return MatchesLong(text, length);
        unsigned char folded[kShortText + 8];
        for (std::size_t i = 0; i < length; ++i)
            folded[i] = kUpper[static_cast<unsigned char>(text[i])];
        return MatchesFolded(folded, length);
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::size_t kShortText = 4096;
    static constexpr unsigned kSieveBits = 21;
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

    static std::uint32_t SieveSlot(const unsigned char* p)
    {
        return (Gram(p) * 0x2545F491u) >> (32 - kSieveBits);
    }
    static std::uint32_t Gram(const unsigned char* p)
    {
        std::uint32_t gram;
        std::memcpy(&gram, p, sizeof gram);
        return gram;
    }
    // The trie node reached by a 4-byte pattern start, 0 when no pattern starts so.
    std::uint32_t GramNode(std::uint32_t gram) const
    {
        for (std::size_t slot = (gram * 0x9E3779B1u) & m_gramMask;; slot = (slot + 1) & m_gramMask) {
            const GramSlot& g = m_grams[slot];
            if (g.node == 0 || g.gram == gram)
                return g.node;
        }
    }
    bool MatchesFolded(const unsigned char* text, std::size_t length) const;
    bool MatchesLong(const char* text, std::size_t length) const;
    // Walks the trie from `state`, the node reached by text[0..depth): true when a pattern
    // begins at text[0].
    bool PatternFrom(std::uint32_t state, const unsigned char* text, std::size_t depth, std::size_t length) const;
    void BuildGramTable();
    void BuildFailLinks() const;
    // The automaton's move on `c` from `state`, following failure links (which must be built).
    std::uint32_t Step(std::uint32_t state, unsigned char c) const;

    std::string m_patternBytes;
    std::vector<std::pair<std::size_t, std::size_t>> m_patterns;
    mutable std::vector<Node> m_nodes; // failure links are filled in lazily
    std::vector<unsigned char> m_edgeLabels;
    std::vector<std::uint32_t> m_edgeTargets;
    std::array<std::uint32_t, 256> m_rootNext{};
    // Patterns shorter than the sieve's window, looked up directly.
    std::array<bool, 256> m_single{};
    std::vector<std::uint64_t> m_double; // 65536 bits, when two-byte patterns exist
    std::vector<std::uint64_t> m_triple; // 2^24 bits, when three-byte patterns exist
    std::vector<std::uint64_t> m_sieve; // 2^kSieveBits bits: hashed first 4 bytes of longer patterns
    struct GramSlot {
        std::uint32_t gram;
        std::uint32_t node;
    };
    std::vector<GramSlot> m_grams; // open addressing: first 4 bytes -> trie node at depth 4
    std::size_t m_gramMask = 0;
    bool m_hasSingle = false;
    // Failure links: only needed for texts longer than kShortText, so built on first use by the
    // worker (the matcher belongs to one thread).
    mutable bool m_failReady = false;
};
