#include "filter/CFilterLines.h"

#include "core/CEngineError.h"
#include "list/EmailText.h"

#include "platform/CSystemError.h"

#include <algorithm>

CFilterLines::CFilterLines(CRunContext& context, const std::string& name, std::size_t blockSize)
    : m_name(name), m_blockSize(blockSize), m_source(context, name, CListSource::Passes::Two)
{
}

CFilterLines::~CFilterLines() = default;

bool CFilterLines::Rewind()
{
    m_next = 0;
    return m_source.Open(m_reader, m_blockSize);
}

std::uint64_t CFilterLines::CountLineEnds()
{
    std::uint64_t count = 0;
    while (m_reader.NextBlock())
        count += m_reader.Lines().Count() + m_reader.EmptyLines();
    if (!Rewind())
        m_reader.Close(); // stopped: nothing more is read
    return count;
}

bool CFilterLines::Next(Line& line)
{
    while (m_next == m_reader.Lines().Count()) {
        if (!m_reader.NextBlock())
            return false;
        m_next = 0;
    }
    const LineEntry& e = m_reader.Lines()[m_next++];
    const std::string_view text = emailtext::WithoutLineEnd(e.text, std::size_t(e.length));
    line.text = const_cast<char*>(e.text); // the reader's own buffer
    line.length = text.size();
    line.position = m_reader.BlockOffset() + std::uint64_t(e.text - m_reader.Data());
    return true;
}

std::string CFilterLines::TextAt(std::uint64_t position)
{
    // Emails dropped one after the other often owe it to the same line.
    if (m_lastPosition == position)
        return m_lastText;
    if (!m_lookup.IsOpen() && !m_lookup.OpenRead(m_source.ReopenName()))
        throw CEngineError("failed to open file", m_name, CSystemError::Last());
    std::string text;
    char chunk[512];
    for (;;) {
        const std::int64_t got = m_lookup.ReadAt(chunk, sizeof chunk, position + text.size());
        if (got < 0)
            throw CEngineError("failed to read file", m_name, CSystemError::Last());
        const char* end = std::find(chunk, chunk + got, '\n');
        text.append(chunk, std::size_t(end - chunk));
        if (end < chunk + got || got == 0)
            break;
    }
    m_lastPosition = position;
    m_lastText = emailtext::WithoutLineEnd(text.data(), text.size());
    return m_lastText;
}

std::uint64_t CFilterLines::LineNumberAt(std::uint64_t position)
{
    if (!m_lookup.IsOpen() && !m_lookup.OpenRead(m_source.ReopenName()))
        throw CEngineError("failed to open file", m_name, CSystemError::Last());
    std::uint64_t number = 1;
    char chunk[65536];
    for (std::uint64_t at = 0; at < position;) {
        const std::int64_t got =
            m_lookup.ReadAt(chunk, std::size_t(std::min<std::uint64_t>(sizeof chunk, position - at)), at);
        if (got <= 0)
            throw CEngineError("failed to read file", m_name, CSystemError::Last());
        number += std::uint64_t(std::count(chunk, chunk + got, '\n'));
        at += std::uint64_t(got);
    }
    return number;
}
