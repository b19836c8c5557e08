#include "CFilterMatcher.h"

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
    ++m_patternCount;
}

void CFilterMatcher::Build()
{
    m_nodes.clear();
    m_edgeLabels.clear();
    m_edgeTargets.clear();
    m_rootNext.fill(0);
    if (m_patternCount == 0)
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

    // Failure links in breadth-first order; a node's output includes that of its failure node.
    std::vector<std::uint32_t> queue;
    queue.reserve(nodeCount);
    for (std::uint32_t i = counts[0]; i < counts[1]; ++i) {
        m_nodes[m_edgeTargets[i]].fail = 0;
        queue.push_back(m_edgeTargets[i]);
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        std::uint32_t parent = queue[head];
        for (std::uint32_t i = counts[parent]; i < counts[parent + 1]; ++i) {
            unsigned char c = m_edgeLabels[i];
            std::uint32_t child = m_edgeTargets[i];
            std::uint32_t f = m_nodes[parent].fail;
            std::uint32_t target;
            for (;;) {
                if (f == 0) {
                    target = m_rootNext[c];
                    break;
                }
                std::uint32_t next = Child(f, c);
                if (next != kNone) {
                    target = next;
                    break;
                }
                f = m_nodes[f].fail;
            }
            m_nodes[child].fail = target;
            m_nodes[child].output = m_nodes[child].output || m_nodes[target].output;
            queue.push_back(child);
        }
    }
}
