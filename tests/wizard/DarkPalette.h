#pragma once

#include <QColor>
#include <QPalette>

// A dark theme as desktops ship it; its link colour can be left at the default blue to see what
// the wizard does with a link colour that is unreadable on dark.
inline QPalette DarkPalette(const QColor& link = QColor(42, 130, 218))
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Link, link);
    dark.setColor(QPalette::LinkVisited, link == QColor(Qt::blue) ? QColor(128, 0, 128) : QColor(160, 120, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    return dark;
}
