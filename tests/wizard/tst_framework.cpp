// The wizard sheet's own rules, with plain pages on the application's templates.
#include "framework/CEllipsisLabel.h"
#include "framework/CPropertyPage.h"
#include "framework/CPropertySheet.h"
#include "framework/CQtUserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <thread>

namespace {
class CCountingPage : public CPropertyPage
{
public:
    using CPropertyPage::CPropertyPage;

    bool OnInitDialog() override
    {
        ++inits;
        return CPropertyPage::OnInitDialog();
    }
    void OnCancel() override { ++cancels; }
    bool OnQueryCancel() override
    {
        ++queries;
        return letClose;
    }
    int OnWizardNext() override { return nextAnswer; }

    int inits = 0;
    int cancels = 0;
    int queries = 0;
    bool letClose = true;
    int nextAnswer = 0;
};
} // namespace

class TestFramework : public QObject
{
    Q_OBJECT

private slots:
    void cancelReachesEveryCreatedPage();
    void activePageMayKeepTheSheetOpen();
    void qtDialogsAsShown();
    void removedPageGetsANewWindow();
    void nextMayNameATemplate();
    void ellipsisCutsAtTheEndOrAtAWord();
    void pageTimersAndPostedEvents();
};

void TestFramework::cancelReachesEveryCreatedPage()
{
    CCountingPage first(110), second(111), never(112);
    CPropertySheet sheet(QStringLiteral("Sheet"));
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.AddPage(&never);
    sheet.Create();
    sheet.PressButton(CPropertySheet::PSBTN_NEXT);
    sheet.PressButton(CPropertySheet::PSBTN_BACK);
    sheet.PressButton(CPropertySheet::PSBTN_CANCEL);
    QVERIFY(sheet.IsClosed());
    QCOMPARE(first.cancels, 1);
    QCOMPARE(second.cancels, 1);
    QCOMPARE(never.cancels, 0);
    QCOMPARE(first.inits, 1); // shown twice, built once
}

void TestFramework::activePageMayKeepTheSheetOpen()
{
    CCountingPage first(110), second(111);
    CPropertySheet sheet(QStringLiteral("Sheet"));
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.Create();
    sheet.PressButton(CPropertySheet::PSBTN_NEXT);
    second.letClose = false;
    sheet.PressButton(CPropertySheet::PSBTN_CANCEL);
    QVERIFY(!sheet.IsClosed());
    QCOMPARE(first.queries, 0); // only the page on show is asked
    QCOMPARE(second.queries, 1);
    QCOMPARE(first.cancels + second.cancels, 0);
    second.letClose = true;
    sheet.PressButton(CPropertySheet::PSBTN_CANCEL);
    QVERIFY(sheet.IsClosed());
    QCOMPARE(second.cancels, 1);
}

