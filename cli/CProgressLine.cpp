#include "CProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

std::string CProgressLine::Elapsed(std::uint32_t ms)
{
    std::uint32_t s = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", s / 3600, (s / 60) % 60, s % 60);
    return text;
}

void CProgressLine::SetAction(const std::string& text, std::uint32_t nowMs)
{
    m_action = text;
    m_info.clear();
    m_done = m_total = 0;
    m_actionStart = nowMs;
}

std::string CProgressLine::Compose(const std::string& action, const std::string& info, std::uint64_t done,
                                   std::uint64_t total, std::uint32_t actionMs, std::uint32_t elapsedMs,
                                   std::size_t width)
{
    std::string line = Elapsed(elapsedMs) + "  " + action;
    if (total > 0) {
        if (done > total)
            done = total;
        const unsigned percent = unsigned(done * 100 / total);
        constexpr int kBar = 20;
        const int filled = int(done * kBar / total);
        line += "  [" + std::string(std::size_t(filled), '#') + std::string(std::size_t(kBar - filled), '.') + "] ";
        char figures[96];
        std::snprintf(figures, sizeof figures, "%3u%%", percent);
        line += figures;
        // Throughput and time left once a second of the action has passed.
        if (actionMs >= 1000 && done > 0) {
            const double rate = double(done) / (actionMs / 1000.0);
            std::snprintf(figures, sizeof figures, "  %.0f MB/s", rate / 1e6);
            line += figures;
            line += "  " + Elapsed(std::uint32_t(double(total - done) / rate * 1000.0)) + " left";
        }
    }
    if (!info.empty())
        line += "  " + info;
    if (width > 1 && line.size() > width - 1)
        line.resize(width - 1);
    return line;
}

void CProgressLine::Draw(std::uint32_t nowMs, std::uint32_t elapsedMs, bool force)
{
    if (!force && m_drawn && nowMs - m_lastDraw < 200)
        return;
    m_lastDraw = nowMs;
    struct winsize ws {};
    std::size_t width = 80;
    if (ioctl(fileno(m_stream), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1)
        width = ws.ws_col;
    const std::string line = Compose(m_action, m_info, m_done, m_total, nowMs - m_actionStart, elapsedMs, width);
    std::fprintf(m_stream, "\r\033[K%s", line.c_str());
    std::fflush(m_stream);
    m_drawn = true;
}

void CProgressLine::Clear()
{
    if (!m_drawn)
        return;
    std::fprintf(m_stream, "\r\033[K");
    std::fflush(m_stream);
    m_drawn = false;
}
