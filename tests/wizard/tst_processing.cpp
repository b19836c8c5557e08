// Real runs from the first page to the last: the job filled from the pages, the worker's
// messages on the page, errors, Cancel, a second run, the timer.
#include "CChooseItemsPage.h"
#include "CCleanPage.h"
#include "CExtractPage.h"
#include "CIncludePage.h"
#include "CCompletionPage.h"
#include "CFilterPage.h"
#include "CWorkerEvent.h"
#include "COutputPage.h"
#include "CProcessingPage.h"
#include "CRearrangePage.h"
#include "CSingleListPage.h"
#include "CSplitPage.h"
#include "platform/CTickCounter.h"
#include "CWizardDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
using C = CChooseItemsPage;
using P = CProcessingPage;
using S = CPropertySheet;
constexpr int kRunTimeoutMs = 30000;

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What the rows showed when each worker message reached the page, before it acted on it.
struct Snapshot
{
    JobEventKind kind;
    int index;
    QList<int> states;
};

class CMessageRecorder : public QObject
{
public:
    explicit CMessageRecorder(CProcessingPage* page)
        : m_page(page)
    {
        page->GetEventTarget()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == CWorkerEvent::EventType() && m_page->HasWindow()) {
            ++events;
            const CJobEvent& job = static_cast<CWorkerEvent*>(event)->Event();
            if (job.kind != JobEventKind::Info && job.kind != JobEventKind::Info2 && job.kind != JobEventKind::Progress) {
                QList<int> states;
                for (int row = 0; row < P::kRows; ++row)
                    states.append(m_page->GetIndicator(row).GetState());
                snapshots.append({job.kind, job.step, states});
            }
        }
        return false;
    }

    QList<Snapshot> snapshots;
    int events = 0; // every event of the worker, progress and status lines included

private:
    CProcessingPage* m_page;
};

QStringList Labels(CProcessingPage* page)
{
    QStringList labels;
    for (int row = 0; row < P::kRows; ++row)
        labels.append(page->GetDlgItemText(P::IDC_FIRST_LABEL + 2 * row));
    return labels;
}

QList<int> States(CProcessingPage* page)
{
    QList<int> states;
    for (int row = 0; row < P::kRows; ++row)
        states.append(page->GetIndicator(row).GetState());
    return states;
}

// Fills the pages of a filter (+ sort by domain) run and stops on the summary page.
void FillFilterRun(CWizardDriver& wizard, const QString& input, const QString& output,
                   const QString& filterFile, bool sortByDomain)
{
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, input);
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, output);
    wizard.Next();
    wizard.SetText(wizard.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, filterFile);
    wizard.Next();
    if (sortByDomain) {
        wizard.Click(wizard.Page<CRearrangePage>(), CRearrangePage::IDC_SORT_BY_DOMAIN);
        wizard.Next();
    }
    QCOMPARE(wizard.ActiveId(), 118);
}

// A filter and sort run of 300,000 emails taken in thousands of tiny blocks: far from done when
// Cancel comes. The output holds "kept" before the run.
struct CSlowRun
{
    QTemporaryDir dir;
    QString input = dir.filePath(QStringLiteral("big.txt"));
    QString output = dir.filePath(QStringLiteral("clean.txt"));
    QString filter = dir.filePath(QStringLiteral("deny.txt"));
    QByteArray list;

    CSlowRun()
    {
        for (int i = 0; i < 300000; ++i)
            list += "user" + QByteArray::number(i) + "@host" + QByteArray::number(i % 977) + ".example\n";
        WriteFile(input, list);
        WriteFile(filter, "host13.\n");
        WriteFile(output, "kept\n");
    }

    // From the welcome page to the processing page, the run started.
    void Start(CWizardDriver& wizard)
    {
        wizard.sheet.Tuning().listBlockSize = 1024;
        wizard.ChooseSingle({C::IDC_FILTER, C::IDC_REARRANGE});
        wizard.dialogs.replies = {CUserDialogs::IDYES}; // the output exists: replace it
        FillFilterRun(wizard, input, output, filter, true);
        wizard.dialogs.messages.clear();
        wizard.sheet.PressButton(CPropertySheet::PSBTN_NEXT);
        QCOMPARE(wizard.ActiveId(), 119);
        QCoreApplication::processEvents();
    }
};

