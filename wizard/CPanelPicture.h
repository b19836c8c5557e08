#pragma once

#include <QPixmap>
#include <QSize>

// The left panel of the welcome and completion pages: bitmap 133 tiled from the top-left
// corner over the whole size, emblem 134 whole, 16 pixels from the top and right edges.
class CPanelPicture
{
public:
    // Empty when the tile cannot be loaded; without the emblem when it cannot be loaded.
    static QPixmap Compose(const QSize& size);
};
