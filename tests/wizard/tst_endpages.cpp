// The indicator control's pixels, the completion page's text and focus, the welcome page's link.
#include "CArrowCheckStatic.h"
#include "CChooseItemsPage.h"
#include "CCompletionPage.h"
#include "CHyperLink.h"
#include "CWelcomePage.h"
#include "CWizardDriver.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

namespace {
using C = CChooseItemsPage;

// '#' black, '.' background, one string per pixel row.
QStringList Picture(const QImage& image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row += image.pixelColor(x, y) == QColor(Qt::black) ? QLatin1Char('#') : QLatin1Char('.');
        rows.append(row);
    }
    return rows;
}

QStringList Blank(int from, int to)
{
    QStringList rows;
    for (int y = from; y <= to; ++y)
        rows.append(QString(15, QLatin1Char('.')));
    return rows;
}
} // namespace

class TestEndPages : public QObject
{
    Q_OBJECT

private slots:
    void indicatorPixels15x16();
    void completionText_data();
    void completionText();
    void resultsFocusShowsTheStart();
    void completionPanelHasTileAndEmblem();
    void linkShowsHostOpensAddress();
    void linkVisitedAfterASuccessfulOpen();
    void linkFailureBeepsAndExplains();
};

void TestEndPages::indicatorPixels15x16()
{
    QLabel label;
    label.setText(QStringLiteral("l1")); // never drawn
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, Qt::white);
    label.setPalette(palette);
    label.resize(15, 16);
    CArrowCheckStatic indicator;
    indicator.Attach(&label);

    QCOMPARE(Picture(label.grab().toImage()), Blank(0, 15));

    indicator.SetState(CArrowCheckStatic::StateArrow, true);
    QVERIFY(indicator.IsArrow() && !indicator.IsChecked());
    const QStringList arrow = Blank(0, 2) + QStringList{
        QStringLiteral(".....#........."),
        QStringLiteral(".....##........"),
        QStringLiteral(".....###......."),
        QStringLiteral(".....####......"),
        QStringLiteral(".....#####....."),
        QStringLiteral(".....####......"),
        QStringLiteral(".....###......."),
        QStringLiteral(".....##........"),
        QStringLiteral(".....#........."),
    } + Blank(12, 15);
    QCOMPARE(Picture(label.grab().toImage()), arrow);

    indicator.SetState(CArrowCheckStatic::StateCheck, true);
    QVERIFY(indicator.IsChecked() && !indicator.IsArrow());
    const QStringList check = QStringList{
        QStringLiteral(".........#....."),
        QStringLiteral("........##....."),
        QStringLiteral(".......###....."),
        QStringLiteral("......###......"),
        QStringLiteral(".#...###......."),
        QStringLiteral(".##.###........"),
        QStringLiteral(".#####........."),
        QStringLiteral("..###.........."),
        QStringLiteral("...#..........."),
    } + Blank(9, 15);
    QCOMPARE(Picture(label.grab().toImage()), check);

    indicator.SetState(CArrowCheckStatic::StateBlank, true);
    QCOMPARE(Picture(label.grab().toImage()), Blank(0, 15));
}

void TestEndPages::completionText_data()
{
    QTest::addColumn<QString>("results");
    QTest::addColumn<uint>("elapsed");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("shown");

    const QString filtered = QStringLiteral("Filter list:\r\n2 email(s) denied from the list of 9 emails while filtering\r\n\r\n");
    QTest::newRow("hours, minutes, a fraction") << filtered << 3725500u << false
        << filtered + QStringLiteral("Processing has taken 1 hour 2 minutes 5.5 seconds\r\n");
    QTest::newRow("leading zeros of the fraction") << filtered << 1005u << false
        << filtered + QStringLiteral("Processing has taken 1.005 seconds\r\n");
    QTest::newRow("no time at all") << filtered << 0u << false
        << filtered + QStringLiteral("Processing has taken \r\n");
    const QString failed = QStringLiteral("Filter list:\r\nError occured while processing lists:\r\nfailed to open file");
    QTest::newRow("error: no time sentence") << failed << 61000u << true << failed;
}

void TestEndPages::completionText()
{
    QFETCH(QString, results);
    QFETCH(uint, elapsed);
    QFETCH(bool, error);
    QFETCH(QString, shown);

    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_FILTER});
    CTavroSheet& sheet = wizard.sheet;
    sheet.m_strResults = results;
    sheet.m_dwElapsed = elapsed;
    sheet.m_bError = error ? 1 : 0;
    QVERIFY(sheet.SetActivePage(sheet.m_pCompletionPage));
    QCOMPARE(wizard.Text(sheet.m_pCompletionPage, CCompletionPage::IDC_RESULTS), shown);
}