void TestFramework::qtDialogsAsShown()
{
    using K = CQtUserDialogs::FileKind;
    const QStringList filters{QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")};
    const std::tuple<K, QFileDialog::FileMode, QFileDialog::AcceptMode> kinds[] = {
        {K::Open, QFileDialog::ExistingFile, QFileDialog::AcceptOpen},
        {K::OpenSeveral, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen},
        {K::Save, QFileDialog::AnyFile, QFileDialog::AcceptSave},
    };
    for (const auto& [kind, mode, accept] : kinds) {
        const auto dialog = CQtUserDialogs::MakeFileDialog(nullptr, QDir::tempPath(), kind);
        QCOMPARE(dialog->fileMode(), mode);
        QCOMPARE(dialog->acceptMode(), accept);
        QCOMPARE(dialog->nameFilters(), filters);
        QCOMPARE(dialog->selectedNameFilter(), filters[0]);
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
        QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
    }

    // A question: Yes and No, No the default when asked; the box is wide enough for its title.
    const QString caption = QStringLiteral("You forgot to enter filename");
    const auto box = CQtUserDialogs::MakeMessageBox(
        nullptr, QStringLiteral("Close?"), caption,
        CUserDialogs::MB_YESNO | CUserDialogs::MB_ICONQUESTION | CUserDialogs::MB_DEFBUTTON2);
    QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
    QCOMPARE(box->icon(), QMessageBox::Question);
    QVERIFY(box->sizeHint().width() > QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 100);
    const auto ok = CQtUserDialogs::MakeMessageBox(nullptr, QStringLiteral("a\r\nb"), caption,
                                                   CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION);
    QCOMPARE(ok->standardButtons(), QMessageBox::Ok);
    QCOMPARE(ok->text(), QStringLiteral("a\nb"));
}

void TestFramework::removedPageGetsANewWindow()
{
    CCountingPage first(110), second(111);
    CPropertySheet sheet(QStringLiteral("Sheet"));
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.Create();
    sheet.SetActivePage(1);
    qobject_cast<QLineEdit*>(second.GetDlgItem(1045))->setText(QStringLiteral("typed"));

    sheet.RemovePage(1);
    QCOMPARE(sheet.GetActiveIndex(), 0);
    QVERIFY(!second.HasWindow());
    QCOMPARE(second.GetDlgItem(1045), nullptr);
    QCOMPARE(second.GetDlgItemText(1045), QString());

    sheet.AddPage(&second);
    sheet.SetActivePage(&second);
    QCOMPARE(second.inits, 2);
    QCOMPARE(second.GetDlgItemText(1045), QString());
    QCOMPARE(sheet.GetWindow()->windowTitle(), QStringLiteral("Veltra Tavro - Specify Filter"));
}

void TestFramework::nextMayNameATemplate()
{
    CCountingPage a(110), b(111), c(112);
    CPropertySheet sheet(QStringLiteral("Sheet"));
    for (CCountingPage* page : {&a, &b, &c})
        sheet.AddPage(page);
    sheet.Create();
    a.nextAnswer = 112;
    sheet.PressButton(CPropertySheet::PSBTN_NEXT);
    QCOMPARE(sheet.GetActivePage(), &c);
    QVERIFY(!b.HasWindow());
    c.nextAnswer = -1;
    sheet.PressButton(CPropertySheet::PSBTN_NEXT);
    QCOMPARE(sheet.GetActivePage(), &c);
    c.nextAnswer = 999; // a template that is not in the sequence: stay
    sheet.PressButton(CPropertySheet::PSBTN_NEXT);
    QCOMPARE(sheet.GetActivePage(), &c);
}

void TestFramework::ellipsisCutsAtTheEndOrAtAWord()
{
    const QString text = QStringLiteral("Merging 2 temp files, 14 file(s) left...");
    CEllipsisLabel end(CEllipsisLabel::Mode::End, nullptr);
    CEllipsisLabel word(CEllipsisLabel::Mode::Word, nullptr);
    for (CEllipsisLabel* label : {&end, &word}) {
        label->setText(text);
        label->resize(label->fontMetrics().horizontalAdvance(text) + 4, 20);
        QCOMPARE(label->ShownText(), text);
        label->resize(label->fontMetrics().horizontalAdvance(QStringLiteral("Merging 2 temp fil...")), 20);
        QCOMPARE(label->text(), text);
    }
    QVERIFY(end.ShownText().size() < text.size());
    QVERIFY(end.ShownText().startsWith(QStringLiteral("Merging 2 temp f")));
    QCOMPARE(word.ShownText(), QStringLiteral("Merging 2 temp..."));
}

namespace {
class CTimedPage : public CPropertyPage
{
public:
    using CPropertyPage::CPropertyPage;
    void OnTimer(int id) override { ticks.append(id); }
    bool PreTranslateMessage(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return false;
        ++posted;
        return true;
    }
    QList<int> ticks;
    int posted = 0;
};
} // namespace

void TestFramework::pageTimersAndPostedEvents()
{
    CTimedPage page(110);
    CPropertySheet sheet(QStringLiteral("Sheet"));
    sheet.AddPage(&page);
    QCOMPARE(page.SetTimer(7, 10), 0); // no window yet
    sheet.Create();
    QCOMPARE(page.SetTimer(7, 10), 7);
    QTRY_VERIFY(page.ticks.size() >= 2);
    QVERIFY(page.ticks.count(7) == page.ticks.size());
    QVERIFY(page.KillTimer(7));
    QVERIFY(!page.KillTimer(7));
    const qsizetype seen = page.ticks.size();
    QTest::qWait(50);
    QCOMPARE(page.ticks.size(), seen);

    // Posted from another thread, handled on this one.
    std::thread poster([&page] { QCoreApplication::postEvent(page.GetEventTarget(), new QEvent(QEvent::User)); });
    poster.join();
    QCOMPARE(page.posted, 0);
    QTRY_COMPARE(page.posted, 1);

    // A timer dies with the window.
    page.SetTimer(3, 10);
    sheet.RemovePage(0);
    QTest::qWait(50);
    QVERIFY(!page.ticks.contains(3));
}

QTEST_MAIN(TestFramework)
#include "tst_framework.moc"
