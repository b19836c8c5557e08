// What a user without a mouse, or with a screen reader, needs: every control reached by the
// keyboard, no mnemonic twice on a page, every field named.
#include "CChooseItemsPage.h"
#include "CCompletionPage.h"
#include "CFilterPage.h"
#include "CHyperLink.h"
#include "CMergePage.h"
#include "COutputPage.h"
#include "CSingleListPage.h"
#include "CSummaryPage.h"
#include "CWelcomePage.h"
#include "CWizardDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <map>

namespace {
using C = CChooseItemsPage;

// The letter after a single '&' ("&&" is a shown ampersand), lower case; 0 for none.
QChar Mnemonic(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

// Every page of the all-actions sequence and the merge page, shown in turn.
QList<CPropertyPage*> ShowEveryPage(CWizardDriver& wizard, const std::function<void(CPropertyPage*)>& check)
{
    QList<CPropertyPage*> seen;
    wizard.ChooseSingle({C::IDC_CLEAN, C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_INCLUDE, C::IDC_EXTRACT, C::IDC_SPLIT});
    for (int i = 0; i < wizard.sheet.GetPageCount(); ++i) {
        CPropertyPage* page = wizard.sheet.GetPage(i);
        if (page->GetTemplateId() == 119)
            continue; // would start a run
        wizard.sheet.SetActivePage(i);
        check(page);
        seen.append(page);
    }
    wizard.sheet.SetActivePage(1);
    wizard.ChooseMerge();
    check(wizard.sheet.GetActivePage());
    seen.append(wizard.sheet.GetActivePage());
    return seen;
}
} // namespace

class TestAccess : public QObject
{
    Q_OBJECT

private slots:
    void mnemonicsAreUniqueOnEveryPage();
    void everyFieldHasAName();
    void modeButtonsAndLinkAreReached();
    void filterMatchAndRemovedFileAreReached();
    void refusedFieldIsSelected();
};

void TestAccess::mnemonicsAreUniqueOnEveryPage()
{
    CWizardDriver wizard;
    const QList<CPropertyPage*> pages = ShowEveryPage(wizard, [&](CPropertyPage* page) {
        // The sheet's own buttons count on every page.
        std::map<QChar, QString> taken;
        const auto take = [&](const QString& text) {
            const QChar letter = Mnemonic(text);
            if (letter.isNull())
                return;
            QVERIFY2(!taken.count(letter), qPrintable(QStringLiteral("page %1: \"%2\" and \"%3\"")
                                                           .arg(page->GetTemplateId()).arg(taken[letter], text)));
            taken[letter] = text;
        };
        for (const QAbstractButton* button : wizard.sheet.GetWindow()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            take(button->text());
        for (const QWidget* control : page->GetWindow()->findChildren<QWidget*>()) {
            if (const auto* button = qobject_cast<const QAbstractButton*>(control))
                take(button->text());
            else if (const auto* label = qobject_cast<const QLabel*>(control))
                take(label->text());
        }
    });
    QCOMPARE(pages.size(), 13);
    // Browse is no longer a second Alt+B beside Back.
    QCOMPARE(wizard.Text(wizard.sheet.GetActivePage(), CMergePage::IDC_BROWSE), QStringLiteral("Bro&wse..."));
}

void TestAccess::everyFieldHasAName()
{
    CWizardDriver wizard;
    int fields = 0;
    ShowEveryPage(wizard, [&](CPropertyPage* page) {
        for (QWidget* control : page->GetWindow()->findChildren<QWidget*>()) {
            const bool field = qobject_cast<QLineEdit*>(control) || qobject_cast<QListWidget*>(control)
                            || qobject_cast<QPlainTextEdit*>(control);
            if (!field)
                continue;
            // As a screen reader asks for it, through the accessibility interface.
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
            QVERIFY(access);
            const QString name = access->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty() && !name.contains(QLatin1Char('&')),
                     qPrintable(QStringLiteral("page %1: field without a name").arg(page->GetTemplateId())));
            // A field that takes input says what it expects.
            const auto* line = qobject_cast<QLineEdit*>(control);
            QVERIFY2(!(line || qobject_cast<QListWidget*>(control)) || !control->toolTip().isEmpty(),
                     qPrintable(QStringLiteral("page %1: %2 without a tooltip").arg(page->GetTemplateId()).arg(name)));
            ++fields;
        }
    });
    QVERIFY(fields >= 11);

    // Tied as buddies: the label's mnemonic moves the keyboard to its field.
    wizard.sheet.SetActivePage(1);
    wizard.ChooseSingle({C::IDC_FILTER});
    CPropertyPage* input = wizard.sheet.GetActivePage();
    const auto* label = qobject_cast<const QLabel*>(
        input->GetWindow()->findChildren<QLabel*>().at(4)); // after the header's four
    QVERIFY(label);
    QCOMPARE(label->buddy(), input->GetDlgItem(1045));
    QCOMPARE(QAccessible::queryAccessibleInterface(input->GetDlgItem(1045))->text(QAccessible::Name),
             QStringLiteral("Input filename (name of email list file)"));

    // The results box is named too.
    CRunOutcome outcome;
    wizard.sheet.ShowOutcome(outcome);
    QCOMPARE(QAccessible::queryAccessibleInterface(wizard.Page<CCompletionPage>()->GetDlgItem(CCompletionPage::IDC_RESULTS))
                 ->text(QAccessible::Name),
             QStringLiteral("Results"));
}

void TestAccess::modeButtonsAndLinkAreReached()
{
    CWizardDriver wizard;
    QWidget* window = wizard.sheet.GetWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    // Tab goes round the welcome page and reaches the link; Enter there opens it.
    QLabel* link = wizard.Page<CWelcomePage>()->m_link.GetWidget();
    bool reached = false;
    for (int i = 0; i < 8 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == link;
    }
    QVERIFY(reached);
    QTest::keyClick(link, Qt::Key_Return);
    QCOMPARE(wizard.dialogs.openedUrls.size(), 1);

    // The mode buttons: the arrows move between them and choose.
    wizard.Next();
    CChooseItemsPage* choice = wizard.Page<CChooseItemsPage>();
    QCOMPARE(QApplication::focusWidget(), choice->GetDlgItem(C::IDC_SINGLE_LIST));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), choice->GetDlgItem(C::IDC_MERGE_LISTS));
    QVERIFY(!wizard.sheet.IsSingleListMode());
    QVERIFY(!choice->IsDlgItemEnabled(C::IDC_FILTER));
    // Tab leaves the group from the chosen button, Shift+Tab comes back to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != choice->GetDlgItem(C::IDC_SINGLE_LIST));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), choice->GetDlgItem(C::IDC_MERGE_LISTS));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QVERIFY(wizard.sheet.IsSingleListMode());
    QVERIFY(choice->IsDlgItemEnabled(C::IDC_FILTER));

    // Back on the page in merge mode, the keyboard starts at the chosen mode.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    wizard.Next();
    wizard.Back();
    QCOMPARE(QApplication::focusWidget(), choice->GetDlgItem(C::IDC_MERGE_LISTS));
}

