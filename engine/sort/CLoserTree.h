#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// How many leaves a tournament over `sources` has: the sources Less must be ready to compare.
inline std::size_t LoserTreeLeaves(std::size_t sources)
{
    std::size_t leaves = 1;
    while (leaves < sources)
        leaves <<= 1;
    return leaves;
}

// A tournament over k sources that always knows which holds the smallest current item: each
// inner node keeps the loser of the match played there, so that after the winner's source moves
// on only the matches on its own path are replayed (log k comparisons). `Less(a, b)` compares
// the current items of sources a and b, an ended source counting as larger than any other.
// Plain data; belongs to the thread that merges.
template <class Less>
class CLoserTree {
public:
    CLoserTree(std::size_t sources, Less less) : m_less(std::move(less)), m_leaves(LoserTreeLeaves(sources))
    {
        // Leaves past the sources stand for ended ones: Less must treat them so.
        m_loser.assign(m_leaves, 0);
        std::vector<std::size_t> best(2 * m_leaves);
        for (std::size_t i = 0; i < m_leaves; ++i)
            best[m_leaves + i] = i;
        for (std::size_t node = m_leaves - 1; node >= 1; --node) {
            std::size_t a = best[2 * node], b = best[2 * node + 1];
            bool aFirst = m_less(a, b);
            best[node] = aFirst ? a : b;
            m_loser[node] = aFirst ? b : a;
        }
        m_winner = best[1];
    }

    // The source with the smallest current item (an ended one when all have ended).
    std::size_t Winner() const { return m_winner; }
    // Sources are numbered 0 .. Leaves() - 1; those at or past the count given are ended.
    std::size_t Leaves() const { return m_leaves; }

    // The winner's source has moved on (or ended): its path is played again.
    void Replay()
    {
        std::size_t w = m_winner;
        for (std::size_t node = (w + m_leaves) >> 1; node >= 1; node >>= 1) {
            if (m_less(m_loser[node], w))
                std::swap(m_loser[node], w);
        }
        m_winner = w;
    }

private:
    Less m_less;
    std::size_t m_leaves;
    std::vector<std::size_t> m_loser; // inner nodes 1 .. leaves - 1
    std::size_t m_winner = 0;
};
