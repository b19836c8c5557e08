#pragma once

#include "framework/CStatic.h"

#include <QColor>
#include <QFont>
#include <QString>

// A static text that looks and acts like a web link: coloured and underlined, a hand cursor,
// the target in a tool tip, opened by a click or the space bar through the desktop's default
// handler. Failing to open beeps and says so.
class CHyperLink : public CStatic
{
public:
    enum : unsigned {
        LinkUnderline = 0x01,
        LinkHoverColour = 0x02,
        LinkFitToText = 0x04,
        LinkOpenOnPress = 0x08,
        LinkFocusOnClick = 0x10,
        LinkNoHandCursor = 0x20,
        LinkNoActiveColour = 0x40,
    };

    static const QColor kLinkColour;
    static const QColor kActiveColour;
    static const QColor kVisitedColour;
    static const QColor kHoverColour;

    void SetLinkTarget(const QString& target);
    const QString& GetLinkTarget() const { return m_strTarget; }
    // The colour the text is drawn in for the current state: the constants below on a light
    // theme; on a dark one the theme's link colours, or the constants made light enough to read.
    QColor GetTextColour() const;
    void VisitLink();

    bool m_bActive = false;
    bool m_bOver = false;
    bool m_bVisited = false;
    unsigned m_nStyle = LinkUnderline | LinkFitToText | LinkFocusOnClick;

protected:
    void PreSubclassWindow() override;
    bool WindowProc(QEvent* event) override;

private:
    void FitToText();
    void Redraw();
    void ShowOpenError();

    QString m_strTarget;
    QFont m_fontLink;
};
