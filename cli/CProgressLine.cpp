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

void CProgressLine::Draw(std::uint32_t elapsedMs)
{
    std::string line = Elapsed(elapsedMs) + "  " + m_action;
    if (!m_info.empty())
        line += "  " + m_info;
    if (!m_info2.empty())
        line += "  " + m_info2;
    struct winsize ws{};
    std::size_t width = 80;
    if (ioctl(fileno(m_stream), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1)
        width = ws.ws_col;
    if (line.size() > width - 1)
        line.resize(width - 1);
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