const QByteArray kList = "bob@beta.com\ndave@alpha.com\nspam@evil.com\ncarol@beta.com\nalice@alpha.com\nbob@beta.com\n";
const QString kFilterAndSortResults = QStringLiteral(
    "Filter list:\r\n1 email(s) denied from the list of 6 emails while filtering\r\n\r\n"
    "Sort list by domain:\r\n5 email(s) sorted by domain then by username\r\n1 duplicate(s) found\r\n\r\n"
    "List report:\r\n4 email(s), 2 domain(s)\r\nalpha.com 2 (50.0%)\r\nbeta.com 2 (50.0%)\r\n\r\n");
} // namespace

class TestProcessing : public QObject
{
    Q_OBJECT

private slots:
    void fullRunFilterAndSortByDomain();
    void errorRunReportsAndShowsNoTime();
    void cancelAsksWhileTheRunGoesOn_data();
    void cancelAsksWhileTheRunGoesOn();
    void runEndingUnderTheQuestionShowsItsResults();
    void cancelledSplitNamesTheParts();
    void secondRunAfterBackStartsAfresh();
    void unusableTargetPathStopsBeforeTheWorker();
    void timerMovesTheBarAndShowsElapsedTime();
    void extractLargerThanTheListSaysSo();
    void duplicatesRemovedWithoutASort_data();
    void duplicatesRemovedWithoutASort();
    void everyActionHasItsRowCleanFirst();
    void filterKeepsTheMatchesAndSavesTheRemoved();
};

void TestProcessing::fullRunFilterAndSortByDomain()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("list.txt"));
    const QString output = dir.filePath(QStringLiteral("clean.txt"));
    const QString filter = dir.filePath(QStringLiteral("deny.txt"));
    WriteFile(input, kList);
    WriteFile(filter, "EVIL.COM\n");

    CWizardDriver wizard;
    CTavroSheet& sheet = wizard.sheet;
    CProcessingPage* page = wizard.Page<CProcessingPage>();
    CMessageRecorder recorder(page);
    wizard.ChooseSingle({C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES});
    FillFilterRun(wizard, input, output, filter, true);
    wizard.Next();

    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    QCOMPARE(ReadFile(output), QByteArray("alice@alpha.com\ndave@alpha.com\nbob@beta.com\ncarol@beta.com\n"));
    QCOMPARE(ReadFile(input), kList);
    QVERIFY(wizard.dialogs.messages.isEmpty());

    QCOMPARE(Labels(page), (QStringList{QStringLiteral("Filtering list"), QStringLiteral("Sorting list by domain"),
                                        QString(), QString(), QString(), QString(), QString()}));
    using St = CArrowCheckStatic;
    const QList<int> blank(P::kRows, St::StateBlank);
    QList<int> arrow0 = blank, check0 = blank, arrow1 = blank, check1 = blank;
    arrow0[0] = St::StateArrow;
    check0[0] = St::StateCheck;
    arrow1[0] = St::StateCheck;
    arrow1[1] = St::StateArrow;
    check1[0] = check1[1] = St::StateCheck;
    const QList<Snapshot>& seen = recorder.snapshots;
    QCOMPARE(seen.size(), 5);
    const std::pair<JobEventKind, QList<int>> expected[] = {
        {JobEventKind::ActionStarted, blank}, {JobEventKind::ActionEnded, arrow0},
        {JobEventKind::ActionStarted, check0}, {JobEventKind::ActionEnded, arrow1},
        {JobEventKind::Done, check1},
    };
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(seen[i].kind, expected[i].first);
        QCOMPARE(seen[i].states, expected[i].second);
    }
    QCOMPARE(seen[0].index, 0);
    QCOMPARE(seen[2].index, 1);
    QCOMPARE(States(page), check1);
    // The worker empties both status lines after every action.
    QCOMPARE(page->GetDlgItemText(P::IDC_INFO), QString());
    QCOMPARE(page->GetDlgItemText(P::IDC_INFO2), QString());

    // The results, then the run's time.
    const QString shown = wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS);
    QVERIFY2(shown.startsWith(kFilterAndSortResults), qPrintable(shown));
    QVERIFY2(QRegularExpression(QStringLiteral("^Processing has taken [0-9][^\r\n]*\r\n$"))
                 .match(shown.mid(kFilterAndSortResults.size())).hasMatch(),
             qPrintable(shown));
    QTRY_COMPARE(sheet.GetWizardButtons(), unsigned(S::PSWIZB_BACK | S::PSWIZB_FINISH));
    sheet.PressButton(S::PSBTN_FINISH);
    QVERIFY(sheet.IsClosed());
}

