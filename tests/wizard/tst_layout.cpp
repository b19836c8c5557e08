// The pages laid out in the desktop's font: every text of every page shows whole in its box, at
// the fonts and sizes Linux desktops ship with.
#include "CChooseItemsPage.h"
#include "framework/CEllipsisLabel.h"
#include "CProcessingPage.h"
#include "CWizardDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>

namespace {
using C = CChooseItemsPage;

QString Describe(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return QStringLiteral("\"%1\"").arg(label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return QStringLiteral("\"%1\"").arg(button->text());
    return QString::fromLatin1(control->metaObject()->className());
}

// Why the control's text does not show whole in its box; empty when it does.
QString Clipped(const QWidget* control)
{
    const QRect box = control->geometry();
    const QFontMetrics metrics = control->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (dynamic_cast<const CEllipsisLabel*>(control) || label->text().isEmpty() || !label->pixmap().isNull())
            return QString();
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(box.width());
            return needed <= box.height() ? QString()
                                          : QStringLiteral("wrapped needs %1 px high, box %2").arg(needed).arg(box.height());
        }
        const QSize needed = label->sizeHint();
        if (needed.width() <= box.width() && metrics.height() <= box.height())
            return QString();
        return QStringLiteral("needs %1 x %2 px, box %3 x %4")
            .arg(needed.width()).arg(metrics.height()).arg(box.width()).arg(box.height());
    }
    int needed = 0;
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control)) {
        needed = control->sizeHint().width();
    } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        needed = metrics.horizontalAdvance(text) + 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    } else {
        return QString();
    }
    if (needed <= box.width() && metrics.height() <= box.height())
        return QString();
    return QStringLiteral("needs %1 x %2 px, box %3 x %4").arg(needed).arg(metrics.height()).arg(box.width()).arg(box.height());
}

// Every text control of the window: whole, inside the window, overlapping no other control but
// the backgrounds it stands on.
void CheckWindow(const QWidget* window, const QString& where)
{
    QList<const QWidget*> placed;
    for (const QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool shown = qobject_cast<const QFrame*>(control) || qobject_cast<const QAbstractButton*>(control);
        if (!shown || !control->isVisibleTo(window))
            continue;
        const QString what = QStringLiteral("%1, %2").arg(where, Describe(control));
        const QString clipped = Clipped(control);
        QVERIFY2(clipped.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(what, clipped)));
        QVERIFY2(window->rect().contains(control->geometry()), qPrintable(what + QStringLiteral(" leaves the window")));
        const auto* label = qobject_cast<const QLabel*>(control);
        if (label && label->text().isEmpty() && label->pixmap().isNull())
            continue; // a background
        for (const QWidget* other : placed) {
            QVERIFY2(!other->geometry().intersects(control->geometry()),
                     qPrintable(QStringLiteral("%1 overlaps %2").arg(what, Describe(other))));
        }
        placed.append(control);
    }
}
} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void everyTextFitsItsBox_data();
    void everyTextFitsItsBox();
    void oneLineLabelsNeverWrap();
    void longTextsWrapInTheirBoxes_data();
    void longTextsWrapInTheirBoxes();
};

void TestLayout::everyTextFitsItsBox_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    for (const char* family : {"DejaVu Sans", "Noto Sans", "Liberation Sans"}) {
        for (int points : {9, 10, 11})
            QTest::addRow("%s %d pt", family, points) << QString::fromLatin1(family) << points;
    }
}

