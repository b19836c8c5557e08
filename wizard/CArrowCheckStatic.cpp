#include "CArrowCheckStatic.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// A segment from (x0, y0) towards (x1, y1) without its end point; horizontal or at 45 degrees,
// in the painter's pen colour.
void Segment(QPainter& dc, int x0, int y0, int x1, int y1)
{
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int sx = (dx > 0) - (dx < 0);
    const int sy = (dy > 0) - (dy < 0);
    const QColor colour = dc.pen().color();
    for (int i = 0; i < steps; ++i)
        dc.fillRect(x0 + i * sx, y0 + i * sy, 1, 1, colour);
}

} // namespace

void CArrowCheckStatic::SetState(int state, bool redraw)
{
    m_state = state;
    if (redraw && GetWidget())
        GetWidget()->repaint();
}

bool CArrowCheckStatic::WindowProc(QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return false;
    OnPaint();
    return true;
}

void CArrowCheckStatic::OnPaint()
{
    QLabel* label = GetWidget();
    QPainter dc(label);
    // The page's answer for this control was put into its palette when the window was built.
    dc.fillRect(label->rect(), label->palette().brush(label->backgroundRole()));
    // The text colour of the theme: black on a light one, as the marks were drawn, light on a
    // dark one.
    dc.setPen(label->palette().color(label->foregroundRole()));
    if (m_state == StateArrow)
        DrawArrow(dc);
    else if (m_state == StateCheck)
        DrawCheck(dc);
}

void CArrowCheckStatic::DrawArrow(QPainter& dc)
{
    const int w = GetWidget()->width();
    const int h = GetWidget()->height();
    const double k = 0.3125 * h;
    const int x0 = static_cast<int>((w - k) / 2);
    const int y0 = static_cast<int>((h - 2 * k) / 2);
    const int n = static_cast<int>(k);
    for (int j = 0; j < n; ++j)
        Segment(dc, x0, y0 + j, x0 + j + 1, y0 + j);
    for (int j = 1; j < n; ++j)
        Segment(dc, x0, y0 + n - 1 + j, x0 + n - j, y0 + n - 1 + j);
}

void CArrowCheckStatic::DrawCheck(QPainter& dc)
{
    const int w = GetWidget()->width();
    const int h = GetWidget()->height();
    const double u = h * 0.09090909090909091;
    const int x0 = static_cast<int>((w - 8 * u) / 2);
    const int y0 = static_cast<int>(3 * u);
    const int t = static_cast<int>(2.5 * u);
    const int L = static_cast<int>(5 * u);
    for (int i = 0; i < t; ++i)
        Segment(dc, x0, y0 + i, x0 + t - 1, y0 + t - 1 + i);
    const int x1 = x0 + t - 1;
    const int y1 = y0 + t - 1;
    for (int i = 0; i < t; ++i)
        Segment(dc, x1, y1 + i, x1 + L, y1 - L + i);
}