void TestProcessing::errorRunReportsAndShowsNoTime()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("list.txt"));
    const QString output = dir.filePath(QStringLiteral("clean.txt"));
    const QString filter = dir.filePath(QStringLiteral("deny.txt"));
    WriteFile(input, kList);
    WriteFile(filter, "evil.com\n");

    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_FILTER, C::IDC_REARRANGE});
    FillFilterRun(wizard, input, output, filter, true);
    // Gone after its page checked it: the run finds out.
    QVERIFY(QFile::remove(filter));
    wizard.Next();
    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);

    // The fixed text, then the file and the system's reason on the next line.
    const QString error = QStringLiteral("Error occurred while processing lists:\r\nfailed to open file\r\n") + filter
                        + QStringLiteral(": No such file or directory");
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QCOMPARE(wizard.dialogs.messages[0].text, error);
    QCOMPARE(wizard.dialogs.messages[0].caption, QStringLiteral("Error occurred"));
    QCOMPARE(wizard.dialogs.messages[0].type, unsigned(CUserDialogs::MB_OK | CUserDialogs::MB_ICONERROR));

    using St = CArrowCheckStatic;
    QCOMPARE(States(wizard.Page<CProcessingPage>()),
             (QList<int>{St::StateArrow, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank,
                         St::StateBlank}));
    QCOMPARE(wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS), QStringLiteral("Filter list:\r\n") + error);
    QVERIFY(!QFile::exists(output));
}

void TestProcessing::cancelAsksWhileTheRunGoesOn_data()
{
    QTest::addColumn<int>("reply");
    QTest::newRow("no: the run goes on to its end") << int(CUserDialogs::IDNO);
    QTest::newRow("yes: the run stops, the list stays") << int(CUserDialogs::IDYES);
}

