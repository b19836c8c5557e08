// The wizard sheet's own rules, with plain pages on the application's templates.
#include "CPropertyPage.h"
#include "CPropertySheet.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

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
    int OnWizardNext() override { return nextAnswer; }

    int inits = 0;
    int cancels = 0;
    int nextAnswer = 0;
};
} // namespace

class TestFramework : public QObject
{
    Q_OBJECT

private slots:
    void cancelReachesEveryCreatedPage();
    void removedPageGetsANewWindow();
    void nextMayNameATemplate();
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

QTEST_MAIN(TestFramework)
#include "tst_framework.moc"
