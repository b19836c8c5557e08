// The summary text, compared as whole strings, and the summary box.
#include "CChooseItemsPage.h"
#include "CCleanPage.h"
#include "CExtractPage.h"
#include "CFilterPage.h"
#include "CIncludePage.h"
#include "CMergePage.h"
#include "COutputPage.h"
#include "CRearrangePage.h"
#include "CSingleListPage.h"
#include "CSplitPage.h"
#include "CSummaryPage.h"
#include "CWizardDriver.h"

#include <QPlainTextEdit>
#include <QTest>

namespace {
using C = CChooseItemsPage;

// What a row of the table enters on the way to the summary page.
struct Run
{
    QList<int> boxes;
    QString input = QStringLiteral("in.txt");
    QString output = QStringLiteral("out.txt");
    bool replace = false;
    bool lowerCaseUsers = false;
    QString filter = QStringLiteral("f.txt");
    int match = CFilterPage::IDC_MATCH_SUBSTRING;
    bool keep = false;
    QString removed; // the removed emails' file, typed on the output page
    int rearrangeMode = CRearrangePage::IDC_SORT_BY_EMAIL;
    bool dedupe = false;
    QString email;
    QString period;
    QString extract;
    bool splitBySize = false;
    QString split;
};

// Walks the wizard with Next only, so every page's check is passed on the way.
void WalkToSummary(CWizardDriver& wizard, const Run& run)
{
    CTavroSheet& sheet = wizard.sheet;
    wizard.GoToChoicePage();
    for (int id : run.boxes)
        wizard.Click(wizard.Page<CChooseItemsPage>(), id);
    if (run.dedupe)
        wizard.Click(wizard.Page<CChooseItemsPage>(), C::IDC_REMOVE_DUPLICATES);
    wizard.Next();

    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, run.input);
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, run.output);
    if (run.replace)
        wizard.Click(wizard.Page<COutputPage>(), COutputPage::IDC_REPLACE_INPUT);
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_REMOVED_FILE, run.removed);
    wizard.Next();
    if (sheet.IsCleanChecked()) {
        if (run.lowerCaseUsers)
            wizard.Click(wizard.Page<CCleanPage>(), CCleanPage::IDC_LOWERCASE_USERS);
        wizard.Next();
    }
    if (sheet.IsFilterChecked()) {
        wizard.File(run.filter, "junk.example\n"); // the name as typed, blanks and all
        wizard.SetText(wizard.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, run.filter);
        wizard.Click(wizard.Page<CFilterPage>(), run.match);
        if (run.keep)
            wizard.Click(wizard.Page<CFilterPage>(), CFilterPage::IDC_KEEP_MATCHING);
        wizard.Next();
    }
    if (sheet.IsRearrangeChecked()) {
        wizard.Click(wizard.Page<CRearrangePage>(), run.rearrangeMode);
        wizard.Next();
    }
    if (sheet.IsIncludeChecked()) {
        wizard.SetText(wizard.Page<CIncludePage>(), CIncludePage::IDC_EMAIL, run.email);
        wizard.SetText(wizard.Page<CIncludePage>(), CIncludePage::IDC_PERIOD, run.period);
        wizard.Next();
    }
    if (sheet.IsExtractChecked()) {
        wizard.SetText(wizard.Page<CExtractPage>(), CExtractPage::IDC_COUNT, run.extract);
        wizard.Next();
    }
    if (sheet.IsSplitChecked()) {
        if (run.splitBySize)
            wizard.Click(wizard.Page<CSplitPage>(), CSplitPage::IDC_BY_SIZE);
        wizard.SetText(wizard.Page<CSplitPage>(), run.splitBySize ? CSplitPage::IDC_KILOBYTES : CSplitPage::IDC_COUNT, run.split);
        wizard.Next();
    }
}
} // namespace

Q_DECLARE_METATYPE(Run)