void TestProcessing::cancelAsksWhileTheRunGoesOn()
{
    QFETCH(int, reply);
    CSlowRun run;
    CWizardDriver wizard;
    CTavroSheet& sheet = wizard.sheet;
    CProcessingPage* page = wizard.Page<CProcessingPage>();
    run.Start(wizard);
    QCOMPARE(sheet.GetWizardButtons(), 0u);
    QVERIFY(sheet.IsButtonEnabled(S::PSBTN_CANCEL));

    // While the question is open the worker still reports (events keep being handled). A yes
    // comes at once, while the first step still runs.
    int reportedMeanwhile = 0;
    CMessageRecorder recorder(page);
    wizard.dialogs.whileShown = [&](const CFakeUserDialogs::Message&) {
        if (reply == CUserDialogs::IDYES)
            return;
        const int before = recorder.events;
        (void)QTest::qWaitFor([&] { return recorder.events > before; }, 10000);
        reportedMeanwhile = recorder.events - before;
    };
    wizard.dialogs.replies = {reply};
    sheet.PressButton(S::PSBTN_CANCEL);
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QCOMPARE(wizard.dialogs.messages[0].text, QStringLiteral("Stop processing? The list will be left as it was."));
    QCOMPARE(wizard.dialogs.messages[0].caption, QStringLiteral("Cancel processing"));
    QCOMPARE(wizard.dialogs.messages[0].type,
             unsigned(CUserDialogs::MB_YESNO | CUserDialogs::MB_ICONQUESTION | CUserDialogs::MB_DEFBUTTON2));
    QVERIFY(reply == CUserDialogs::IDYES || reportedMeanwhile > 0);
    QVERIFY(!sheet.IsClosed());

    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    QVERIFY(!page->m_job.HasWorker());
    const QString shown = wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS);
    if (reply == CUserDialogs::IDYES) {
        QCOMPARE(shown, QStringLiteral("Processing was cancelled. No file was changed.\r\n"));
        QCOMPARE(ReadFile(run.output), QByteArray("kept\n"));
    } else {
        QVERIFY2(shown.startsWith(QStringLiteral("Filter list:\r\n")), qPrintable(shown));
        QVERIFY(ReadFile(run.output) != QByteArray("kept\n"));
    }
    QCOMPARE(ReadFile(run.input), run.list);
    QCOMPARE(wizard.dialogs.messages.size(), 1);

    // The next run is not stopped by the last one's cancel.
    QTRY_VERIFY(sheet.IsButtonEnabled(S::PSBTN_BACK));
    wizard.Back();
    wizard.Next();
    const QString small = run.dir.filePath(QStringLiteral("small.txt"));
    WriteFile(small, kList);
    FillFilterRun(wizard, small, run.dir.filePath(QStringLiteral("second.txt")), run.filter, true);
    wizard.Next();
    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    QVERIFY(wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS).startsWith(QStringLiteral("Filter list:\r\n0 email(s) denied")));
    QCOMPARE(ReadFile(run.dir.filePath(QStringLiteral("second.txt"))).count('\n'), 6);
    // Finish closes; the run is over.
    QTRY_VERIFY(sheet.IsButtonEnabled(S::PSBTN_FINISH));
    sheet.PressButton(S::PSBTN_FINISH);
    QVERIFY(sheet.IsClosed());
}

void TestProcessing::runEndingUnderTheQuestionShowsItsResults()
{
    CSlowRun run;
    CWizardDriver wizard;
    CProcessingPage* page = wizard.Page<CProcessingPage>();
    CMessageRecorder recorder(page);
    run.Start(wizard);
    // The user is slow to answer: the run ends first; its end waits for the answer.
    wizard.dialogs.whileShown = [&](const CFakeUserDialogs::Message&) {
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.snapshots.isEmpty() && recorder.snapshots.last().kind == JobEventKind::Done,
                                 kRunTimeoutMs);
        QCoreApplication::processEvents();
        QCOMPARE(wizard.ActiveId(), 119);
    };
    wizard.dialogs.replies = {CUserDialogs::IDYES};
    wizard.sheet.PressButton(S::PSBTN_CANCEL);
    QCOMPARE(wizard.ActiveId(), 108);
    const QString shown = wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS);
    QVERIFY2(shown.startsWith(QStringLiteral("Filter list:\r\n")) && shown.contains(QStringLiteral("Processing has taken")),
             qPrintable(shown));
    QVERIFY(ReadFile(run.output) != QByteArray("kept\n"));
    QVERIFY(!wizard.sheet.IsClosed());
}

void TestProcessing::cancelledSplitNamesTheParts()
{
    CSlowRun run;
    CWizardDriver wizard;
    wizard.sheet.Tuning().listBlockSize = 1024;
    wizard.ChooseSingle({C::IDC_SPLIT});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, run.input);
    wizard.Next();
    const QString output = QFileInfo(run.output).dir().filePath(QStringLiteral("part.txt"));
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, output);
    wizard.Next();
    wizard.SetText(wizard.Page<CSplitPage>(), CSplitPage::IDC_COUNT, QStringLiteral("1000"));
    wizard.Next();
    wizard.Next();
    QCOMPARE(wizard.ActiveId(), 119);
    const QString first = QFileInfo(run.output).dir().filePath(QStringLiteral("part1.txt"));
    wizard.dialogs.whileShown = [&](const CFakeUserDialogs::Message&) { QTRY_VERIFY(QFile::exists(first)); };
    wizard.dialogs.replies = {CUserDialogs::IDYES};
    wizard.sheet.PressButton(S::PSBTN_CANCEL);
    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);

    // Every part written is named, and only those exist.
    const QStringList parts = QFileInfo(run.output).dir().entryList({QStringLiteral("part*.txt")}, QDir::Files);
    QVERIFY(!parts.isEmpty() && parts.size() < 300);
    QString expected = QStringLiteral("Processing was cancelled. The split had written %1 part(s):\r\n").arg(parts.size());
    for (int i = 1; i <= parts.size(); ++i)
        expected += QFileInfo(run.output).dir().filePath(QStringLiteral("part%1.txt").arg(i)) + QStringLiteral("\r\n");
    expected += QStringLiteral("No other file was changed.\r\n");
    QCOMPARE(wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS), expected);
}

