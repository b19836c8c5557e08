#include "CPanelPicture.h"

#include "CPicture.h"

#include <QPainter>

#include <cmath>

QPixmap CPanelPicture::Compose(const QSize& size, qreal pixelRatio)
{
    const QPixmap tile = CPicture::Render(QStringLiteral(":/pictures/panel-tile.svg"), QSize(240, 240), pixelRatio);
    if (tile.isNull() || size.isEmpty())
        return QPixmap();
    QPixmap panel(static_cast<int>(std::ceil(size.width() * pixelRatio)),
                  static_cast<int>(std::ceil(size.height() * pixelRatio)));
    panel.setDevicePixelRatio(pixelRatio);
    QPainter dc(&panel);
    dc.drawTiledPixmap(QRect(QPoint(0, 0), size), tile);
    const QPixmap emblem = CPicture::Render(QStringLiteral(":/pictures/emblem.svg"), QSize(54, 54), pixelRatio);
    if (!emblem.isNull())
        dc.drawPixmap(size.width() - 54 - 16, 16, emblem);
    return panel;
}