class TestSummary : public QObject
{
    Q_OBJECT

private slots:
    void singleListText_data();
    void singleListText();
    void filterChoicesMakeTheOptions_data();
    void filterChoicesMakeTheOptions();
    void mergeText();
    void rebuiltOnEveryActivation();
    void renderedFromOptionsAlone_data();
    void renderedFromOptionsAlone();
    void focusLeavesNoSelection();
};

void TestSummary::singleListText_data()
{
    QTest::addColumn<Run>("run");
    QTest::addColumn<QString>("expected");

    Run example;
    example.boxes = {C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_SPLIT};
    example.filter = QStringLiteral("f.txt");
    example.rearrangeMode = CRearrangePage::IDC_SORT_BY_DOMAIN;
    example.dedupe = true;
    example.split = QStringLiteral("1000");
    QTest::newRow("filter, domain sort with dedupe, split by count") << example
        << QStringLiteral("We will process single list\r\n\r\ninput file: in.txt\r\noutput file: out.txt\r\n\r\n"
                          "list will be filtered using lines from: f.txt\r\n\r\n"
                          "list will be sorted alphabetically by domain\r\n\r\n"
                          "email duplicates will be removed from the list\r\n\r\n"
                          "Email list will be split, 1000 email(s) in a part\r\n\r\n");

    Run clean;
    clean.boxes = {C::IDC_FILTER, C::IDC_CLEAN};
    QTest::newRow("clean up first, then filter") << clean
        << QStringLiteral("We will process single list\r\n\r\ninput file: in.txt\r\noutput file: out.txt\r\n\r\n"
                          "addresses will be cleaned up and checked\r\n\r\n"
                          "list will be filtered using lines from: f.txt\r\n\r\n");
    clean.lowerCaseUsers = true;
    QTest::newRow("clean up, user names lower-cased") << clean
        << QStringLiteral("We will process single list\r\n\r\ninput file: in.txt\r\noutput file: out.txt\r\n\r\n"
                          "addresses will be cleaned up and checked, user names lower-cased\r\n\r\n"
                          "list will be filtered using lines from: f.txt\r\n\r\n");

    Run replace;
    replace.boxes = {C::IDC_SPLIT};
    replace.replace = true;
    replace.splitBySize = true;
    replace.split = QStringLiteral("1");
    QTest::newRow("replace input, split by 1 KB") << replace
        << QStringLiteral("We will process single list\r\n\r\ninput file: in.txt\r\n"
                          "input will be replaced by output\r\n\r\n"
                          "Email list will be split, 1 kilobyte(s) in a part\r\n\r\n");

    Run randomize;
    randomize.boxes = {C::IDC_REARRANGE};
    randomize.rearrangeMode = CRearrangePage::IDC_RANDOMIZE;
    randomize.dedupe = true;
    QTest::newRow("dedupe, then randomize") << randomize
        << QStringLiteral("We will process single list\r\n\r\ninput file: in.txt\r\noutput file: out.txt\r\n\r\n"
                          "email duplicates will be removed, then the list will be randomized\r\n\r\n");

    Run leftover;
    leftover.boxes = {C::IDC_EXTRACT};
    leftover.dedupe = true; // without rearrange
    leftover.extract = QStringLiteral("25");
    QTest::newRow("dedupe keeping the order, then extract") << leftover
        << QStringLiteral("We will process single list\r\n\r\ninput file: in.txt\r\noutput file: out.txt\r\n\r\n"
                          "email duplicates will be removed, the list's order kept\r\n\r\n"
                          "25 random email(s) will be extracted from the list\r\n\r\n");

    Run blanks;
    blanks.boxes = {C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_INCLUDE};
    blanks.input = QStringLiteral("  in.txt\t");
    blanks.output = QStringLiteral("\tout.txt ");
    blanks.filter = QStringLiteral(" f.txt ");
    blanks.email = QStringLiteral(" seed@example.org ");
    blanks.period = QStringLiteral(" 2000");
    QTest::newRow("blanks kept only around the filter") << blanks
        << QStringLiteral("We will process single list\r\n\r\ninput file: in.txt\r\noutput file: out.txt\r\n\r\n"
                          "list will be filtered using lines from:  f.txt \r\n\r\n"
                          "list will be sorted alphabetically by email\r\n\r\n"
                          "email will be included into the list after each 2000 email(s): seed@example.org\r\n\r\n");

    // The filter's line names its match and whether it keeps; the removed emails' file
    // follows the run's own files.
    const QString head = QStringLiteral("We will process single list\r\n\r\ninput file: in.txt\r\noutput file: out.txt\r\n");
    const struct {
        const char* row;
        int match;
        bool keep;
        const char* line;
    } modes[] = {
        {"whole emails", CFilterPage::IDC_MATCH_ADDRESS, false, "list will be filtered using lines from: f.txt (whole emails)"},
        {"domains", CFilterPage::IDC_MATCH_DOMAIN, false,
         "list will be filtered using lines from: f.txt (domains and their subdomains)"},
        {"user names", CFilterPage::IDC_MATCH_USER, false, "list will be filtered using lines from: f.txt (user names)"},
        {"keeping, any part", CFilterPage::IDC_MATCH_SUBSTRING, true,
         "list will keep only emails matching lines from: f.txt"},
        {"keeping, domains", CFilterPage::IDC_MATCH_DOMAIN, true,
         "list will keep only emails matching lines from: f.txt (domains and their subdomains)"},
    };
    for (const auto& mode : modes) {
        Run run;
        run.boxes = {C::IDC_FILTER};
        run.match = mode.match;
        run.keep = mode.keep;
        QTest::addRow("filter by %s", mode.row) << run
            << head + QStringLiteral("\r\n") + QString::fromLatin1(mode.line) + QStringLiteral("\r\n\r\n");
    }
    Run removed;
    removed.boxes = {C::IDC_FILTER};
    removed.dedupe = true;
    removed.removed = QStringLiteral(" removed.txt\t");
    removed.match = CFilterPage::IDC_MATCH_ADDRESS;
    QTest::newRow("removed emails saved") << removed
        << head + QStringLiteral("removed emails file: removed.txt\r\n\r\n"
                                 "list will be filtered using lines from: f.txt (whole emails)\r\n\r\n"
                                 "email duplicates will be removed, the list's order kept\r\n\r\n");
    Run replaced = removed;
    replaced.replace = true;
    replaced.boxes = {};
    QTest::newRow("removed emails saved, input replaced, duplicates only") << replaced
        << QStringLiteral("We will process single list\r\n\r\ninput file: in.txt\r\n"
                          "input will be replaced by output\r\nremoved emails file: removed.txt\r\n\r\n"
                          "email duplicates will be removed, the list's order kept\r\n\r\n");
    Run notOffered;
    notOffered.boxes = {C::IDC_EXTRACT};
    notOffered.extract = QStringLiteral("3");
    notOffered.removed = QStringLiteral("removed.txt");
    QTest::newRow("no removed emails' file where nothing is removed") << notOffered
        << head + QStringLiteral("\r\n3 random email(s) will be extracted from the list\r\n\r\n");

    Run all;
    all.boxes = {C::IDC_SPLIT, C::IDC_EXTRACT, C::IDC_INCLUDE, C::IDC_REARRANGE, C::IDC_FILTER};
    all.filter = QStringLiteral("f.txt");
    all.dedupe = true;
    all.email = QStringLiteral("a@b");
    all.period = QStringLiteral("2147483647");
    all.extract = QStringLiteral("2147483647");
    all.splitBySize = true;
    all.split = QStringLiteral("2097151");
    QTest::newRow("all actions at their limits") << all
        << QStringLiteral("We will process single list\r\n\r\ninput file: in.txt\r\noutput file: out.txt\r\n\r\n"
                          "list will be filtered using lines from: f.txt\r\n\r\n"
                          "list will be sorted alphabetically by email\r\n\r\n"
                          "email duplicates will be removed from the list\r\n\r\n"
                          "email will be included into the list after each 2147483647 email(s): a@b\r\n\r\n"
                          "2147483647 random email(s) will be extracted from the list\r\n\r\n"
                          "Email list will be split, 2097151 kilobyte(s) in a part\r\n\r\n");
}

