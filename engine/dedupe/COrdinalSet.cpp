#include "dedupe/COrdinalSet.h"

#include "core/CEngineError.h"
#include "list/CTempFile.h"

#include "platform/CSystemError.h"

#include <algorithm>
#include <functional>

// A sorted file of numbers and the part of it read so far.
struct COrdinalSet::Spilled {
    static constexpr std::size_t kChunk = 8192; // numbers read at once

    std::unique_ptr<CTempFile> file;
    std::uint64_t count = 0;
    std::uint64_t read = 0; // numbers taken from the file into `chunk`
    std::vector<Entry> chunk;
    std::size_t at = 0;

    // The current number, or ~0 at the end.
    std::uint64_t Current(const std::string& name)
    {
        if (at == chunk.size()) {
            if (read == count)
                return ~std::uint64_t(0);
            std::size_t n = std::size_t(std::min<std::uint64_t>(kChunk, count - read));
            chunk.resize(n);
            std::size_t bytes = n * sizeof(Entry);
            if (file->File().ReadAt(chunk.data(), bytes, read * sizeof(Entry)) != std::int64_t(bytes))
                throw CEngineError("failed to read file", name, CSystemError::Last());
            read += n;
            at = 0;
        }
        return chunk[at].first;
    }
};

COrdinalSet::COrdinalSet(std::string directory, std::size_t capacity)
    : m_directory(std::move(directory)), m_capacity(std::max<std::size_t>(capacity, 1))
{
}

COrdinalSet::~COrdinalSet() = default;

void COrdinalSet::Spill()
{
    std::sort(m_buffer.begin(), m_buffer.end());
    auto spilled = std::make_unique<Spilled>();
    spilled->file = std::make_unique<CTempFile>(m_directory);
    spilled->count = m_buffer.size();
    if (!spilled->file->File().Write(m_buffer.data(), m_buffer.size() * sizeof(Entry)))
        throw CEngineError("failed to write data", m_directory, CSystemError::Last());
    m_count += m_buffer.size();
    m_buffer.clear();
    m_spilled.push_back(std::move(spilled));
}

void COrdinalSet::StartReading()
{
    std::sort(m_buffer.begin(), m_buffer.end());
    m_next = 0;
    m_heap.clear();
    for (std::size_t i = 0; i < m_spilled.size(); ++i) {
        std::uint64_t v = m_spilled[i]->Current(m_directory);
        if (v != ~std::uint64_t(0))
            m_heap.emplace_back(v, i);
    }
    std::make_heap(m_heap.begin(), m_heap.end(), std::greater<>());
}

std::uint64_t COrdinalSet::Next(std::uint64_t* value)
{
    const std::uint64_t fromBuffer = m_next < m_buffer.size() ? m_buffer[m_next].first : ~std::uint64_t(0);
    if (m_heap.empty() || fromBuffer <= m_heap.front().first) {
        if (m_next < m_buffer.size()) {
            if (value)
                *value = m_buffer[m_next].second;
            ++m_next;
        }
        return fromBuffer;
    }
    std::pop_heap(m_heap.begin(), m_heap.end(), std::greater<>());
    auto [ordinal, file] = m_heap.back();
    m_heap.pop_back();
    Spilled& s = *m_spilled[file];
    if (value)
        *value = s.chunk[s.at].second;
    ++s.at;
    std::uint64_t following = s.Current(m_directory);
    if (following != ~std::uint64_t(0)) {
        m_heap.emplace_back(following, file);
        std::push_heap(m_heap.begin(), m_heap.end(), std::greater<>());
    }
    return ordinal;
}
