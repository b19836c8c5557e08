#include "filter/CFilterMatcher.h"

#include <algorithm>

const std::array<unsigned char, 256> CFilterMatcher::kUpper = [] {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)] = (i >= 'a' && i <= 'z') ? static_cast<unsigned char>(i - 32) : static_cast<unsigned char>(i);
    return table;
}();

void CFilterMatcher::Add(std::string_view pattern)
{
    if (pattern.empty())
        return;
    m_patterns.emplace_back(m_patternBytes.size(), pattern.size());
    m_patternBytes.append(pattern);
}

void CFilterMatcher::Build()
{
    m_nodes.clear();
    m_edgeLabels.clear();
    m_edgeTargets.clear();
    m_rootNext.fill(0);
    if (m_patterns.empty())
        return;

    auto view = [this](const std::pair<std::size_t, std::size_t>& p) {
        return std::string_view(m_patternBytes).substr(p.first, p.second);
    };
    // Inserted in sorted order, a pattern shares its longest common prefix with the one before
    // it, so the trie is built along one path, children arrive in label order, and a node's
    // single child is created right after it: chains lie contiguously in memory.
    std::sort(m_patterns.begin(), m_patterns.end(),
              [&](const auto& a, const auto& b) { return view(a) < view(b); });

    struct Edge {
        std::uint32_t parent;
        std::uint32_t child;
        unsigned char label;
    };
    std::vector<Edge> edges;
    std::vector<std::uint32_t> path{0};
    std::vector<char> terminal{false};
    std::string_view previous;
    for (const auto& p : m_patterns) {
        std::string_view s = view(p);
        std::size_t common = 0;
        std::size_t limit = std::min(previous.size(), s.size());
        while (common < limit && previous[common] == s[common])
            ++common;
        path.resize(common + 1);
        for (std::size_t i = common; i < s.size(); ++i) {
            auto id = std::uint32_t(terminal.size());
            terminal.push_back(false);
            edges.push_back({path.back(), id, static_cast<unsigned char>(s[i])});
            path.push_back(id);
        }
        terminal[path.back()] = true;
        previous = s;
    }

    const std::size_t nodeCount = terminal.size();
    m_nodes.assign(nodeCount, Node{0, 0, 0, 0, false});
    // Edges were created in (parent first seen, label) order per parent; group them by parent.
    std::vector<std::uint32_t> counts(nodeCount + 1, 0);
    for (const Edge& e : edges)
        ++counts[e.parent + 1];
    for (std::size_t i = 1; i <= nodeCount; ++i)
        counts[i] += counts[i - 1];
    m_edgeLabels.assign(edges.size(), 0);
    m_edgeTargets.assign(edges.size(), 0);
    std::vector<std::uint32_t> fillAt(counts.begin(), counts.end() - 1);
    for (const Edge& e : edges) {
        std::uint32_t at = fillAt[e.parent]++;
        m_edgeLabels[at] = e.label;
        m_edgeTargets[at] = e.child;
    }
    for (std::size_t n = 0; n < nodeCount; ++n) {
        Node& node = m_nodes[n];
        node.output = terminal[n] != 0;
        node.count = static_cast<std::uint16_t>(counts[n + 1] - counts[n]);
        node.first = counts[n];
        if (node.count == 1) {
            node.label = m_edgeLabels[counts[n]];
            node.first = m_edgeTargets[counts[n]];
        }
    }
    for (std::uint32_t i = counts[0]; i < counts[1]; ++i)
        m_rootNext[m_edgeLabels[i]] = m_edgeTargets[i];

    m_single.fill(false);
    m_hasSingle = false;
    m_double.clear();
    m_triple.clear();
    m_sieve.clear();
    m_failReady = false;
    for (const auto& p : m_patterns) {
        const auto* b = reinterpret_cast<const unsigned char*>(m_patternBytes.data() + p.first);
        if (p.second == 1) {
            m_single[b[0]] = m_hasSingle = true;
        } else if (p.second == 2) {
            if (m_double.empty())
                m_double.assign(65536 / 64, 0);
            std::uint32_t k = std::uint32_t(b[0]) << 8 | b[1];
            m_double[k >> 6] |= std::uint64_t(1) << (k & 63);
        } else if (p.second == 3) {
            if (m_triple.empty())
                m_triple.assign((std::size_t(1) << 24) / 64, 0);
            std::uint32_t k = std::uint32_t(b[0]) << 16 | std::uint32_t(b[1]) << 8 | b[2];
            m_triple[k >> 6] |= std::uint64_t(1) << (k & 63);
        } else {
            if (m_sieve.empty())
                m_sieve.assign((std::size_t(1) << kSieveBits) / 64, 0);
            std::uint32_t slot = SieveSlot(b);
            m_sieve[slot >> 6] |= std::uint64_t(1) << (slot & 63);
        }
    }
    BuildGramTable();
}

