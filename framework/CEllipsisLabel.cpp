#include "CEllipsisLabel.h"

#include <QPainter>

CEllipsisLabel::CEllipsisLabel(Mode mode, QWidget* parent)
    : QLabel(parent)
    , m_mode(mode)
{
    setWordWrap(false);
}

QString CEllipsisLabel::ShownText() const
{
    const QFontMetrics metrics(font());
    const QString whole = text();
    const int width = contentsRect().width();
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    if (m_mode == Mode::End)
        return metrics.elidedText(whole, Qt::ElideRight, width);
    const QString dots = QStringLiteral("...");
    QString shown = whole;
    while (!shown.isEmpty()) {
        const qsizetype space = shown.lastIndexOf(QLatin1Char(' '));
        if (space < 0)
            break;
        shown.truncate(space);
        if (metrics.horizontalAdvance(shown + dots) <= width)
            return shown + dots;
    }
    // Not even the first word fits: cut inside it.
    return metrics.elidedText(whole, Qt::ElideRight, width);
}

void CEllipsisLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, ShownText());
}