void TestLayout::everyTextFitsItsBox()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    const QFont font(family, points);
    if (QFontInfo(font).family() != family)
        QSKIP(qPrintable(QStringLiteral("the font %1 is not installed (Debian: fonts-dejavu-core, fonts-noto-core, "
                                        "fonts-liberation)").arg(family)));
    const QFont saved = QApplication::font();
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&] { QApplication::setFont(saved); });

    CWizardDriver wizard;
    CTavroSheet& sheet = wizard.sheet;
    QCOMPARE(sheet.GetDialogFont(), font);
    CheckWindow(sheet.GetWindow(), QStringLiteral("buttons"));
    CheckWindow(sheet.GetActivePage()->GetWindow(), QStringLiteral("page 107"));

    wizard.ChooseSingle({C::IDC_CLEAN, C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES, C::IDC_INCLUDE,
                         C::IDC_EXTRACT, C::IDC_SPLIT});
    QCOMPARE(sheet.GetPageCount(), 13);
    // The processing page last: it starts a run (on no list) and may move on by itself.
    for (int i = 1; i < sheet.GetPageCount(); ++i) {
        CPropertyPage* page = sheet.GetPage(i);
        if (page == wizard.Page<CProcessingPage>())
            continue;
        sheet.SetActivePage(i);
        CheckWindow(page->GetWindow(), QStringLiteral("page %1").arg(page->GetTemplateId()));
    }
    sheet.SetActivePage(wizard.Page<CProcessingPage>());
    CheckWindow(wizard.Page<CProcessingPage>()->GetWindow(), QStringLiteral("page 119"));
    QCoreApplication::processEvents();

    sheet.SetActivePage(1);
    wizard.ChooseMerge();
    CheckWindow(sheet.GetActivePage()->GetWindow(), QStringLiteral("page 117"));
}

void TestLayout::oneLineLabelsNeverWrap()
{
    // The include page's label once lost its last word to a second line that the box cut off.
    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_INCLUDE});
    CPropertyPage* include = wizard.sheet.GetPage(4);
    QCOMPARE(include->GetTemplateId(), 113);
    wizard.sheet.SetActivePage(include);
    int labels = 0;
    for (const QLabel* label : include->GetWindow()->findChildren<QLabel*>()) {
        if (label->text().startsWith(QLatin1String("&Email to include")) || label->text().startsWith(QLatin1String("&How often"))) {
            QVERIFY(!label->wordWrap());
            ++labels;
        }
    }
    QCOMPARE(labels, 2);
    // The subtitle, two lines high, still wraps.
    QVERIFY(qobject_cast<QLabel*>(include->GetDlgItem(1026))->wordWrap());
}

void TestLayout::longTextsWrapInTheirBoxes_data()
{
    everyTextFitsItsBox_data();
}

void TestLayout::longTextsWrapInTheirBoxes()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    const QFont font(family, points);
    if (QFontInfo(font).family() != family)
        QSKIP("font not installed");
    const QFont saved = QApplication::font();
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&] { QApplication::setFont(saved); });

    // Names of a usual length, in a folder a few levels down.
    CWizardDriver wizard;
    const QString folder = QStringLiteral("customers/newsletter-subscribers/2024-spring-campaign");
    QVERIFY(QDir().mkpath(folder));
    const QString list = wizard.File(folder + QStringLiteral("/subscribers-confirmed-double-opt-in.txt"));
    wizard.ChooseSingle({C::IDC_FILTER});
    wizard.SetText(wizard.sheet.GetActivePage(), 1045, list);
    wizard.Next();
    wizard.SetText(wizard.sheet.GetActivePage(), 1039, list + QStringLiteral(".cleaned"));
    wizard.Next();
    wizard.SetText(wizard.sheet.GetActivePage(), 1045, wizard.File(folder + QStringLiteral("/unsubscribed-and-bounced.txt")));
    wizard.Next();
    QCOMPARE(wizard.ActiveId(), 118);
    const auto checkBox = [](QWidget* control) {
        auto* box = qobject_cast<QPlainTextEdit*>(control);
        QVERIFY(box);
        QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // Nothing to scroll sideways: every line wraps inside the box.
        QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!box->horizontalScrollBar()->isVisible());
    };
    checkBox(wizard.sheet.GetActivePage()->GetDlgItem(1046));
    CRunOutcome outcome;
    outcome.results = "Filter list:\n0 email(s) denied from the list of 2 emails while filtering\n\n"
                      "Error occurred while processing lists:\nfailed to open file\n" + list.toStdString()
                    + ": No such file or directory\n";
    outcome.end = CRunOutcome::End::Failed;
    wizard.sheet.ShowOutcome(outcome);
    checkBox(wizard.sheet.GetActivePage()->GetDlgItem(1018));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
