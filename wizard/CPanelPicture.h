#pragma once

#include <QPixmap>
#include <QSize>

// The left panel of the welcome and completion pages: the 240-pixel tile repeated from the
// top-left corner over the whole size, the 54-pixel emblem whole, 16 pixels from the top and
// right edges; drawn at the screen's pixel ratio.
class CPanelPicture
{
public:
    // Empty when the tile cannot be drawn; without the emblem when it cannot be drawn.
    static QPixmap Compose(const QSize& size, qreal pixelRatio);
};