void TestProcessing::secondRunAfterBackStartsAfresh()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("list.txt"));
    const QString filter = dir.filePath(QStringLiteral("deny.txt"));
    WriteFile(input, kList);
    WriteFile(filter, "beta\n");

    CWizardDriver wizard;
    CTavroSheet& sheet = wizard.sheet;
    CProcessingPage* page = wizard.Page<CProcessingPage>();
    wizard.ChooseSingle({C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES});
    FillFilterRun(wizard, input, dir.filePath(QStringLiteral("first.txt")), filter, true);
    wizard.Next();
    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    page->OnTimer(P::kTimerId); // leaves the bar and the clock away from their start

    QTRY_VERIFY(sheet.IsButtonEnabled(S::PSBTN_BACK));
    wizard.Back();
    QCOMPARE(wizard.ActiveId(), 109);
    wizard.Click(wizard.Page<CChooseItemsPage>(), C::IDC_REARRANGE);
    wizard.Click(wizard.Page<CChooseItemsPage>(), C::IDC_REMOVE_DUPLICATES);
    wizard.Next();
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    FillFilterRun(wizard, input, second, filter, false);
    sheet.PressButton(S::PSBTN_NEXT);
    QCOMPARE(page->GetDlgItemText(P::IDC_ELAPSED), QStringLiteral("00:00:00"));
    QCOMPARE(qobject_cast<QProgressBar*>(page->GetDlgItem(P::IDC_PROGRESS))->value(), 0);
    QCOMPARE(Labels(page), (QStringList{QStringLiteral("Filtering list"), QString(), QString(), QString(), QString(), QString(),
                                        QString()}));
    using St = CArrowCheckStatic;
    QCOMPARE(States(page), (QList<int>(P::kRows, St::StateBlank)));

    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    QCOMPARE(States(page), (QList<int>{St::StateCheck, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank,
                                       St::StateBlank}));
    QCOMPARE(ReadFile(second), QByteArray("dave@alpha.com\nspam@evil.com\nalice@alpha.com\n"));
    QVERIFY(wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS)
                .startsWith(QStringLiteral("Filter list:\r\n3 email(s) denied from the list of 6 emails while filtering\r\n\r\n"
                                           "List report:\r\n3 email(s), 2 domain(s)\r\nalpha.com 2 (66.7%)\r\n"
                                           "evil.com 1 (33.3%)\r\n\r\nProcessing has taken ")));
    QVERIFY(wizard.dialogs.messages.isEmpty());

    // The worker has ended: Cancel here closes at once.
    sheet.PressButton(S::PSBTN_CANCEL);
    QVERIFY(sheet.IsClosed());
}

