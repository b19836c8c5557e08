#include "CPanelPicture.h"

#include <QPainter>

QPixmap CPanelPicture::Compose(const QSize& size)
{
    const QPixmap tile(QStringLiteral(":/bitmaps/133.png"));
    if (tile.isNull() || size.isEmpty())
        return QPixmap();
    QPixmap panel(size);
    QPainter dc(&panel);
    for (int y = 0; y < size.height(); y += tile.height()) {
        for (int x = 0; x < size.width(); x += tile.width()) {
            const int w = std::min(tile.width(), size.width() - x);
            const int h = std::min(tile.height(), size.height() - y);
            dc.drawPixmap(x, y, tile, 0, 0, w, h);
        }
    }
    const QPixmap emblem(QStringLiteral(":/bitmaps/134.png"));
    if (!emblem.isNull())
        dc.drawPixmap(size.width() - emblem.width() - 16, 16, emblem);
    return panel;
}
