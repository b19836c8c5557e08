#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CTempFile;

// The numbers of the lines to drop, gathered in any order and given back in increasing order,
// each with a value that goes with it (the number of the line it repeats, for the record of
// removed emails). Numbers are held in a buffer of fixed size; a full buffer is sorted and
// written to a file of its own (16 bytes a number), and the files are merged while the numbers
// are read back, so the memory stays the buffer's whatever the count. Belongs to the worker
// thread.
class COrdinalSet {
public:
    // Spill files go to `directory`; `capacity` numbers fit in memory.
    COrdinalSet(std::string directory, std::size_t capacity);
    ~COrdinalSet();

    void Add(std::uint64_t ordinal, std::uint64_t value = 0)
    {
        if (m_buffer.size() == m_capacity)
            Spill();
        m_buffer.emplace_back(ordinal, value);
    }
    std::uint64_t Count() const { return m_count + m_buffer.size(); }

    // Ends the gathering; from then on Next gives the numbers in increasing order.
    void StartReading();
    // The next number, or ~0 when there is none left; its value in `value` when given. Raises
    // "failed to read file".
    std::uint64_t Next(std::uint64_t* value = nullptr);

private:
    struct Spilled;
    using Entry = std::pair<std::uint64_t, std::uint64_t>; // number, value

    void Spill();

    std::string m_directory;
    std::size_t m_capacity;
    std::vector<Entry> m_buffer;
    std::size_t m_next = 0; // next unread number of the buffer, once reading
    std::uint64_t m_count = 0;
    std::vector<std::unique_ptr<Spilled>> m_spilled;
    // While reading: (current number, file) of every file not yet read to its end, smallest on
    // top.
    std::vector<std::pair<std::uint64_t, std::size_t>> m_heap;
};
