#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// One status line on a terminal, redrawn in place: action, the two info texts, elapsed time.
class CProgressLine {
public:
    explicit CProgressLine(std::FILE* stream) : m_stream(stream) {}
    void SetAction(const std::string& text) { m_action = text; }
    void SetInfo(const std::string& text) { m_info = text; }
    void SetInfo2(const std::string& text) { m_info2 = text; }
    void Draw(std::uint32_t elapsedMs);
    void Clear();
    // "hh:mm:ss" with at least two digits of hours.
    static std::string Elapsed(std::uint32_t ms);

private:
    std::FILE* m_stream;
    std::string m_action, m_info, m_info2;
    bool m_drawn = false;
};
