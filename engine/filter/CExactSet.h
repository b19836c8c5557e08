#pragma once

#include "platform/CBlockMemory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <cstring>
#include <string>
#include <string_view>

// A set of byte strings answering "is this exact string held", and where the first line that
// gave it lies (a position the caller chose, such as the line's offset in its file). The
// filter keeps its whole-address, domain and user-name lines in one, folded and trimmed.
//
// Compact and exact: the strings lie one after the other in one arena (a length byte, or 0xFF
// and four bytes, then the bytes, then the eight-byte position when positions are kept); an
// open-addressing table of 64-bit slots points into it, each slot the entry's offset (40 bits)
// and 24 bits of its hash, so that a probe compares bytes only when those bits agree. The table
// has five slots for every four strings it was sized for, at least: a string of n bytes costs
// n + 1 (n + 5 past 254) bytes of arena, 8 with its position, and 10 bytes of table.
// Everything is allocated once, at construction, from sizes measured before (Size), straight
// from the kernel (on huge pages where it gives them). Strings go to the arena as they come;
// their slots are filled a few behind: each one's slot is asked for from memory when it comes
// and filled when the sixteenth after it comes (or at Build), so that the table's cache misses
// overlap instead of following each other. Not safe for concurrent use while being
// filled; Find keeps no state.
class CExactSet {
public:
    static constexpr std::uint64_t kNone = ~std::uint64_t(0);

    // The sizes a set is made for, counted string by string.
    class Size {
    public:
        explicit Size(bool positions = false) : m_positions(positions) {}
        void Add(std::size_t length)
        {
            ++m_strings;
            m_arena += EntryBytes(length, m_positions);
        }
        // `strings` strings of `bytes` arena bytes in all, their headers included (positions
        // are added).
        void AddBound(std::uint64_t strings, std::uint64_t bytes)
        {
            m_strings += strings;
            m_arena += bytes + (m_positions ? 8 * strings : 0);
        }
        std::uint64_t Strings() const { return m_strings; }
        std::uint64_t ArenaBytes() const { return m_arena; }
        bool Positions() const { return m_positions; }
        // Bytes the set made to this size allocates, its peak.
        std::uint64_t Memory() const;
        // False when the arena would be too big for the slots' 40-bit offsets.
        bool Indexable() const { return m_arena < (std::uint64_t(1) << 40) - 1; }

    private:
        bool m_positions;
        std::uint64_t m_strings = 0;
        std::uint64_t m_arena = 0;
    };

    static std::uint64_t EntryBytes(std::size_t length, bool positions)
    {
        return (length < 255 ? 1 : 5) + std::uint64_t(length) + (positions ? 8 : 0);
    }

    // Holds nothing.
    CExactSet() = default;
    // Room for what `size` counted. Raises "failed to allocate memory".
    explicit CExactSet(const Size& size);
    CExactSet(const CExactSet&) = delete;
    CExactSet& operator=(const CExactSet&) = delete;

    // Adds a string with the position of its line (with `fold`, its ASCII letters folded to
    // lower case on the way); a string held already keeps the position it had (the first
    // line's, when lines come in file order) and leaves its bytes unused in the arena, which
    // was sized for every line. False when it does not fit the size the set was made for
    // (nothing added).
    bool Add(std::string_view text, std::uint64_t position = 0, bool fold = false);
    // Fills in the strings still on their way; call after the last Add, before Find.
    void Build();
    // Adds every string `next` gives (false: no more) as Add does, on two threads: this one
    // takes the strings and writes them to the arena, a helper gives them their slots in the
    // same order, so the set is the one Add would make. False when a string does not fit.
    using NextString = std::function<bool(std::string_view& text, std::uint64_t& position)>;
    bool Fill(const NextString& next, bool fold);
    // The position of `text`, kNone when it is not held (0 for every string of a set made
    // without positions).
    std::uint64_t Find(std::string_view text) const;
    bool Contains(std::string_view text) const { return Find(text) != kNone; }
    // Asks for the slot Find(text) reads first, ahead of it.
    void Prefetch(std::string_view text) const
    {
        if (m_slotCount > 0)
            __builtin_prefetch(reinterpret_cast<const std::uint64_t*>(m_slots.Data()) +
                               FirstSlot(Hash(text.data(), text.size())));
    }

    std::uint64_t Count() const { return m_count; }
    // Bytes allocated; all of it is allocated at construction, so this is also the peak.
    std::uint64_t Memory() const { return m_memory; }

    static std::uint64_t Hash(const char* p, std::size_t n);

private:
    static std::uint64_t SlotsFor(std::uint64_t strings) { return strings + strings / 4 + 1; }
    std::uint64_t FirstSlot(std::uint64_t hash) const
    {
        __extension__ typedef unsigned __int128 Wide;
        // The low 40 bits of the hash, taken as a fraction, pick the slot; the high 24 are the tag.
        return std::uint64_t((Wide(hash << 24) * m_slotCount) >> 64);
    }
    // The slot that holds `text`, or the free slot where it would go.
    std::uint64_t* Probe(std::string_view text, std::uint64_t hash) const;
    // Gives the entry at `offset` of the arena a slot, unless its string is held already.
    void Insert(std::uint64_t offset, std::uint64_t hash);
    // Writes a string's entry to the arena (its hash in `hash` when given); false when it does
    // not fit.
    bool Stage(std::string_view text, std::uint64_t position, bool fold, std::uint64_t& offset, std::uint64_t* hash);

    static constexpr std::size_t kAhead = 16;
    struct Pending {
        std::uint64_t offset; // its entry, written already
        std::uint64_t hash;
    };
    std::array<Pending, kAhead> m_pending{};
    std::size_t m_pendingFirst = 0;
    std::size_t m_pendingCount = 0;

    bool m_positions = false;
    CBlockMemory m_slots;
    std::uint64_t m_slotCount = 0;
    std::uint64_t m_capacity = 0; // strings the set was sized for
    std::uint64_t m_count = 0;
    CBlockMemory m_arena;
    std::uint64_t m_arenaCapacity = 0;
    std::uint64_t m_arenaUsed = 0;
    std::uint64_t m_memory = 0;
};