void TestEndPages::resultsFocusShowsTheStart()
{
    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_FILTER});
    CTavroSheet& sheet = wizard.sheet;
    QString results;
    for (int i = 0; i < 200; ++i)
        results += QStringLiteral("line %1 of a long results text\r\n").arg(i);
    sheet.m_strResults = results;
    sheet.SetActivePage(sheet.m_pCompletionPage);
    auto* edit = qobject_cast<QPlainTextEdit*>(sheet.m_pCompletionPage->GetDlgItem(CCompletionPage::IDC_RESULTS));
    QVERIFY(edit);
    QVERIFY(edit->isReadOnly());
    edit->selectAll();
    edit->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
    QApplication::setActiveWindow(sheet.GetWindow());
    QTest::keyClick(sheet.GetWindow(), Qt::Key_Tab); // away, then back by the focus hook
    edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->textCursor().position(), 0);
    QVERIFY(!edit->textCursor().hasSelection());
    QCOMPARE(edit->verticalScrollBar()->value(), 0);
}

void TestEndPages::completionPanelHasTileAndEmblem()
{
    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_FILTER});
    CTavroSheet& sheet = wizard.sheet;
    sheet.SetActivePage(sheet.m_pCompletionPage);
    const QImage panel = sheet.m_pCompletionPage->m_bmpPanel.toImage();
    QCOMPARE(panel.size(), sheet.m_pCompletionPage->GetDlgItemRect(CCompletionPage::IDC_PANEL).size());
    const QImage tile(QStringLiteral(":/bitmaps/133.png"));
    const QImage emblem(QStringLiteral(":/bitmaps/134.png"));
    QVERIFY(panel.height() > tile.height()); // the tile repeats downwards
    QCOMPARE(panel.pixel(3, tile.height() + 5), tile.pixel(3, 5));
    const int left = panel.width() - emblem.width() - 16;
    QCOMPARE(panel.pixel(left + 27, 16 + 27), emblem.pixel(27, 27));
    QCOMPARE(panel.pixel(left + 53, 16), emblem.pixel(53, 0));
}

void TestEndPages::linkShowsHostOpensAddress()
{
    CWizardDriver wizard;
    CHyperLink& link = wizard.sheet.m_pWelcomePage->m_link;
    QLabel* label = link.GetWidget();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("www.veltra.example"));
    QCOMPARE(link.GetLinkTarget(), QStringLiteral("https://www.veltra.example/"));
    QCOMPARE(label->toolTip(), QStringLiteral("https://www.veltra.example/"));
    QVERIFY(label->font().underline());
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(label->palette().color(QPalette::WindowText), CHyperLink::kLinkColour);
    QVERIFY(!(label->focusPolicy() & Qt::TabFocus));

    // Pressing alone opens nothing; the release over the link does.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(wizard.dialogs.openedUrls.isEmpty());
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(wizard.dialogs.openedUrls, QStringList{QStringLiteral("https://www.veltra.example/")});

    // A release away from the link opens nothing.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() + 20, 2));
    QCOMPARE(wizard.dialogs.openedUrls.size(), 1);

    // With the focus on it, the space bar opens it again.
    QTest::keyClick(label, Qt::Key_Space);
    QCOMPARE(wizard.dialogs.openedUrls.size(), 2);
}

void TestEndPages::linkVisitedAfterASuccessfulOpen()
{
    CWizardDriver wizard;
    QApplication::setActiveWindow(wizard.sheet.GetWindow());
    CHyperLink& link = wizard.sheet.m_pWelcomePage->m_link;
    QLabel* label = link.GetWidget();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(link.m_bVisited);
    QCOMPARE(label->palette().color(QPalette::WindowText), CHyperLink::kActiveColour);
    QTRY_VERIFY(label->hasFocus());

    // Once the focus moves on, the link shows it was visited.
    label->clearFocus();
    QCOMPARE(label->palette().color(QPalette::WindowText), CHyperLink::kVisitedColour);
    QVERIFY(wizard.dialogs.beeps.isEmpty());
    QVERIFY(wizard.dialogs.messages.isEmpty());
}

void TestEndPages::linkFailureBeepsAndExplains()
{
    CWizardDriver wizard;
    wizard.dialogs.openSucceeds = false;
    CHyperLink& link = wizard.sheet.m_pWelcomePage->m_link;
    QLabel* label = link.GetWidget();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));

    QCOMPARE(wizard.dialogs.beeps, QList<unsigned>{CUserDialogs::MB_ICONEXCLAMATION});
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QVERIFY(wizard.dialogs.messages[0].text.startsWith(QStringLiteral("Can't open link:\n\n")));
    QVERIFY(wizard.dialogs.messages[0].text.size() > QStringLiteral("Can't open link:\n\n").size());
    QCOMPARE(wizard.dialogs.messages[0].caption, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    QCOMPARE(wizard.dialogs.messages[0].type, unsigned(CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION));
    QVERIFY(!link.m_bVisited);
    label->clearFocus();
    QCOMPARE(label->palette().color(QPalette::WindowText), CHyperLink::kLinkColour);
}

QTEST_MAIN(TestEndPages)
#include "tst_endpages.moc"
