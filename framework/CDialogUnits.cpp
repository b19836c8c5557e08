#include "CDialogUnits.h"

#include <QFontMetrics>

#include <cmath>

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    // Average width over both alphabets, rounded, as dialog managers measure it.
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = qMax(1, (alphabet / 26 + 1) / 2);
    // The distance between the lines of a text as labels lay them out (whole pixels, rounded
    // up): a box of two units of eight holds two whole lines.
    m_baseY = qMax(1, static_cast<int>(std::ceil(QFontMetricsF(font).lineSpacing())));
}

int CDialogUnits::X(int units) const
{
    return (units * m_baseX + 2) / 4;
}

int CDialogUnits::Y(int units) const
{
    return (units * m_baseY + 4) / 8;
}

QRect CDialogUnits::MapRect(const QRect& units) const
{
    const int left = X(units.x());
    const int top = Y(units.y());
    return QRect(left, top, X(units.x() + units.width()) - left, Y(units.y() + units.height()) - top);
}

QSize CDialogUnits::MapSize(const QSize& units) const
{
    return QSize(X(units.width()), Y(units.height()));
}
