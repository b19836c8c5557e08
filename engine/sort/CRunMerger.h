#pragma once

#include "CFile.h"
#include "core/CJobOptions.h"
#include "sort/CSortKey.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/uio.h>
#include <vector>


// memcpy for the short ranges a line makes, without a call: overlapping fixed-size moves.
inline void CopyBytes(char* d, const char* s, std::size_t n)
{
    if (n >= 16) {
        if (n > 32) {
            std::memcpy(d, s, n);
            return;
        }
        char a[16], b[16];
        std::memcpy(a, s, 16);
        std::memcpy(b, s + n - 16, 16);
        std::memcpy(d, a, 16);
        std::memcpy(d + n - 16, b, 16);
    } else if (n >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            d[i] = s[i];
    }
}

// The draws of a randomized merge, one a line: xoshiro256** seeded from one value of the job's
// generator, with an unbiased bounded draw (multiply and reject), all inline.
class CMergeRandom {
public:
    explicit CMergeRandom(std::uint64_t seed = 0)
    {
        for (auto& word : m_state) {
            // splitmix64 spreads the seed over the state.
            seed += 0x9e3779b97f4a7c15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            word = z ^ (z >> 31);
        }
    }
    std::uint64_t Next()
    {
        std::uint64_t result = Rotate(m_state[1] * 5, 7) * 9;
        std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = Rotate(m_state[3], 45);
        return result;
    }
    // Uniform in [0, bound); bound > 0.
    std::uint64_t Below(std::uint64_t bound)
    {
        __extension__ typedef unsigned __int128 Wide;
        Wide m = Wide(Next()) * bound;
        auto low = std::uint64_t(m);
        if (low < bound) {
            std::uint64_t threshold = -bound % bound;
            while (low < threshold) {
                m = Wide(Next()) * bound;
                low = std::uint64_t(m);
            }
        }
        return std::uint64_t(m >> 64);
    }

private:
    static std::uint64_t Rotate(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_state[4];
};

// Output of a run. Contiguous bytes are gathered into ranges as they come; a range that ends
// long goes out as it lies (gathered write), a short one is copied into a staging buffer first:
// the kernel copies many tiny ranges far slower than one large one. Flush before a buffer that
// holds queued ranges changes.
class CRunWriter {
public:
    explicit CRunWriter(CFile& file);
    CRunWriter(const CRunWriter&) = delete;
    CRunWriter& operator=(const CRunWriter&) = delete;

    void Add(const char* data, std::size_t size)
    {
        if (data == m_openEnd) {
            m_openEnd += size;
            return;
        }
        Close();
        m_openStart = data;
        m_openEnd = data + size;
    }
    // Raises "failed to write data".
    void Flush();

private:
    static constexpr std::size_t kMaxRanges = 1024;
    static constexpr std::size_t kStageSize = 1 << 20;
    static constexpr std::size_t kDirect = 2048;

    // Queues the open range.
    void Close();
    void EndStageSegment();
    void WriteOut();

    CFile& m_file;
    std::vector<iovec> m_ranges;
    std::unique_ptr<char[]> m_stage;
    std::size_t m_staged = 0;       // bytes used in the staging buffer
    std::size_t m_segmentStart = 0; // first staged byte not yet queued as a range
    const char* m_openStart = nullptr;
    const char* m_openEnd = nullptr;
};

// Reads a run file line by line from blocks of a fixed size (grown only for a line longer than
// a block), giving each line its sort key. The current line stays valid until Refill.
class CRunCursor {
public:
    // kind: 0 entire email, 1 domain, 2 no key (randomize).
    CRunCursor(int kind, std::size_t blockSize);
    CRunCursor(const CRunCursor&) = delete;
    CRunCursor& operator=(const CRunCursor&) = delete;

    // Raises "failed to open file". Only the bytes from `begin` to `end` are read (to the end
    // of the file by default).
    void Open(const std::string& name, std::uint64_t begin = 0, std::uint64_t end = ~std::uint64_t(0));
    bool HasLine() const { return m_has; }
    // No line parsed from the block any more, and the file has more: Refill is due.
    bool NeedsRefill() const { return !m_has && !m_done; }
    const SortKey& Key() const { return m_key; }
    // Moves past the current line to the next one in the block, if the block holds it whole.
    void Advance();
    // Keeps the incomplete line, reads the next block and parses its first line. Raises
    // "failed to read file".
    void Refill();
    // Writes the current line and everything after it unchanged (flushing `out` on the way).
    void CopyRest(CRunWriter& out, CFile& file);

private:
    bool Parse();

    int m_kind;
    std::size_t m_capacity;
    std::unique_ptr<char[]> m_buffer;
    CFile m_file;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    std::uint64_t m_left = 0; // bytes of the range not read yet
    bool m_eof = false;
    bool m_has = false;
    bool m_done = false;
    SortKey m_key{};
};

// Merges two run files into one: by the sort order (ties: the second run's line first), or for
// randomize by taking the next line from the first run with probability
// remainingFirst / (remainingFirst + remainingSecond). With duplicate removal a line is dropped
// when it has the length of the last line written and equals it: byte for byte in earlier
// stages, with ASCII letters folded in the final one.
class CRunMerger {
public:
    enum class Dedupe { None, Identical, Folded };

    struct Result {
        std::uint64_t lines = 0;   // lines written
        std::uint64_t dropped = 0; // lines dropped as duplicates
        bool cancelled = false;
    };

    // A run, or the part of one from byte `begin` to byte `end`.
    struct Input {
        std::string name;
        std::uint64_t lines = 0; // line count (randomize needs it)
        std::uint64_t begin = 0;
        std::uint64_t end = ~std::uint64_t(0);
    };

    // `keepRunning` is polled whenever one side's block is used up.
    CRunMerger(ListOrder order, std::size_t blockSize, std::function<bool()> keepRunning);

    // Merges `first` and `second` into `out`. An empty second name passes `first` alone through
    // the duplicate rule. `last`, when given, is the line that went before (for the rule).
    // `random` serves randomize only.
    Result Merge(const Input& first, const Input& second, CFile& out, Dedupe dedupe, CMergeRandom* random,
                 const std::string* last = nullptr);

    // Where to cut the merge of two sorted runs into two independent halves: every line of the
    // first half sorts before or equal to every line of the second. False when the runs are too
    // small to cut. `before` receives the last line of the first half in merged order (for the
    // duplicate rule of the second half).
    bool FindCut(const std::string& first, const std::string& second, std::uint64_t& cutFirst,
                 std::uint64_t& cutSecond, std::string& before);

    // Where to cut the randomized merge of two runs into two independent halves that give the
    // same bytes as the whole merge: the decisions for the first half of the lines are drawn
    // ahead from a copy of `random`, which `after` receives in the state the second half starts
    // from. `takenFirst`, `takenSecond`: lines of each run in the first half; `cutFirst`,
    // `cutSecond`: where those end.
    void FindShuffleCut(const Input& first, const Input& second, const CMergeRandom& random,
                        CMergeRandom& after, std::uint64_t& takenFirst, std::uint64_t& takenSecond,
                        std::uint64_t& cutFirst, std::uint64_t& cutSecond);

private:
    int m_kind;
    std::size_t m_blockSize;
    std::function<bool()> m_keepRunning;
};