void TestProcessing::unusableTargetPathStopsBeforeTheWorker()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("list.txt"));
    WriteFile(input, kList);

    CWizardDriver wizard;
    CTavroSheet& sheet = wizard.sheet;
    wizard.ChooseSingle({C::IDC_FILTER});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, input);
    wizard.Next();
    // Longer than any path the system accepts: refused before the run.
    const QString tooLong = QStringLiteral("/") + QString(5000, QLatin1Char('x'));
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, tooLong);
    wizard.Next();
    QCOMPARE(wizard.ActiveId(), 116);
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QCOMPARE(wizard.dialogs.messages[0].text, QStringLiteral("failed to open file: ") + tooLong + QStringLiteral(": File name too long"));

    // A relative name whose working folder goes away after the check: the run cannot place its
    // temporary files and does not start.
    const QString gone = dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkdir(gone));
    QVERIFY(QDir::setCurrent(gone));
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
    wizard.Next();
    wizard.SetText(wizard.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, input);
    wizard.Next();
    QCOMPARE(wizard.ActiveId(), 118);
    QVERIFY(QDir().rmdir(gone));
    wizard.dialogs.messages.clear();
    wizard.Next();

    QCOMPARE(wizard.ActiveId(), 119);
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QCOMPARE(wizard.dialogs.messages[0].text, QStringLiteral("Failed to prepare temporary path.\nCannot continue."));
    QCOMPARE(wizard.dialogs.messages[0].caption, QStringLiteral("Error occurred"));
    QCOMPARE(wizard.dialogs.messages[0].type, unsigned(CUserDialogs::MB_OK | CUserDialogs::MB_ICONERROR));
    QCOMPARE(sheet.GetPageIndex(wizard.Page<CCompletionPage>()), -1);
    QCOMPARE(sheet.GetWizardButtons(), unsigned(S::PSWIZB_FINISH));
    QVERIFY(!wizard.Page<CProcessingPage>()->m_job.HasWorker());
    QCOMPARE(Labels(wizard.Page<CProcessingPage>())[0], QStringLiteral("Filtering list"));
    QCOMPARE(wizard.Page<CProcessingPage>()->GetIndicator(0).GetState(), int(CArrowCheckStatic::StateBlank));

    // No run goes on: Cancel closes without a question, as Finish does.
    sheet.PressButton(S::PSBTN_CANCEL);
    QVERIFY(sheet.IsClosed());
    QCOMPARE(wizard.dialogs.messages.size(), 1);
}

void TestProcessing::timerMovesTheBarAndShowsElapsedTime()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("list.txt"));
    WriteFile(input, kList);

    CWizardDriver wizard;
    CProcessingPage* page = wizard.Page<CProcessingPage>();
    wizard.ChooseSingle({C::IDC_FILTER});
    FillFilterRun(wizard, input, dir.filePath(QStringLiteral("out.txt")), input, false);
    wizard.Next();
    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);

    // The filter reported its progress to the end: the bar shows it, the timer leaves it.
    auto* bar = qobject_cast<QProgressBar*>(page->GetDlgItem(P::IDC_PROGRESS));
    QCOMPARE(bar->value(), 100);
    page->OnTimer(P::kTimerId);
    QCOMPARE(bar->value(), 100);

    // A step that reports no progress gets the busy creep, one percent a tick, until it does.
    // The page's window stays while it is in the sequence; drive it by hand.
    auto deliver = [page](CJobEvent event) {
        CWorkerEvent posted(std::move(event));
        QCoreApplication::sendEvent(page->GetEventTarget(), &posted);
    };
    deliver(CJobEvent(JobEventKind::ActionStarted));
    QCOMPARE(bar->value(), 0);
    for (int tick = 1; tick <= 100; ++tick)
        page->OnTimer(P::kTimerId);
    QCOMPARE(bar->value(), 100);
    page->OnTimer(P::kTimerId);
    QCOMPARE(bar->value(), 1);
    CJobEvent progress(JobEventKind::Progress);
    progress.done = 50;
    progress.total = 200;
    deliver(progress);
    QCOMPARE(bar->value(), 25);
    page->OnTimer(P::kTimerId);
    QCOMPARE(bar->value(), 25);

    const struct { std::uint32_t ms; const char* shown; } clocks[] = {
        {0, "00:00:00"}, {3725000, "01:02:05"}, {360000000, "100:00:00"},
    };
    for (const auto& clock : clocks) {
        page->m_clockStart = CTickCounter::Now() - clock.ms;
        page->OnTimer(P::kTimerId);
        QCOMPARE(page->GetDlgItemText(P::IDC_ELAPSED), QString::fromLatin1(clock.shown));
    }
}

