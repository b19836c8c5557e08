#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The progress of a run on a terminal, one line redrawn in place: elapsed time, the running
// action, a bar with its percentage, throughput and time left (when the engine reports bytes
// done of bytes to do), and the status text. Drawn at most five times a second; cleared at
// the end. Used by tavro-cli's main thread only.
class CProgressLine {
public:
    explicit CProgressLine(std::FILE* stream) : m_stream(stream) {}
    // A new action starts at `nowMs` (its throughput is counted from here).
    void SetAction(const std::string& text, std::uint32_t nowMs);
    void SetInfo(const std::string& text) { m_info = text; }
    void SetProgress(std::uint64_t done, std::uint64_t total)
    {
        m_done = done;
        m_total = total;
    }
    // Redraws unless the last drawing is less than 200 ms old (or `force`).
    void Draw(std::uint32_t nowMs, std::uint32_t elapsedMs, bool force = false);
    void Clear();

    // "hh:mm:ss" with at least two digits of hours.
    static std::string Elapsed(std::uint32_t ms);
    // The line for a terminal `width` columns wide (pure: the tests read it).
    static std::string Compose(const std::string& action, const std::string& info, std::uint64_t done,
                               std::uint64_t total, std::uint32_t actionMs, std::uint32_t elapsedMs, std::size_t width);

private:
    std::FILE* m_stream;
    std::string m_action, m_info;
    std::uint64_t m_done = 0;
    std::uint64_t m_total = 0;
    std::uint32_t m_actionStart = 0;
    std::uint32_t m_lastDraw = 0;
    bool m_drawn = false;
};
