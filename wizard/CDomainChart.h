#pragma once

#include "engine/core/CListReport.h"

#include <QString>
#include <QWidget>
#include <vector>

// A horizontal bar chart of the largest domains of a list's report, ten at most: one row a
// domain, the largest first, its bar as long as its count against the largest one's, its name
// and its share of all emails written over the bar ("~" before an estimated share). Painted
// from the palette (a bar of the highlight colour toned down towards the base, text in the
// text colour), so it reads on light and dark themes, and drawn, not scaled, so it is sharp at
// any pixel ratio. Screen readers get the rows as text: the accessible description holds one
// line a domain with its count and share. Lives on the user-interface thread.
class CDomainChart : public QWidget
{
public:
    static constexpr int kRows = 10;

    explicit CDomainChart(QWidget* parent = nullptr);

    void SetReport(const CListReport& report);
    // No rows: the chart says there are no domains.
    void Clear();
    // What a screen reader reads: "gmail.com: 130566 emails, 13.1%", a line a domain.
    QString RowsText() const;
    int RowCount() const { return int(m_rows.size()); }
    // The bar of row `row` in the widget's coordinates (its full height, its length).
    QRectF BarRect(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        QString name;
        QString share;  // "13.1%", "~13.1%" for an estimate
        QString spoken; // "gmail.com: 130566 emails, 13.1%"
        double length;  // count against the largest count, 0 to 1
    };

    // Height of a row: the chart's height shared by kRows, at least a line of text.
    qreal RowHeight() const;
    void UpdateAccessibleText();

    std::vector<Row> m_rows;
};
