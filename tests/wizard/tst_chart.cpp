// The completion page's chart of the largest domains: its rows and the text screen readers get,
// its bars against the counts, sharp at scale 2, readable on light and dark themes; on the page
// beside the results box after a run, and out of the way after a run that failed.
#include "CChooseItemsPage.h"
#include "CCompletionPage.h"
#include "CDomainChart.h"
#include "CProcessingPage.h"
#include "CSingleListPage.h"
#include "COutputPage.h"
#include "CRearrangePage.h"
#include "CWizardDriver.h"
#include "ColourContrast.h"
#include "DarkPalette.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {
using C = CChooseItemsPage;

// Twelve domains, the first of 600 emails, each after it half the one before (at least 1),
// of 2000 emails; the third an estimate.
CListReport TwelveDomains()
{
    CListReport report;
    report.emails = 2000;
    report.domains = 12;
    std::uint64_t emails = 600;
    for (int i = 0; i < 12; ++i) {
        report.top.push_back({"domain" + std::to_string(i) + ".example.com", emails, i != 2});
        emails = std::max<std::uint64_t>(emails / 2, 1);
    }
    return report;
}

// The chart drawn at `ratio` device pixels per pixel.
QImage Render(CDomainChart& chart, qreal ratio)
{
    QImage image(chart.size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    chart.render(&image);
    return image;
}

} // namespace

class TestChart : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndTheirText();
    void barsFollowTheCountsSharpAtEveryScale_data();
    void barsFollowTheCountsSharpAtEveryScale();
    void readableOnLightAndDarkThemes_data();
    void readableOnLightAndDarkThemes();
    void completionPageShowsTheChartBesideTheResults();
    void completionPageAfterAnErrorHasNoChart();
};

void TestChart::rowsAndTheirText()
{
    CDomainChart chart;
    QCOMPARE(chart.RowCount(), 0);
    QCOMPARE(chart.RowsText(), QStringLiteral("No domains"));
    chart.SetReport(TwelveDomains());
    QCOMPARE(chart.RowCount(), CDomainChart::kRows);
    const QStringList lines = chart.RowsText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines[0], QStringLiteral("domain0.example.com: 600 emails, 30.0%"));
    QCOMPARE(lines[2], QStringLiteral("domain2.example.com: about 150 emails, 7.5%"));
    QCOMPARE(lines[9], QStringLiteral("domain9.example.com: 1 emails, 0.1%"));
    // What a screen reader reads.
    QCOMPARE(chart.accessibleName(), QStringLiteral("Largest domains"));
    QCOMPARE(chart.accessibleDescription(), chart.RowsText());
    chart.Clear();
    QCOMPARE(chart.accessibleDescription(), QStringLiteral("No domains"));
}

void TestChart::barsFollowTheCountsSharpAtEveryScale_data()
{
    QTest::addColumn<int>("ratio");
    for (int ratio : {1, 2})
        QTest::addRow("%dx", ratio) << ratio;
}

void TestChart::barsFollowTheCountsSharpAtEveryScale()
{
    QFETCH(int, ratio);
    CDomainChart chart;
    chart.resize(300, 250);
    const CListReport report = TwelveDomains();
    chart.SetReport(report);
    const QImage image = Render(chart, ratio);
    const QColor base = chart.palette().color(QPalette::Base);
    for (int row = 0; row < chart.RowCount(); ++row) {
        const QRectF bar = chart.BarRect(row);
        // Each bar as long as its count against the largest, to the pixel.
        QCOMPARE(bar.width(), double(qRound(300.0 * double(report.top[std::size_t(row)].emails) / 600.0)));
        if (bar.width() < 4)
            continue;
        // Along the bar's top edge, above the text, every device pixel is the bar's colour or
        // the base: no blur; the bar ends where its length says, to the device pixel.
        const int y = int(std::ceil(bar.top() * ratio));
        const QColor fill = image.pixelColor(1, y);
        QVERIFY(fill != base);
        int end = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            QVERIFY2(c == fill || c == base, qPrintable(QStringLiteral("row %1 x %2").arg(row).arg(x)));
            if (c == fill)
                end = x + 1;
        }
        QCOMPARE(end, qRound(bar.width() * ratio));
    }
}