void TestSummary::singleListText()
{
    QFETCH(Run, run);
    QFETCH(QString, expected);

    CWizardDriver wizard;
    WalkToSummary(wizard, run);
    QVERIFY(wizard.dialogs.messages.isEmpty());
    QCOMPARE(wizard.ActiveId(), int(CSummaryPage::IDD));
    QCOMPARE(wizard.Page<CSummaryPage>()->GetDlgItemText(CSummaryPage::IDC_SUMMARY), expected);
}

void TestSummary::filterChoicesMakeTheOptions_data()
{
    QTest::addColumn<int>("match");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int>("expected");
    QTest::newRow("any part") << int(CFilterPage::IDC_MATCH_SUBSTRING) << false << int(FilterMatch::Substring);
    QTest::newRow("whole email, keeping") << int(CFilterPage::IDC_MATCH_ADDRESS) << true << int(FilterMatch::Address);
    QTest::newRow("domain") << int(CFilterPage::IDC_MATCH_DOMAIN) << false << int(FilterMatch::Domain);
    QTest::newRow("user name, keeping") << int(CFilterPage::IDC_MATCH_USER) << true << int(FilterMatch::User);
}

void TestSummary::filterChoicesMakeTheOptions()
{
    QFETCH(int, match);
    QFETCH(bool, keep);
    QFETCH(int, expected);
    Run run;
    run.boxes = {C::IDC_FILTER, C::IDC_REARRANGE};
    run.match = match;
    run.keep = keep;
    run.removed = QStringLiteral("removed.txt");
    CWizardDriver wizard;
    WalkToSummary(wizard, run);
    QCOMPARE(wizard.ActiveId(), int(CSummaryPage::IDD));
    CJobOptions options = wizard.sheet.MakeOptions();
    QCOMPARE(options.filterFile, std::optional<std::string>("f.txt"));
    QCOMPARE(int(options.filterMatch), expected);
    QCOMPARE(options.keepMatching, keep);
    QCOMPARE(options.removedFile, std::optional<std::string>("removed.txt"));

    // Without the filter, its page's choices stay behind; so does the removed emails' file
    // when no action removes emails.
    wizard.sheet.SetActivePage(1);
    wizard.Click(wizard.Page<CChooseItemsPage>(), C::IDC_FILTER);
    wizard.Next();
    options = wizard.sheet.MakeOptions();
    QVERIFY(!options.filterFile);
    QCOMPARE(options.filterMatch, FilterMatch::Substring);
    QVERIFY(!options.keepMatching);
    QVERIFY(!options.removedFile);
}

