#include "CTextFit.h"

#include "CEllipsisLabel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

QString WithoutMnemonics(QString text)
{
    // "&&" stands for a shown ampersand, a single "&" marks the next letter.
    text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xE000), QLatin1Char('&'));
    return text;
}

} // namespace

int CTextFit::NeededWidth(const QWidget* control)
{
    if (dynamic_cast<const CEllipsisLabel*>(control))
        return 0; // cut with an ellipsis by design
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return 0;
        return label->sizeHint().width();
    }
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control))
        return control->sizeHint().width();
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        // The text and the style's margins; the style's minimum button width is no text.
        const QStyle* style = button->style();
        const int text = button->fontMetrics().horizontalAdvance(WithoutMnemonics(button->text()));
        return text + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
             + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    }
    return 0;
}

bool CTextFit::WrapFits(const QWidget* widget, int width)
{
    const auto* label = qobject_cast<const QLabel*>(widget);
    if (!label || label->text().isEmpty())
        return true;
    return label->heightForWidth(width) <= label->height();
}

namespace {

// The left edge of the nearest control to the right of rect at its rows (or the page's edge),
// and that control.
int RightLimit(const QRect& rect, const QWidget* self, const std::vector<QWidget*>& controls, int pageWidth,
               QWidget** nearest)
{
    int limit = pageWidth;
    *nearest = nullptr;
    for (QWidget* other : controls) {
        const QRect o = other->geometry();
        if (other == self || o.bottom() < rect.top() || o.top() > rect.bottom() || o.left() <= rect.right())
            continue;
        if (o.left() < limit) {
            limit = o.left();
            *nearest = other;
        }
    }
    return limit;
}

} // namespace

void CTextFit::Fit(const std::vector<Box>& boxes, const std::vector<QWidget*>& controls, int pageWidth)
{
    const auto isOneLineLabel = [&](const QWidget* w) {
        for (const Box& b : boxes) {
            if (b.control == w)
                return b.oneLine && qobject_cast<const QLabel*>(w) != nullptr;
        }
        return false;
    };
    for (const Box& box : boxes) {
        QWidget* control = box.control;
        const QRect rect = control->geometry();
        const bool wraps = !box.oneLine && qobject_cast<QLabel*>(control)
                        && static_cast<QLabel*>(control)->wordWrap();
        const int needed = wraps ? 0 : NeededWidth(control);
        QWidget* obstacle = nullptr;
        int limit = RightLimit(rect, control, controls, pageWidth, &obstacle);

        if (!wraps && needed > 0 && obstacle && isOneLineLabel(control) && isOneLineLabel(obstacle)) {
            // A label whose text the next one continues (a link after its lead-in, a value
            // after its name): the texts stay a blank apart, the next one moving right as far as
            // its own row allows.
            const bool endsWithBlank = static_cast<QLabel*>(control)->text().endsWith(QLatin1Char(' '));
            const int gap = endsWithBlank ? 0 : control->fontMetrics().horizontalAdvance(QLatin1Char(' '));
            const QRect o = obstacle->geometry();
            QWidget* beyond = nullptr;
            const int room = RightLimit(o, obstacle, controls, pageWidth, &beyond) - (o.right() + 1);
            const int shift = qMin(rect.left() + needed + gap - limit, room);
            if (shift > 0) {
                obstacle->move(o.left() + shift, o.top());
                limit += shift;
            }
        }
        if (wraps ? WrapFits(control, rect.width()) : needed <= rect.width())
            continue;

        int width = qMin(needed, limit - rect.left());
        if (wraps) {
            // The narrowest width, up to the limit, at which the wrapped text fits its height.
            width = rect.width();
            while (width < limit - rect.left() && !WrapFits(control, width))
                ++width;
        }
        if (width > rect.width())
            control->resize(width, rect.height());
    }
}
