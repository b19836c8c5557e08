#include "CDomainChart.h"

#include "engine/job/CResultsLog.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {

// `a` taken `share` of the way towards `b`.
QColor Mix(const QColor& a, const QColor& b, qreal share)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                            float(a.greenF() + (b.greenF() - a.greenF()) * share),
                            float(a.blueF() + (b.blueF() - a.blueF()) * share));
}

// How far towards the highlight colour a bar goes from the base: enough to be seen, little
// enough that the text colour keeps its contrast on it.
constexpr qreal kBarStrength = 0.42;

} // namespace

CDomainChart::CDomainChart(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Largest domains"));
    Clear();
}

void CDomainChart::SetReport(const CListReport& report)
{
    m_rows.clear();
    const std::size_t count = std::min<std::size_t>(report.top.size(), kRows);
    const double largest = count > 0 ? double(report.top[0].emails) : 1.0;
    for (std::size_t i = 0; i < count; ++i) {
        const CListReport::Domain& d = report.top[i];
        Row row;
        row.name = QString::fromUtf8(d.name.data(), qsizetype(d.name.size()));
        const QString share = QString::fromStdString(CResultsLog::Share(d.emails, report.emails));
        row.share = d.exact ? share : QStringLiteral("~") + share;
        row.spoken = row.name + QStringLiteral(": ") + (d.exact ? QString() : QStringLiteral("about ")) +
                     QString::number(d.emails) + QStringLiteral(" emails, ") + share;
        row.length = largest > 0 ? double(d.emails) / largest : 0.0;
        m_rows.push_back(std::move(row));
    }
    UpdateAccessibleText();
    update();
}

void CDomainChart::Clear()
{
    m_rows.clear();
    UpdateAccessibleText();
    update();
}

QString CDomainChart::RowsText() const
{
    QStringList lines;
    for (const Row& row : m_rows)
        lines.push_back(row.spoken);
    return lines.isEmpty() ? QStringLiteral("No domains") : lines.join(QLatin1Char('\n'));
}

void CDomainChart::UpdateAccessibleText()
{
    setAccessibleDescription(RowsText());
    setToolTip(RowsText());
}

qreal CDomainChart::RowHeight() const
{
    return std::max<qreal>(qreal(height()) / kRows, fontMetrics().height() + 2);
}

QRectF CDomainChart::BarRect(int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    // Whole pixels, so that edges are sharp at any scale; a pixel of the row's height stays
    // free, so that neighbouring bars stay apart.
    const qreal pitch = RowHeight();
    const int top = qRound(row * pitch);
    const int bottom = qRound((row + 1) * pitch) - 1;
    return QRectF(0, top, qRound(width() * m_rows[std::size_t(row)].length), bottom - top);
}

void CDomainChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    if (m_rows.empty()) {
        painter.setPen(colours.color(QPalette::Disabled, QPalette::Text));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No domains"));
        return;
    }
    const QColor bar = Mix(colours.color(QPalette::Base), colours.color(QPalette::Highlight), kBarStrength);
    const QFontMetrics metrics = fontMetrics();
    const int margin = metrics.horizontalAdvance(QLatin1Char(' ')) / 2 + 1;
    for (int i = 0; i < RowCount(); ++i) {
        const Row& row = m_rows[std::size_t(i)];
        const QRectF bounds = BarRect(i);
        painter.fillRect(bounds, bar);
        const QRectF line(margin, bounds.top(), width() - 2 * margin, bounds.height());
        painter.setPen(colours.color(QPalette::Text));
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, row.share);
        const int room = int(line.width()) - metrics.horizontalAdvance(row.share) - 2 * margin;
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(row.name, Qt::ElideMiddle, room));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CDomainChart::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}
