#include "CHyperLink.h"

#include "ColourContrast.h"
#include "framework/CUserDialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

const QColor CHyperLink::kLinkColour(0, 0, 255);
const QColor CHyperLink::kActiveColour(0, 128, 128);
const QColor CHyperLink::kVisitedColour(128, 0, 128);
const QColor CHyperLink::kHoverColour(255, 0, 0);

void CHyperLink::PreSubclassWindow()
{
    QLabel* label = GetWidget();
    if (m_strTarget.isEmpty())
        m_strTarget = label->text();
    if (label->text().isEmpty())
        label->setText(m_strTarget);

    m_fontLink = label->font();
    m_fontLink.setUnderline((m_nStyle & LinkUnderline) != 0);
    label->setFont(m_fontLink);
    FitToText();

    if (!(m_nStyle & LinkNoHandCursor))
        label->setCursor(Qt::PointingHandCursor);
    // Reached by Tab like any control (it is not the page's first field: that stays the
    // button that moves on), and focused by a click.
    label->setFocusPolicy((m_nStyle & LinkFocusOnClick) ? Qt::StrongFocus : Qt::TabFocus);
    label->setToolTip(m_strTarget);
    Redraw();
}

void CHyperLink::SetLinkTarget(const QString& target)
{
    m_strTarget = target;
    if (QLabel* label = GetWidget()) {
        label->hide();
        FitToText();
        label->setToolTip(m_strTarget);
        label->show();
    }
}

void CHyperLink::FitToText()
{
    QLabel* label = GetWidget();
    if (!label || !(m_nStyle & LinkFitToText))
        return;
    const QFontMetrics metrics(m_fontLink);
    const int textWidth = metrics.horizontalAdvance(label->text());
    const int textHeight = metrics.height();
    QRect rect = label->geometry();
    const Qt::Alignment align = label->alignment();
    if (align & Qt::AlignVCenter)
        rect.adjust(0, (rect.height() - textHeight) / 2, 0, -(rect.height() - textHeight) / 2);
    else
        rect.setHeight(textHeight);
    if (align & Qt::AlignHCenter)
        rect.adjust((rect.width() - textWidth) / 2, 0, -(rect.width() - textWidth) / 2, 0);
    else if (align & Qt::AlignRight)
        rect.setLeft(rect.right() + 1 - textWidth);
    else
        rect.setWidth(textWidth);
    label->setGeometry(rect);
    label->update();
}

namespace {

// A theme's own link colour is taken when it stands out at least as far as large text must; a
// colour of ours is made light enough for ordinary text.
constexpr double kThemeReadable = 3.0;
constexpr double kReadable = 4.5;

} // namespace

QColor CHyperLink::GetTextColour() const
{
    enum { Hover, Active, Visited, Link } state = Link;
    QColor described = kLinkColour;
    if (m_bOver && (m_nStyle & LinkHoverColour)) {
        state = Hover;
        described = kHoverColour;
    } else if (!(m_nStyle & LinkNoActiveColour) && m_bActive) {
        state = Active;
        described = kActiveColour;
    } else if (m_bVisited) {
        state = Visited;
        described = kVisitedColour;
    }

    // The link stands on the window colour of its page (the base colour of the theme). On a
    // light one it keeps the described colours; on a dark one the theme decides.
    const QLabel* label = GetWidget();
    if (!label)
        return described;
    const QPalette& palette = label->palette();
    const QColor background = palette.color(QPalette::Base);
    if (background.lightnessF() >= 0.5)
        return described;
    if (state == Link || state == Visited) {
        const QColor themed = palette.color(state == Link ? QPalette::Link : QPalette::LinkVisited);
        if (Contrast(themed, background) >= kThemeReadable)
            return themed;
    }
    // A theme without readable link colours: the described hue, made light enough.
    QColor light = described.toHsl();
    while (Contrast(light, background) < kReadable && light.lightness() < 255)
        light.setHsl(light.hslHue(), light.hslSaturation(), std::min(255, light.lightness() + 8));
    return light.toRgb();
}

void CHyperLink::Redraw()
{
    QLabel* label = GetWidget();
    if (!label)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, GetTextColour());
    label->setPalette(palette);
    label->update();
}

bool CHyperLink::WindowProc(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        if (!m_bOver) {
            m_bOver = true;
            Redraw();
        }
        return false;
    case QEvent::Leave:
        if (m_bOver) {
            m_bOver = false;
            Redraw();
        }
        return false;
    case QEvent::FocusIn:
        m_bActive = true;
        Redraw();
        return false;
    case QEvent::FocusOut:
        m_bOver = false;
        m_bActive = false;
        Redraw();
        return false;
    case QEvent::MouseButtonPress: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        if (m_nStyle & LinkFocusOnClick)
            GetWidget()->setFocus(Qt::MouseFocusReason);
        if (m_nStyle & LinkOpenOnPress)
            VisitLink();
        m_bActive = true;
        Redraw();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Qt hands the release to the pressed widget wherever it happens; only a release over
        // the link opens it.
        if (m_bActive && !(m_nStyle & LinkOpenOnPress) && GetWidget()->rect().contains(mouse->position().toPoint()))
            VisitLink();
        return true;
    }
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            VisitLink();
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

void CHyperLink::VisitLink()
{
    CUserDialogs& dialogs = CUserDialogs::Current();
    if (!dialogs.OpenUrl(m_strTarget)) {
        dialogs.MessageBeep(CUserDialogs::MB_ICONEXCLAMATION);
        ShowOpenError();
        return;
    }
    m_bVisited = true;
    Redraw();
}

void CHyperLink::ShowOpenError()
{
    // The program's standard message box carries the executable's name as its title.
    const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    CUserDialogs::Current().MessageBox(
        GetWidget() ? GetWidget()->window() : nullptr,
        QStringLiteral("Can't open link:\n\nThe desktop has no program that opens this address."), title,
        CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION);
}