void TestAccess::filterMatchAndRemovedFileAreReached()
{
    CWizardDriver wizard;
    QWidget* window = wizard.sheet.GetWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    wizard.ChooseSingle({C::IDC_FILTER});
    wizard.SetText(wizard.sheet.GetActivePage(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("in.txt"));
    wizard.Next();

    // Alt+S leads to the removed emails' file, named after its label; its Browse has a name of
    // its own beside the output's.
    auto* output = wizard.Page<COutputPage>();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), output->GetDlgItem(COutputPage::IDC_REMOVED_FILE));
    const auto name = [](QWidget* control) { return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name); };
    QCOMPARE(name(output->GetDlgItem(COutputPage::IDC_REMOVED_FILE)), QStringLiteral("Save removed emails to"));
    QCOMPARE(name(output->GetDlgItem(COutputPage::IDC_REMOVED_BROWSE)), QStringLiteral("Browse for the file of removed emails"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), output->GetDlgItem(COutputPage::IDC_REMOVED_BROWSE));
    wizard.SetText(output, COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
    wizard.Next();

    // Tab passes Browse and stops at the chosen match; the arrows choose another, the letters
    // of the modes and of the keep box work from anywhere on the page.
    auto* filter = wizard.Page<CFilterPage>();
    QCOMPARE(QApplication::focusWidget(), filter->GetDlgItem(CFilterPage::IDC_FILTER_FILE));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), filter->GetDlgItem(CFilterPage::IDC_MATCH_SUBSTRING));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(filter->GetMatch(), FilterMatch::Address);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), filter->GetDlgItem(CFilterPage::IDC_KEEP_MATCHING));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(filter->GetMatch(), FilterMatch::User);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
    QTRY_VERIFY(filter->IsKeepMatching());
    // Screen readers name each mode by its text.
    QCOMPARE(name(filter->GetDlgItem(CFilterPage::IDC_MATCH_DOMAIN)), QStringLiteral("The domain and its subdomains"));
    QCOMPARE(name(filter->GetDlgItem(CFilterPage::IDC_KEEP_MATCHING)), QStringLiteral("Keep only the matching emails"));
}

void TestAccess::refusedFieldIsSelected()
{
    // A number refused on the split page: the field has the keyboard and its text is selected,
    // so the next number typed replaces it.
    CWizardDriver wizard;
    QWidget* window = wizard.sheet.GetWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    wizard.ChooseSingle({C::IDC_SPLIT});
    wizard.SetText(wizard.sheet.GetActivePage(), 1045, QStringLiteral("in.txt"));
    wizard.Next();
    wizard.SetText(wizard.sheet.GetActivePage(), 1039, QStringLiteral("out.txt"));
    wizard.Next();
    CPropertyPage* split = wizard.sheet.GetActivePage();
    QCOMPARE(split->GetTemplateId(), 115);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12x"));
    wizard.Next();
    QCOMPARE(wizard.ActiveId(), 115);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("250"));
    QCOMPARE(split->GetDlgItemText(1035), QStringLiteral("250"));
}

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
