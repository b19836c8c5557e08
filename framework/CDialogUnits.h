#pragma once

#include <QFont>
#include <QRect>

// Converts dialog units to pixels for one dialog font: a horizontal unit is a quarter of the
// font's average character width, a vertical unit an eighth of its line height.
class CDialogUnits
{
public:
    explicit CDialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QRect MapRect(const QRect& units) const;
    QSize MapSize(const QSize& units) const;

    int GetBaseX() const { return m_baseX; }
    int GetBaseY() const { return m_baseY; }

private:
    int m_baseX = 4;
    int m_baseY = 8;
};