void TestChart::readableOnLightAndDarkThemes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestChart::readableOnLightAndDarkThemes()
{
    QFETCH(bool, dark);
    CDomainChart chart;
    chart.setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
    chart.resize(300, 250);
    chart.SetReport(TwelveDomains());
    const QImage image = Render(chart, 1);
    const QPalette& palette = chart.palette();
    // The first bar's colour lies between the base and the highlight; the text on it, and on
    // the base beside the bars, keeps a contrast of at least 4.5.
    const QColor bar = image.pixelColor(1, int(std::ceil(chart.BarRect(0).top())));
    const QColor text = palette.color(QPalette::Text);
    QVERIFY(bar != palette.color(QPalette::Base));
    QVERIFY2(Contrast(text, bar) >= 4.5, qPrintable(QString::number(Contrast(text, bar))));
    QVERIFY(Contrast(text, palette.color(QPalette::Base)) >= 4.5);
    // The shares are drawn in the text colour, right-aligned on each row.
    const QRectF row = chart.BarRect(0);
    bool textSeen = false;
    for (int x = chart.width() - 40; x < chart.width() && !textSeen; ++x)
        for (int y = int(row.top()); y < int(row.bottom()) && !textSeen; ++y)
            textSeen = Contrast(image.pixelColor(x, y), bar) > 3;
    QVERIFY(textSeen);
}

void TestChart::completionPageShowsTheChartBesideTheResults()
{
    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("list.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    for (int i = 0; i < 300; ++i)
        list.write(QByteArray("user") + QByteArray::number(i) + "@mail" + QByteArray::number(i % 7 == 0 ? 0 : i % 3 + 1) +
                   ".example\n");
    list.close();

    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_REARRANGE});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, list.fileName());
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, dir.filePath(QStringLiteral("out.txt")));
    wizard.Next();
    wizard.Click(wizard.Page<CRearrangePage>(), CRearrangePage::IDC_SORT_BY_EMAIL);
    wizard.Next();
    wizard.Next(); // summary: start
    QTRY_VERIFY_WITH_TIMEOUT(wizard.ActiveId() == CCompletionPage::IDD, 20000);

    CCompletionPage* page = wizard.Page<CCompletionPage>();
    auto* chart = dynamic_cast<CDomainChart*>(page->GetDlgItem(CCompletionPage::IDC_DOMAIN_CHART));
    QVERIFY(chart);
    QVERIFY(chart->isVisible());
    QCOMPARE(chart->RowCount(), 4);
    QVERIFY(chart->RowsText().contains(QStringLiteral("mail0.example: 43 emails, 14.3%")));
    // The results text holds the report too.
    QVERIFY(wizard.Text(page, CCompletionPage::IDC_RESULTS).contains(QStringLiteral("List report:\r\n300 email(s), 4 domain(s)")));
    // Beside the results box: side by side, the same top, inside the page's right area.
    const QRect results = page->GetDlgItemRect(CCompletionPage::IDC_RESULTS);
    const QRect drawn = page->GetDlgItemRect(CCompletionPage::IDC_DOMAIN_CHART);
    const QRect area = page->GetDlgItemRect(CCompletionPage::IDC_RIGHT_AREA);
    QVERIFY(drawn.left() > results.right());
    QCOMPARE(drawn.top(), results.top());
    QVERIFY(area.contains(drawn));
    QVERIFY(drawn.width() > results.width() * 2 / 3);
    const QRect label = page->GetDlgItemRect(CCompletionPage::IDC_CHART_LABEL);
    QCOMPARE(label.left(), drawn.left());
    QVERIFY(label.bottom() < drawn.top());
}

void TestChart::completionPageAfterAnErrorHasNoChart()
{
    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_FILTER});
    CTavroSheet& sheet = wizard.sheet;
    CRunOutcome failed;
    failed.end = CRunOutcome::End::Failed;
    failed.results = "Filter list:\nError occurred while processing lists:\nfailed\n";
    sheet.ShowOutcome(failed);
    CCompletionPage* page = wizard.Page<CCompletionPage>();
    QVERIFY(!page->GetDlgItem(CCompletionPage::IDC_DOMAIN_CHART)->isVisible());
    QVERIFY(!page->GetDlgItem(CCompletionPage::IDC_CHART_LABEL)->isVisible());
    // The results box takes the chart's room.
    const QRect area = page->GetDlgItemRect(CCompletionPage::IDC_RIGHT_AREA);
    const QRect results = page->GetDlgItemRect(CCompletionPage::IDC_RESULTS);
    QVERIFY(results.right() > area.left() + area.width() * 9 / 10);

    // A report comes back with the next run's results.
    CRunOutcome done;
    done.list = TwelveDomains();
    sheet.ShowOutcome(done);
    QVERIFY(page->GetDlgItem(CCompletionPage::IDC_DOMAIN_CHART)->isVisible());
    QVERIFY(page->GetDlgItemRect(CCompletionPage::IDC_RESULTS).right() <
            page->GetDlgItemRect(CCompletionPage::IDC_DOMAIN_CHART).left());
}

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
