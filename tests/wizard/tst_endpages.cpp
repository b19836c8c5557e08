// The indicator control's pixels, the completion page's text and focus, the welcome page's link.
#include "CArrowCheckStatic.h"
#include "CChooseItemsPage.h"
#include "CCompletionPage.h"
#include "CHyperLink.h"
#include "CPanelPicture.h"
#include "CPicture.h"
#include "CWelcomePage.h"
#include "CWizardDriver.h"
#include "ColourContrast.h"
#include "DarkPalette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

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

// Installs a palette for the application for as long as it lives.
class CThemeScope
{
public:
    explicit CThemeScope(const QPalette& palette)
        : m_saved(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~CThemeScope() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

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
    void openFolderShowsTheResultsFolder();
    void completionPanelHasTileAndEmblem();
    void picturesSharpAtEveryScale_data();
    void picturesSharpAtEveryScale();
    void iconHasTheWholeSet();
    void linkShowsHostOpensAddress();
    void linkVisitedAfterASuccessfulOpen();
    void linkFailureBeepsAndExplains();
    void linkColoursFollowTheTheme_data();
    void linkColoursFollowTheTheme();
    void indicatorMarksInTheTextColour();
    void darkThemeTextsAreReadable();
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
    QTest::newRow("under a millisecond") << filtered << 0u << false
        << filtered + QStringLiteral("Processing has taken 0 ms\r\n");
    const QString failed = QStringLiteral("Filter list:\r\nError occurred while processing lists:\r\nfailed to open file");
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
    CRunOutcome outcome;
    outcome.end = error ? CRunOutcome::End::Failed : CRunOutcome::End::Done;
    outcome.results = QString(results).replace(QLatin1String("\r\n"), QLatin1String("\n")).toStdString();
    outcome.elapsedMs = elapsed;
    wizard.sheet.ShowOutcome(outcome);
    QCOMPARE(wizard.ActiveId(), int(CCompletionPage::IDD));
    QCOMPARE(wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS), shown);
}

void TestEndPages::resultsFocusShowsTheStart()
{
    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_FILTER});
    CTavroSheet& sheet = wizard.sheet;
    CRunOutcome outcome;
    for (int i = 0; i < 200; ++i)
        outcome.results += "line " + std::to_string(i) + " of a long results text\n";
    sheet.ShowOutcome(outcome);
    auto* edit = qobject_cast<QPlainTextEdit*>(wizard.Page<CCompletionPage>()->GetDlgItem(CCompletionPage::IDC_RESULTS));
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

void TestEndPages::openFolderShowsTheResultsFolder()
{
    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_FILTER});
    CRunOutcome failed;
    failed.end = CRunOutcome::End::Failed;
    wizard.sheet.ShowOutcome(failed);
    CCompletionPage* page = wizard.Page<CCompletionPage>();
    QVERIFY(!page->IsDlgItemEnabled(CCompletionPage::IDC_OPEN_FOLDER)); // nothing was written

    CRunOutcome done;
    done.folder = QDir::currentPath().toStdString();
    wizard.sheet.ShowOutcome(done);
    QVERIFY(page->IsDlgItemEnabled(CCompletionPage::IDC_OPEN_FOLDER));
    wizard.Click(page, CCompletionPage::IDC_OPEN_FOLDER);
    QCOMPARE(wizard.dialogs.openedUrls, QStringList{QUrl::fromLocalFile(QDir::currentPath()).toString()});
    QVERIFY(wizard.dialogs.messages.isEmpty());

    // A desktop without a file manager: a beep and a word.
    wizard.dialogs.openSucceeds = false;
    wizard.Click(page, CCompletionPage::IDC_OPEN_FOLDER);
    QCOMPARE(wizard.dialogs.beeps.size(), 1);
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QVERIFY(wizard.dialogs.messages[0].text.startsWith(QStringLiteral("Can't open folder:")));
}

void TestEndPages::completionPanelHasTileAndEmblem()
{
    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_FILTER});
    CTavroSheet& sheet = wizard.sheet;
    sheet.SetActivePage(wizard.Page<CCompletionPage>());
    const QImage panel = wizard.Page<CCompletionPage>()->m_bmpPanel.toImage();
    QCOMPARE(panel.size(), wizard.Page<CCompletionPage>()->GetDlgItemRect(CCompletionPage::IDC_PANEL).size());
    const QImage tile = CPicture::Render(QStringLiteral(":/pictures/panel-tile.svg"), QSize(240, 240), 1).toImage();
    const QImage emblem = CPicture::Render(QStringLiteral(":/pictures/emblem.svg"), QSize(54, 54), 1).toImage();
    QVERIFY(panel.height() > tile.height()); // the tile repeats downwards
    QCOMPARE(panel.pixel(3, tile.height() + 5), tile.pixel(3, 5));
    const int left = panel.width() - emblem.width() - 16;
    QCOMPARE(panel.pixel(left + 27, 16 + 27), emblem.pixel(27, 27));
    QCOMPARE(panel.pixel(left + 53, 16), emblem.pixel(53, 0));
}

