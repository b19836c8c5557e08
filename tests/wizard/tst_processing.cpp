// Real runs from the first page to the last: the job filled from the pages, the worker's
// messages on the page, errors, Cancel, a second run, the timer.
#include "CChooseItemsPage.h"
#include "CCompletionPage.h"
#include "CFilterPage.h"
#include "CWorkerEvent.h"
#include "COutputPage.h"
#include "CProcessingPage.h"
#include "CRearrangePage.h"
#include "engine/core/CResultsText.h"
#include "CSingleListPage.h"
#include "platform/CTickCounter.h"
#include "CWizardDriver.h"

#include <QFile>
#include <QProgressBar>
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
    CTavroSheet& sheet = wizard.sheet;
    wizard.SetText(sheet.m_pSingleListPage, CSingleListPage::IDC_INPUT_FILE, input);
    wizard.Next();
    wizard.SetText(sheet.m_pOutputPage, COutputPage::IDC_OUTPUT_FILE, output);
    wizard.Next();
    wizard.SetText(sheet.m_pFilterPage, CFilterPage::IDC_FILTER_FILE, filterFile);
    wizard.Next();
    if (sortByDomain) {
        wizard.Click(sheet.m_pRearrangePage, CRearrangePage::IDC_SORT_BY_DOMAIN);
        wizard.Next();
    }
    QCOMPARE(wizard.ActiveId(), 118);
}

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
    void cancelWaitsForTheWorkerAndKeepsTheTarget();
    void secondRunAfterBackStartsAfresh();
    void unusableTargetPathStopsBeforeTheWorker();
    void timerMovesTheBarAndShowsElapsedTime();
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
    CProcessingPage* page = sheet.m_pProcessingPage;
    CMessageRecorder recorder(page);
    wizard.ChooseSingle({C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES});
    FillFilterRun(wizard, input, output, filter, true);
    wizard.Next();

    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    QCOMPARE(ReadFile(output), QByteArray("alice@alpha.com\ndave@alpha.com\nbob@beta.com\ncarol@beta.com\n"));
    QCOMPARE(ReadFile(input), kList);
    QVERIFY(wizard.dialogs.messages.isEmpty());

    QCOMPARE(Labels(page), (QStringList{QStringLiteral("Filtering list"), QStringLiteral("Sorting list by domain"),
                                        QString(), QString(), QString(), QString()}));
    using St = CArrowCheckStatic;
    const QList<int> blank{St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank};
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

    QCOMPARE(sheet.m_bError, std::uint8_t(0));
    QCOMPARE(sheet.m_strResults, kFilterAndSortResults);
    const QString time = QStringLiteral("Processing has taken ")
                       + QString::fromStdString(CResultsText::DurationPhrase(sheet.m_dwElapsed)) + QStringLiteral("\r\n");
    QCOMPARE(wizard.Text(sheet.m_pCompletionPage, CCompletionPage::IDC_RESULTS), kFilterAndSortResults + time);
    QTRY_COMPARE(sheet.GetWizardButtons(), unsigned(S::PSWIZB_BACK | S::PSWIZB_FINISH));
    sheet.PressButton(S::PSBTN_FINISH);
    QVERIFY(sheet.IsClosed());
}

void TestProcessing::errorRunReportsAndShowsNoTime()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("list.txt"));
    const QString output = dir.filePath(QStringLiteral("clean.txt"));
    WriteFile(input, kList);

    CWizardDriver wizard;
    CTavroSheet& sheet = wizard.sheet;
    wizard.ChooseSingle({C::IDC_FILTER, C::IDC_REARRANGE});
    FillFilterRun(wizard, input, output, dir.filePath(QStringLiteral("no-such-filter.txt")), true);
    wizard.Next();
    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);

    // The fixed text, then the file and the system's reason on the next line.
    const QString error = QStringLiteral("Error occured while processing lists:\r\nfailed to open file\r\n")
                        + dir.filePath(QStringLiteral("no-such-filter.txt")) + QStringLiteral(": No such file or directory");
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QCOMPARE(wizard.dialogs.messages[0].text, error);
    QCOMPARE(wizard.dialogs.messages[0].caption, QStringLiteral("Error occured"));
    QCOMPARE(wizard.dialogs.messages[0].type, unsigned(CUserDialogs::MB_OK | CUserDialogs::MB_ICONERROR));

    using St = CArrowCheckStatic;
    QCOMPARE(States(sheet.m_pProcessingPage),
             (QList<int>{St::StateArrow, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank}));
    QCOMPARE(sheet.m_bError, std::uint8_t(1));
    QCOMPARE(sheet.m_strResults, QStringLiteral("Filter list:\r\n") + error);
    QCOMPARE(wizard.Text(sheet.m_pCompletionPage, CCompletionPage::IDC_RESULTS), QStringLiteral("Filter list:\r\n") + error);
    QVERIFY(!QFile::exists(output));
}

