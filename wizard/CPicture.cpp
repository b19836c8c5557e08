#include "CPicture.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

QPixmap CPicture::Render(const QString& resource, const QSize& logicalSize, qreal pixelRatio)
{
    QSvgRenderer source(resource);
    if (!source.isValid() || logicalSize.isEmpty() || pixelRatio <= 0)
        return QPixmap();
    const QSize device(static_cast<int>(std::ceil(logicalSize.width() * pixelRatio)),
                       static_cast<int>(std::ceil(logicalSize.height() * pixelRatio)));
    QPixmap picture(device);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        source.render(&painter, QRectF(QPointF(0, 0), QSizeF(device)));
    }
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
}

QIcon CPicture::AppIcon()
{
    QIcon builtIn;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/tavro.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("tavro"), builtIn);
}
