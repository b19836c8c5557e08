#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// Our pictures, drawn from their scalable sources (SVG resources) at the size and pixel ratio
// they are shown at, so they stay sharp on any screen.
class CPicture
{
public:
    // The picture stretched over a logical size, with pixelRatio device pixels per logical pixel
    // (its devicePixelRatio). Empty when the source is missing or the size is empty.
    static QPixmap Render(const QString& resource, const QSize& logicalSize, qreal pixelRatio);

    // The program's icon: the desktop theme's "tavro" (the set installed with the desktop entry),
    // or the same set built in, hicolor 16 to 256 pixels.
    static QIcon AppIcon();
};