void TestSummary::mergeText()
{
    CWizardDriver wizard;
    wizard.ChooseMerge();
    const QString a = wizard.File(QStringLiteral("a.txt"));
    const QString b = wizard.File(QStringLiteral("b.txt"));
    const QString all = wizard.File(QStringLiteral("all.txt")); // replaced: the page asks, the answer is yes
    wizard.dialogs.answers = QStringList{a + QLatin1Char('\n') + b, a};
    for (int i = 0; i < 2; ++i)
        wizard.Click(wizard.Page<CMergePage>(), CMergePage::IDC_ADD);
    wizard.SetText(wizard.Page<CMergePage>(), CMergePage::IDC_OUTPUT_FILE, QStringLiteral("  ") + all + QStringLiteral(" "));
    wizard.Next();
    QCOMPARE(wizard.Page<CSummaryPage>()->GetDlgItemText(CSummaryPage::IDC_SUMMARY),
             QStringLiteral("We will merge lists\r\n\r\nFiles to merge:\r\n") + a + QStringLiteral("\r\n") + b
                 + QStringLiteral("\r\n") + a + QStringLiteral("\r\n\r\noutput file: ") + all
                 + QStringLiteral("\r\n\r\n"));
    // The box shows plain line breaks, never a stray CR.
    auto* box = qobject_cast<QPlainTextEdit*>(wizard.Page<CSummaryPage>()->GetDlgItem(CSummaryPage::IDC_SUMMARY));
    QVERIFY(box && box->isReadOnly());
    QVERIFY(!box->toPlainText().contains(QLatin1Char('\r')));
    QCOMPARE(box->document()->blockCount(), 10); // nine line breaks
}