void TestEndPages::picturesSharpAtEveryScale_data()
{
    QTest::addColumn<int>("ratio");
    for (int ratio : {1, 2, 3})
        QTest::addRow("%dx", ratio) << ratio;
}

void TestEndPages::picturesSharpAtEveryScale()
{
    QFETCH(int, ratio);
    // Counts the ratio x ratio blocks of device pixels that are not of one colour: a picture
    // enlarged from its 1x pixels has none.
    const auto detailedBlocks = [ratio](const QImage& image) {
        int blocks = 0;
        for (int y = 0; y + ratio <= image.height(); y += ratio) {
            for (int x = 0; x + ratio <= image.width(); x += ratio) {
                bool uniform = true;
                for (int i = 0; i < ratio * ratio && uniform; ++i)
                    uniform = image.pixel(x + i % ratio, y + i / ratio) == image.pixel(x, y);
                blocks += uniform ? 0 : 1;
            }
        }
        return blocks;
    };
    const QSize header(52, 56); // a header control at 9 pt: the picture is stretched over it
    for (const auto& [name, size] : {std::pair{"header", header}, std::pair{"emblem", QSize(54, 54)}}) {
        const QPixmap picture = CPicture::Render(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(name)), size, ratio);
        QCOMPARE(picture.devicePixelRatio(), qreal(ratio));
        QCOMPARE(picture.size(), size * ratio);
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(size));
        if (ratio > 1)
            QVERIFY2(detailedBlocks(picture.toImage()) > 20, name); // edges drawn at device resolution
    }

    // The tile's dotted lines sit on whole pixels: at every ratio the same crisp dots, not blurred.
    const QImage tile1 = CPicture::Render(QStringLiteral(":/pictures/panel-tile.svg"), QSize(240, 240), 1).toImage();
    const QImage tile = CPicture::Render(QStringLiteral(":/pictures/panel-tile.svg"), QSize(240, 240), ratio).toImage();
    QCOMPARE(tile.size(), QSize(240, 240) * ratio);
    QCOMPARE(detailedBlocks(tile), 0);
    for (int y = 0; y < 240; y += 3) {
        for (int x = 0; x < 240; ++x)
            QCOMPARE(tile.pixel(x * ratio, y * ratio), tile1.pixel(x, y));
    }

    const QPixmap panel = CPanelPicture::Compose(QSize(190, 320), ratio);
    QCOMPARE(panel.deviceIndependentSize(), QSizeF(190, 320));
    QCOMPARE(panel.size(), QSize(190, 320) * ratio);
    const QImage emblem = CPicture::Render(QStringLiteral(":/pictures/emblem.svg"), QSize(54, 54), ratio).toImage();
    const QImage composed = panel.toImage();
    QCOMPARE(composed.pixel((190 - 54 - 16 + 27) * ratio, (16 + 27) * ratio), emblem.pixel(27 * ratio, 27 * ratio));
    QCOMPARE(composed.pixel(3 * ratio, (240 + 5) * ratio), tile.pixel(3 * ratio, 5 * ratio));
}

void TestEndPages::iconHasTheWholeSet()
{
    // Built in, the set the desktop entry's theme icon is installed from.
    QIcon builtIn;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage image(QStringLiteral(":/icons/hicolor/%1x%1/apps/tavro.png").arg(size));
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);                 // a rounded square
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
    const QIcon icon = CPicture::AppIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.pixmap(QSize(256, 256)).size(), QSize(256, 256));
    QCOMPARE(icon.pixmap(QSize(16, 16)).size(), QSize(16, 16));
}

void TestEndPages::linkShowsHostOpensAddress()
{
    CWizardDriver wizard;
    CHyperLink& link = wizard.Page<CWelcomePage>()->m_link;
    QLabel* label = link.GetWidget();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("www.veltra.example"));
    QCOMPARE(link.GetLinkTarget(), QStringLiteral("https://www.veltra.example/"));
    QCOMPARE(label->toolTip(), QStringLiteral("https://www.veltra.example/"));
    QVERIFY(label->font().underline());
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(label->palette().color(QPalette::WindowText), CHyperLink::kLinkColour);
    // Tab reaches it like any control.
    QVERIFY(label->focusPolicy() & Qt::TabFocus);

    // Pressing alone opens nothing; the release over the link does.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(wizard.dialogs.openedUrls.isEmpty());
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(wizard.dialogs.openedUrls, QStringList{QStringLiteral("https://www.veltra.example/")});

    // A release away from the link opens nothing.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() + 20, 2));
    QCOMPARE(wizard.dialogs.openedUrls.size(), 1);

    // With the focus on it, the space bar or Enter opens it again.
    QTest::keyClick(label, Qt::Key_Space);
    QCOMPARE(wizard.dialogs.openedUrls.size(), 2);
    QTest::keyClick(label, Qt::Key_Return);
    QCOMPARE(wizard.dialogs.openedUrls.size(), 3);
}

