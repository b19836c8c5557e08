// Build tool: draws an SVG picture as a square PNG of the given size.
//   tavro_render_icon SOURCE.svg SIZE OUTPUT.png
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: tavro_render_icon SOURCE.svg SIZE OUTPUT.png\n");
        return 2;
    }
    QSvgRenderer source(QString::fromLocal8Bit(argv[1]));
    const int size = QString::fromLatin1(argv[2]).toInt();
    const QString output = QString::fromLocal8Bit(argv[3]);
    if (!source.isValid() || size <= 0) {
        std::fprintf(stderr, "tavro_render_icon: cannot draw %s at %s pixels\n", argv[1], argv[2]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        source.render(&painter, QRectF(0, 0, size, size));
    }
    QDir().mkpath(QFileInfo(output).absolutePath());
    if (!image.convertToFormat(QImage::Format_ARGB32).save(output, "PNG")) {
        std::fprintf(stderr, "tavro_render_icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