void TestProcessing::extractLargerThanTheListSaysSo()
{
    CWizardDriver wizard;
    wizard.File(QStringLiteral("six.txt"), kList);
    wizard.ChooseSingle({C::IDC_EXTRACT});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("six.txt"));
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
    wizard.Next();
    wizard.SetText(wizard.sheet.GetActivePage(), 1031, QStringLiteral("300000"));
    wizard.Next();
    wizard.Next();
    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    QVERIFY(wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS)
                .startsWith(QStringLiteral("Extract random sublist:\r\n"
                                           "300000 email(s) requested, only 6 in the list: all 6 kept\r\n\r\n")));
    QCOMPARE(ReadFile(QStringLiteral("out.txt")), kList);
}

void TestProcessing::duplicatesRemovedWithoutASort_data()
{
    QTest::addColumn<bool>("randomize");
    QTest::newRow("the list's order kept") << false;
    QTest::newRow("then randomized") << true;
}

void TestProcessing::duplicatesRemovedWithoutASort()
{
    QFETCH(bool, randomize);
    CWizardDriver wizard;
    wizard.File(QStringLiteral("twice.txt"), "b@x\nA@x\nb@x\nc@x\na@X\n");
    if (randomize)
        wizard.ChooseSingle({C::IDC_REMOVE_DUPLICATES, C::IDC_REARRANGE});
    else
        wizard.ChooseSingle({C::IDC_REMOVE_DUPLICATES});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("twice.txt"));
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("once.txt"));
    wizard.Next();
    if (randomize) {
        wizard.Click(wizard.Page<CRearrangePage>(), CRearrangePage::IDC_RANDOMIZE);
        wizard.Next();
    }
    wizard.Next();
    CProcessingPage* page = wizard.Page<CProcessingPage>();
    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    QCOMPARE(Labels(page).mid(0, 3), (QStringList{QStringLiteral("Removing duplicates"),
                                                  randomize ? QStringLiteral("Randomizing list") : QString(), QString()}));
    // Later copies go, letter case aside.
    const QString shown = wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS);
    QVERIFY2(shown.startsWith(QStringLiteral("Remove duplicates:\r\n5 email(s) processed, 2 duplicate(s) removed\r\n\r\n")),
             qPrintable(shown));
    const QByteArray written = ReadFile(QStringLiteral("once.txt"));
    if (randomize) {
        QVERIFY(shown.contains(QStringLiteral("Randomize list:\r\n3 email(s) randomized\r\n")));
        QList<QByteArray> lines = written.trimmed().split('\n');
        std::sort(lines.begin(), lines.end());
        QCOMPARE(lines, (QList<QByteArray>{"A@x", "b@x", "c@x"}));
    } else {
        QCOMPARE(written, QByteArray("b@x\nA@x\nc@x\n"));
    }
}