void TestSummary::renderedFromOptionsAlone_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("dedupe");
    QTest::addColumn<QString>("lines");
    using O = ListOrder;
    QTest::newRow("dedupe alone") << int(O::Unchanged) << true
        << QStringLiteral("email duplicates will be removed, the list's order kept\r\n\r\n");
    QTest::newRow("dedupe and randomize") << int(O::Random) << true
        << QStringLiteral("email duplicates will be removed, then the list will be randomized\r\n\r\n");
    QTest::newRow("randomize") << int(O::Random) << false << QStringLiteral("list will be randomized\r\n\r\n");
    QTest::newRow("email sort with dedupe") << int(O::ByEmail) << true
        << QStringLiteral("list will be sorted alphabetically by email\r\n\r\n"
                          "email duplicates will be removed from the list\r\n\r\n");
    QTest::newRow("domain sort") << int(O::ByDomain) << false
        << QStringLiteral("list will be sorted alphabetically by domain\r\n\r\n");
}

void TestSummary::renderedFromOptionsAlone()
{
    QFETCH(int, order);
    QFETCH(bool, dedupe);
    QFETCH(QString, lines);
    CJobOptions options;
    options.inputFile = "in.txt";
    options.replaceInput = true;
    options.order = ListOrder(order);
    options.removeDuplicates = dedupe;
    QCOMPARE(CSummaryPage::BuildSummaryText(options),
             QStringLiteral("We will process single list\r\n\r\ninput file: in.txt\r\n"
                            "input will be replaced by output\r\n\r\n") + lines);
}

void TestSummary::rebuiltOnEveryActivation()
{
    Run run;
    run.boxes = {C::IDC_EXTRACT};
    run.extract = QStringLiteral("5");
    CWizardDriver wizard;
    WalkToSummary(wizard, run);
    wizard.Back();
    wizard.SetText(wizard.Page<CExtractPage>(), CExtractPage::IDC_COUNT, QStringLiteral("6"));
    wizard.Next();
    QVERIFY(wizard.Page<CSummaryPage>()->GetDlgItemText(CSummaryPage::IDC_SUMMARY)
                .endsWith(QStringLiteral("\r\n6 random email(s) will be extracted from the list\r\n\r\n")));
    QCOMPARE(wizard.sheet.GetWizardButtons(), unsigned(CPropertySheet::PSWIZB_BACK | CPropertySheet::PSWIZB_NEXT));
}

void TestSummary::focusLeavesNoSelection()
{
    Run run;
    run.boxes = {C::IDC_FILTER};
    CWizardDriver wizard;
    WalkToSummary(wizard, run);
    auto* box = qobject_cast<QPlainTextEdit*>(wizard.Page<CSummaryPage>()->GetDlgItem(CSummaryPage::IDC_SUMMARY));
    QVERIFY(box);
    box->selectAll();
    QVERIFY(box->textCursor().hasSelection());
    wizard.sheet.GetWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(wizard.sheet.GetWindow()));
    wizard.sheet.GetWindow()->setFocus();
    box->clearFocus();
    box->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QVERIFY(box->hasFocus());
    QVERIFY(!box->textCursor().hasSelection());
}

QTEST_MAIN(TestSummary)
#include "tst_summary.moc"