void CFilterMatcher::BuildGramTable()
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found; // gram, node at depth 4
    unsigned char path[4];
    auto walk = [&](auto&& self, std::uint32_t node, int depth) -> void {
        if (depth == 4) {
            found.emplace_back(Gram(path), node);
            return;
        }
        const Node& n = m_nodes[node];
        if (n.count == 1) {
            path[depth] = n.label;
            self(self, n.first, depth + 1);
            return;
        }
        for (std::uint32_t i = n.first; i < n.first + n.count; ++i) {
            path[depth] = m_edgeLabels[i];
            self(self, m_edgeTargets[i], depth + 1);
        }
    };
    for (unsigned c = 0; c < 256; ++c) {
        if (m_rootNext[c] != 0) {
            path[0] = static_cast<unsigned char>(c);
            walk(walk, m_rootNext[c], 1);
        }
    }
    std::size_t capacity = 16;
    while (capacity < found.size() * 2)
        capacity *= 2;
    m_grams.assign(capacity, GramSlot{0, 0});
    m_gramMask = capacity - 1;
    for (const auto& [gram, node] : found) {
        std::size_t slot = (gram * 0x9E3779B1u) & m_gramMask;
        while (m_grams[slot].node != 0)
            slot = (slot + 1) & m_gramMask;
        m_grams[slot] = GramSlot{gram, node};
    }
}

bool CFilterMatcher::PatternFrom(std::uint32_t state, const unsigned char* text, std::size_t depth,
                                 std::size_t length) const
{
    for (std::size_t i = depth;; ++i) {
        if (m_nodes[state].output)
            return true;
        if (i == length)
            return false;
        std::uint32_t next = Child(state, text[i]);
        if (next == kNone)
            return false;
        state = next;
    }
}

bool CFilterMatcher::MatchesFolded(const unsigned char* text, std::size_t length) const
{
    if (m_hasSingle) {
        for (std::size_t i = 0; i < length; ++i)
            if (m_single[text[i]])
                return true;
    }
    if (!m_double.empty()) {
        for (std::size_t i = 0; i + 2 <= length; ++i) {
            std::uint32_t k = std::uint32_t(text[i]) << 8 | text[i + 1];
            if (m_double[k >> 6] >> (k & 63) & 1)
                return true;
        }
    }
    if (!m_triple.empty()) {
        for (std::size_t i = 0; i + 3 <= length; ++i) {
            std::uint32_t k = std::uint32_t(text[i]) << 16 | std::uint32_t(text[i + 1]) << 8 | text[i + 2];
            if (m_triple[k >> 6] >> (k & 63) & 1)
                return true;
        }
    }
    if (!m_sieve.empty()) {
        for (std::size_t i = 0; i + 4 <= length; ++i) {
            std::uint32_t slot = SieveSlot(text + i);
            if (m_sieve[slot >> 6] >> (slot & 63) & 1) {
                std::uint32_t node = GramNode(Gram(text + i));
                if (node != 0 && PatternFrom(node, text + i, 4, length - i))
                    return true;
            }
        }
    }
    return false;
}

bool CFilterMatcher::MatchesLong(const char* text, std::size_t length) const
{
    if (!m_failReady)
        BuildFailLinks();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    std::uint32_t state = 0;
    for (; p < end; ++p) {
        state = Step(state, kUpper[*p]);
        if (m_nodes[state].output)
            return true;
    }
    return false;
}

std::uint32_t CFilterMatcher::Step(std::uint32_t state, unsigned char c) const
{
    for (;;) {
        if (state == 0)
            return m_rootNext[c];
        std::uint32_t next = Child(state, c);
        if (next != kNone)
            return next;
        state = m_nodes[state].fail;
    }
}

void CFilterMatcher::BuildFailLinks() const
{
    // Breadth-first, so a node's failure target is final before its children need it; a node
    // then also reports the patterns that end at its failure target.
    auto forEachChild = [this](std::uint32_t parent, auto&& visit) {
        const Node& n = m_nodes[parent];
        if (n.count == 1) {
            visit(n.label, n.first);
            return;
        }
        for (std::uint32_t i = n.first; i < n.first + n.count; ++i)
            visit(m_edgeLabels[i], m_edgeTargets[i]);
    };
    std::vector<std::uint32_t> queue;
    queue.reserve(m_nodes.size());
    for (unsigned c = 0; c < 256; ++c) {
        if (m_rootNext[c] != 0) {
            m_nodes[m_rootNext[c]].fail = 0;
            queue.push_back(m_rootNext[c]);
        }
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        std::uint32_t parent = queue[head];
        forEachChild(parent, [&](unsigned char c, std::uint32_t child) {
            std::uint32_t target = Step(m_nodes[parent].fail, c);
            m_nodes[child].fail = target;
            m_nodes[child].output = m_nodes[child].output || m_nodes[target].output;
            queue.push_back(child);
        });
    }
    m_failReady = true;
}