void TestProcessing::everyActionHasItsRowCleanFirst()
{
    // Seven steps: clean, filter, duplicate removal, randomize, include, extract, split.
    CWizardDriver wizard;
    wizard.File(QStringLiteral("dirty.txt"), "Ann <ANN@Alpha.COM>\r\n bob@beta.com\t\r\nno address\r\nANN@alpha.com\r\n"
                                              "eve@evil.com\r\ncarl@gamma.com\r\n");
    wizard.ChooseSingle({C::IDC_CLEAN, C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES, C::IDC_INCLUDE,
                         C::IDC_EXTRACT, C::IDC_SPLIT});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("dirty.txt"));
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("clean.txt"));
    wizard.Next();
    // The clean-up page comes right after the output page.
    QCOMPARE(wizard.ActiveId(), int(CCleanPage::IDD));
    wizard.Click(wizard.Page<CCleanPage>(), CCleanPage::IDC_LOWERCASE_USERS);
    wizard.Next();
    wizard.SetText(wizard.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, QStringLiteral("f.txt"));
    wizard.File(QStringLiteral("f.txt"), "evil.com\n");
    wizard.Next();
    wizard.Click(wizard.Page<CRearrangePage>(), CRearrangePage::IDC_RANDOMIZE);
    wizard.Next();
    wizard.SetText(wizard.Page<CIncludePage>(), CIncludePage::IDC_EMAIL, QStringLiteral("seed@x.org"));
    wizard.SetText(wizard.Page<CIncludePage>(), CIncludePage::IDC_PERIOD, QStringLiteral("100"));
    wizard.Next();
    wizard.SetText(wizard.Page<CExtractPage>(), CExtractPage::IDC_COUNT, QStringLiteral("100"));
    wizard.Next();
    wizard.SetText(wizard.Page<CSplitPage>(), CSplitPage::IDC_COUNT, QStringLiteral("100"));
    wizard.Next();
    QVERIFY(wizard.Text(wizard.sheet.GetActivePage(), 1046)
                .contains(QStringLiteral("addresses will be cleaned up and checked, user names lower-cased\r\n\r\n"
                                         "list will be filtered")));
    wizard.Next();
    CProcessingPage* page = wizard.Page<CProcessingPage>();
    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    QCOMPARE(Labels(page), (QStringList{QStringLiteral("Cleaning up list"), QStringLiteral("Filtering list"),
                                        QStringLiteral("Removing duplicates"), QStringLiteral("Randomizing list"),
                                        QStringLiteral("Including email"), QStringLiteral("Extracting random sublist"),
                                        QStringLiteral("Splitting list")}));
    QCOMPARE(States(page), QList<int>(P::kRows, CArrowCheckStatic::StateCheck));
    const QString shown = wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS);
    QVERIFY2(shown.startsWith(QStringLiteral("Clean up list:\r\n6 email(s) checked, 1 invalid removed, 3 repaired\r\n"
                                             "\r\nFilter list:\r\n1 email(s) denied from the list of 5 emails")),
             qPrintable(shown));
    QList<QByteArray> lines = ReadFile(QStringLiteral("clean.txt")).split('\n');
    std::sort(lines.begin(), lines.end());
    QCOMPARE(lines, (QList<QByteArray>{"", "ann@alpha.com\r", "bob@beta.com\r", "carl@gamma.com\r"}));
    QCOMPARE(ReadFile(QStringLiteral("clean1.txt")), ReadFile(QStringLiteral("clean.txt")));
}

void TestProcessing::filterKeepsTheMatchesAndSavesTheRemoved()
{
    // A segment: only the example.com addresses and their subdomains, each once; the others and
    // the repeats listed with their reasons.
    CWizardDriver wizard;
    wizard.File(QStringLiteral("list.txt"),
                "ann@example.com\nbob@myexample.com\ncy@mail.example.com\nANN@example.com\ndee@example.com.au\n");
    wizard.File(QStringLiteral("segment.txt"), "@Example.com\n");
    wizard.ChooseSingle({C::IDC_FILTER, C::IDC_REMOVE_DUPLICATES});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("list.txt"));
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("segment-out.txt"));
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_REMOVED_FILE, QStringLiteral("removed.txt"));
    wizard.Next();
    wizard.SetText(wizard.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, QStringLiteral("segment.txt"));
    wizard.Click(wizard.Page<CFilterPage>(), CFilterPage::IDC_MATCH_DOMAIN);
    wizard.Click(wizard.Page<CFilterPage>(), CFilterPage::IDC_KEEP_MATCHING);
    wizard.Next();
    wizard.Next();
    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    QVERIFY(wizard.dialogs.messages.isEmpty());
    QCOMPARE(ReadFile(QStringLiteral("segment-out.txt")), QByteArray("ann@example.com\ncy@mail.example.com\n"));
    QCOMPARE(ReadFile(QStringLiteral("removed.txt")),
             QByteArray("filter\tno match\tbob@myexample.com\nfilter\tno match\tdee@example.com.au\n"
                        "duplicate\tann@example.com\tANN@example.com\n"));
    const QString shown = wizard.Text(wizard.Page<CCompletionPage>(), CCompletionPage::IDC_RESULTS);
    QVERIFY2(shown.startsWith(QStringLiteral("Filter list:\r\n3 email(s) kept from the list of 5 emails while filtering\r\n\r\n"
                                             "Remove duplicates:\r\n3 email(s) processed, 1 duplicate(s) removed\r\n\r\n")),
             qPrintable(shown));
}

QTEST_MAIN(TestProcessing)
#include "tst_processing.moc"