void TestEndPages::linkVisitedAfterASuccessfulOpen()
{
    CWizardDriver wizard;
    QApplication::setActiveWindow(wizard.sheet.GetWindow());
    CHyperLink& link = wizard.Page<CWelcomePage>()->m_link;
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
    CHyperLink& link = wizard.Page<CWelcomePage>()->m_link;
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

void TestEndPages::linkColoursFollowTheTheme_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QColor>("link");    // invalid: any readable colour of the described hue
    QTest::addColumn<QColor>("visited");

    QTest::newRow("light: the described colours") << QApplication::palette() << CHyperLink::kLinkColour
                                                  << CHyperLink::kVisitedColour;
    QTest::newRow("dark: the theme's link colours") << DarkPalette() << QColor(42, 130, 218) << QColor(160, 120, 230);
    QTest::newRow("dark, blue left as it was: made light") << DarkPalette(Qt::blue) << QColor() << QColor();
}

void TestEndPages::linkColoursFollowTheTheme()
{
    QFETCH(QPalette, palette);
    QFETCH(QColor, link);
    QFETCH(QColor, visited);
    const CThemeScope theme(palette);
    CWizardDriver wizard;
    CHyperLink& hyperLink = wizard.Page<CWelcomePage>()->m_link;
    QLabel* label = hyperLink.GetWidget();
    const QColor background = palette.color(QPalette::Base);
    const auto check = [&](const QColor& expected, const QColor& described) {
        const QColor shown = label->palette().color(QPalette::WindowText);
        if (expected.isValid()) {
            QCOMPARE(shown, expected);
        } else {
            QVERIFY2(Contrast(shown, background) >= 3, qPrintable(shown.name()));
            QCOMPARE(shown.hslHue(), described.hslHue());
        }
    };
    check(link, CHyperLink::kLinkColour);
    hyperLink.VisitLink();
    QVERIFY(hyperLink.m_bVisited);
    check(visited, CHyperLink::kVisitedColour);
}

void TestEndPages::indicatorMarksInTheTextColour()
{
    QLabel label;
    QPalette palette = DarkPalette();
    label.setPalette(palette);
    label.resize(15, 16);
    CArrowCheckStatic indicator;
    indicator.Attach(&label);
    indicator.SetState(CArrowCheckStatic::StateCheck, true);
    const QImage image = label.grab().toImage();
    int marks = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            QVERIFY(pixel == palette.color(QPalette::Window) || pixel == QColor(Qt::white));
            marks += pixel == QColor(Qt::white);
        }
    }
    QCOMPARE(marks, 27); // the 15 x 16 check mark of the light theme, in white
}

void TestEndPages::darkThemeTextsAreReadable()
{
    const CThemeScope theme(DarkPalette());
    CWizardDriver wizard;
    CTavroSheet& sheet = wizard.sheet;
    wizard.ChooseSingle({C::IDC_FILTER});
    const QList<CPropertyPage*> pages{wizard.Page<CWelcomePage>(), wizard.Page<CChooseItemsPage>(), sheet.GetPage(2),
                                      wizard.Page<CCompletionPage>()};
    for (CPropertyPage* page : pages) {
        sheet.SetActivePage(page);
        QCoreApplication::processEvents();
        const QImage shot = page->GetWindow()->grab().toImage();
        int texts = 0;
        for (const QWidget* control : page->GetWindow()->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<const QLabel*>(control);
            const auto* button = qobject_cast<const QAbstractButton*>(control);
            const bool hasText = (label && !label->text().isEmpty()) || button;
            if (!control->isVisible() || !hasText)
                continue;
            // The background is the colour most of the box shows; the text must stand out of it.
            const QRect box = control->geometry();
            std::map<QRgb, int> counts;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x)
                    ++counts[shot.pixel(x, y)];
            }
            const QColor background = QColor::fromRgb(
                std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first);
            const QColor text = control->palette().color(control->foregroundRole());
            const QString what = QStringLiteral("page %1, \"%2\": %3 on %4").arg(page->GetTemplateId())
                .arg(label ? label->text() : button->text(), text.name(), background.name());
            // Texts as guidelines ask for them; the link, underlined, as its own theme colours it.
            QVERIFY2(Contrast(text, background) >= (control == wizard.Page<CWelcomePage>()->m_link.GetWidget() ? 3 : 4.5),
                     qPrintable(what));
            ++texts;
        }
        QVERIFY(texts >= 3);
    }
}

QTEST_MAIN(TestEndPages)
#include "tst_endpages.moc"