void TestProcessing::cancelWaitsForTheWorkerAndKeepsTheTarget()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("big.txt"));
    const QString output = dir.filePath(QStringLiteral("clean.txt"));
    const QString filter = dir.filePath(QStringLiteral("deny.txt"));
    QByteArray big;
    for (int i = 0; i < 300000; ++i)
        big += "user" + QByteArray::number(i) + "@host" + QByteArray::number(i % 977) + ".example\n";
    WriteFile(input, big);
    WriteFile(filter, "host13.\n");
    WriteFile(output, "kept\n");

    CWizardDriver wizard;
    CTavroSheet& sheet = wizard.sheet;
    CProcessingPage* page = sheet.m_pProcessingPage;
    // Thousands of blocks: the worker is far from done when Cancel comes.
    page->m_tuning.listBlockSize = 1024;
    wizard.ChooseSingle({C::IDC_FILTER, C::IDC_REARRANGE});
    FillFilterRun(wizard, input, output, filter, true);
    sheet.PressButton(S::PSBTN_NEXT);
    QCOMPARE(wizard.ActiveId(), 119);
    QCOMPARE(page->GetDlgItemText(P::IDC_ELAPSED), QStringLiteral("00:00:00"));
    QCoreApplication::processEvents();
    QCOMPARE(sheet.GetWizardButtons(), 0u);
    QVERIFY(!sheet.IsButtonEnabled(S::PSBTN_BACK));
    QVERIFY(!sheet.IsButtonEnabled(S::PSBTN_NEXT));
    QVERIFY(!sheet.IsButtonEnabled(S::PSBTN_FINISH));
    QVERIFY(sheet.IsButtonEnabled(S::PSBTN_CANCEL));

    sheet.PressButton(S::PSBTN_CANCEL);
    QVERIFY(sheet.IsClosed());
    QCOMPARE(sheet.GetResult(), int(S::IDCANCEL));
    QVERIFY(!page->m_job.HasWorker());
    QCOMPARE(ReadFile(output), QByteArray("kept\n"));
    QCOMPARE(ReadFile(input), big);
    // The worker's last messages are still queued; none of them may act any more.
    QCoreApplication::processEvents();
    QCOMPARE(wizard.ActiveId(), 119);
    QVERIFY(wizard.dialogs.messages.isEmpty());
    QCOMPARE(sheet.m_strResults, QString());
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
    CProcessingPage* page = sheet.m_pProcessingPage;
    wizard.ChooseSingle({C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES});
    FillFilterRun(wizard, input, dir.filePath(QStringLiteral("first.txt")), filter, true);
    wizard.Next();
    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    page->OnTimer(P::kTimerId); // leaves the bar and the clock away from their start

    QTRY_VERIFY(sheet.IsButtonEnabled(S::PSBTN_BACK));
    wizard.Back();
    QCOMPARE(wizard.ActiveId(), 109);
    wizard.Click(sheet.m_pChooseItemsPage, C::IDC_REARRANGE);
    wizard.Next();
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    FillFilterRun(wizard, input, second, filter, false);
    sheet.PressButton(S::PSBTN_NEXT);
    QCOMPARE(page->GetDlgItemText(P::IDC_ELAPSED), QStringLiteral("00:00:00"));
    QCOMPARE(qobject_cast<QProgressBar*>(page->GetDlgItem(P::IDC_PROGRESS))->value(), 0);
    QCOMPARE(Labels(page), (QStringList{QStringLiteral("Filtering list"), QString(), QString(), QString(), QString(), QString()}));
    using St = CArrowCheckStatic;
    QCOMPARE(States(page), (QList<int>{St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank}));

    QTRY_COMPARE_WITH_TIMEOUT(wizard.ActiveId(), 108, kRunTimeoutMs);
    QCOMPARE(States(page), (QList<int>{St::StateCheck, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank, St::StateBlank}));
    QCOMPARE(ReadFile(second), QByteArray("dave@alpha.com\nspam@evil.com\nalice@alpha.com\n"));
    QCOMPARE(sheet.m_strResults,
             QStringLiteral("Filter list:\r\n3 email(s) denied from the list of 6 emails while filtering\r\n\r\n"
                            "List report:\r\n3 email(s), 2 domain(s)\r\nalpha.com 2 (66.7%)\r\nevil.com 1 (33.3%)\r\n\r\n"));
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
    // Longer than any path the system accepts.
    const QString output = QStringLiteral("/") + QString(5000, QLatin1Char('x'));

    CWizardDriver wizard;
    CTavroSheet& sheet = wizard.sheet;
    wizard.ChooseSingle({C::IDC_FILTER});
    FillFilterRun(wizard, input, output, input, false);
    wizard.Next();

    QCOMPARE(wizard.ActiveId(), 119);
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QCOMPARE(wizard.dialogs.messages[0].text, QStringLiteral("Failed to prepare temporary path.\nCannot continue."));
    QCOMPARE(wizard.dialogs.messages[0].caption, QStringLiteral("Error occured"));
    QCOMPARE(wizard.dialogs.messages[0].type, unsigned(CUserDialogs::MB_OK | CUserDialogs::MB_ICONERROR));
    QCOMPARE(sheet.GetPageIndex(sheet.m_pCompletionPage), -1);
    QCOMPARE(sheet.GetWizardButtons(), unsigned(S::PSWIZB_FINISH));
    QVERIFY(!sheet.m_pProcessingPage->m_job.HasWorker());
    QCOMPARE(Labels(sheet.m_pProcessingPage)[0], QStringLiteral("Filtering list"));
    QCOMPARE(sheet.m_pProcessingPage->GetIndicator(0).GetState(), int(CArrowCheckStatic::StateBlank));

    sheet.PressButton(S::PSBTN_FINISH);
    QVERIFY(sheet.IsClosed());
    QCOMPARE(sheet.GetResult(), int(S::ID_WIZFINISH));
}

void TestProcessing::timerMovesTheBarAndShowsElapsedTime()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("list.txt"));
    WriteFile(input, kList);

    CWizardDriver wizard;
    CProcessingPage* page = wizard.sheet.m_pProcessingPage;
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

QTEST_MAIN(TestProcessing)
#include "tst_processing.moc"
