// Page sequence, rebuilding, wizard buttons and the page frame.
#include "CChooseItemsPage.h"
#include "CCleanPage.h"
#include "CCompletionPage.h"
#include "CFilterPage.h"
#include "CMergePage.h"
#include "COutputPage.h"
#include "CRearrangePage.h"
#include "CSingleListPage.h"
#include "CSplitPage.h"
#include "CWizardDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Ids = QList<int>;
Q_DECLARE_METATYPE(Ids)

namespace {
enum : int {
    Welcome = 107, Completion = 108, Choice = 109, Input = 110, Filter = 111, Rearrange = 112,
    Include = 113, Extract = 114, Split = 115, Output = 116, Merge = 117, Summary = 118,
    Processing = 119, Clean = 120,
};
using C = CChooseItemsPage;
} // namespace

class TestPageFlow : public QObject
{
    Q_OBJECT

private slots:
    void sequenceFollowsChoice_data();
    void sequenceFollowsChoice();
    void noActionKeepsThePage_data();
    void noActionKeepsThePage();
    void rebuiltPagesShowTheKeptChoices();
    void backAndNextKeepEntries();
    void completionBackReturnsToTheChoice();
    void buttonsAndTitlesFollowThePage();
    void buttonStateTakesEffectAfterTheEvent();
    void cancelOnTheWelcomePageCloses();
    void escapeAsksOnceAPageHoldsInput();
    void choicesRememberedAcrossSessions();
    void choiceAccessorsReadTheControls();
    void choiceEnablingRules();
    void interiorPagesShareTheFrame();
    void focusGoesToTheFirstField();
};

void TestPageFlow::sequenceFollowsChoice_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<Ids>("boxes"); // clicked in this order before the mode is picked
    QTest::addColumn<Ids>("expected");

    QTest::newRow("filter only") << false << Ids{C::IDC_FILTER}
        << Ids{Welcome, Choice, Input, Output, Filter, Summary, Processing, Completion};
    QTest::newRow("all five, checked backwards") << false
        << Ids{C::IDC_SPLIT, C::IDC_EXTRACT, C::IDC_INCLUDE, C::IDC_REARRANGE, C::IDC_FILTER}
        << Ids{Welcome, Choice, Input, Output, Filter, Rearrange, Include, Extract, Split, Summary,
               Processing, Completion};
    QTest::newRow("clean up: its page right after the output page") << false
        << Ids{C::IDC_SPLIT, C::IDC_FILTER, C::IDC_CLEAN}
        << Ids{Welcome, Choice, Input, Output, Clean, Filter, Split, Summary, Processing, Completion};
    QTest::newRow("remove duplicates adds no page") << false
        << Ids{C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES}
        << Ids{Welcome, Choice, Input, Output, Rearrange, Summary, Processing, Completion};
    QTest::newRow("remove duplicates alone") << false << Ids{C::IDC_REMOVE_DUPLICATES}
        << Ids{Welcome, Choice, Input, Output, Summary, Processing, Completion};
    QTest::newRow("extract and split") << false << Ids{C::IDC_EXTRACT, C::IDC_SPLIT}
        << Ids{Welcome, Choice, Input, Output, Extract, Split, Summary, Processing, Completion};
    QTest::newRow("merge, nothing checked") << true << Ids{}
        << Ids{Welcome, Choice, Merge, Summary, Processing, Completion};
    QTest::newRow("merge ignores the marked boxes") << true
        << Ids{C::IDC_CLEAN, C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES, C::IDC_SPLIT}
        << Ids{Welcome, Choice, Merge, Summary, Processing, Completion};
}

void TestPageFlow::sequenceFollowsChoice()
{
    QFETCH(bool, merge);
    QFETCH(Ids, boxes);
    QFETCH(Ids, expected);

    CWizardDriver wizard;
    wizard.GoToChoicePage();
    for (int id : boxes)
        wizard.Click(wizard.Page<CChooseItemsPage>(), id);
    if (merge)
        wizard.ChooseMerge();
    else
        wizard.ChooseSingle({});

    QVERIFY(wizard.dialogs.messages.isEmpty());
    QCOMPARE(wizard.Sequence(), expected);
    QCOMPARE(wizard.ActiveId(), expected.at(2));
}

void TestPageFlow::noActionKeepsThePage_data()
{
    QTest::addColumn<Ids>("boxes");
    QTest::newRow("nothing checked") << Ids{};
    QTest::newRow("boxes checked and cleared again")
        << Ids{C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES};
}

void TestPageFlow::noActionKeepsThePage()
{
    QFETCH(Ids, boxes);
    CWizardDriver wizard;
    wizard.GoToChoicePage();
    for (int id : boxes)
        wizard.Click(wizard.Page<CChooseItemsPage>(), id);
    wizard.Next();

    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QCOMPARE(wizard.dialogs.messages[0].text, QStringLiteral("Please choose at least one action to perform"));
    QCOMPARE(wizard.dialogs.messages[0].caption, QStringLiteral("No action checked"));
    QCOMPARE(wizard.dialogs.messages[0].type, unsigned(CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION));
    QCOMPARE(wizard.ActiveId(), int(Choice));
    // The first of the actions.
    QCOMPARE(wizard.Page<CChooseItemsPage>()->GetFocusId(), int(C::IDC_CLEAN));
    QCOMPARE(wizard.Sequence(), (Ids{Welcome, Choice}));
}

void TestPageFlow::rebuiltPagesShowTheKeptChoices()
{
    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_REARRANGE});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("in.txt"));
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
    wizard.Click(wizard.Page<COutputPage>(), COutputPage::IDC_REPLACE_INPUT);
    wizard.Next();
    wizard.Click(wizard.Page<CRearrangePage>(), CRearrangePage::IDC_RANDOMIZE);
    wizard.Back();
    wizard.Back();
    wizard.Back();
    QCOMPARE(wizard.ActiveId(), int(Choice));

    // Every page behind the choice page is rebuilt, and shows what was chosen on it; only
    // "replace input file" starts off again.
    wizard.Next();
    QCOMPARE(wizard.ActiveId(), int(Input));
    QCOMPARE(wizard.Text(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE), QStringLiteral("in.txt"));
    wizard.Next();
    QVERIFY(!wizard.Page<COutputPage>()->IsReplaceInput());
    QVERIFY(wizard.Page<COutputPage>()->IsDlgItemEnabled(COutputPage::IDC_OUTPUT_FILE));
    QCOMPARE(wizard.Page<COutputPage>()->GetOutputFileName(), QStringLiteral("out.txt"));
    wizard.Next();
    QCOMPARE(wizard.Page<CRearrangePage>()->GetOrder(), ListOrder::Random);

    // The merge page keeps its lists and output.
    CWizardDriver merge;
    merge.ChooseMerge();
    merge.dialogs.answers = QStringList{QStringLiteral("/a"), QStringLiteral("/b")};
    merge.Click(merge.Page<CMergePage>(), CMergePage::IDC_ADD);
    merge.Click(merge.Page<CMergePage>(), CMergePage::IDC_ADD);
    merge.SetText(merge.Page<CMergePage>(), CMergePage::IDC_OUTPUT_FILE, QStringLiteral("/out"));
    merge.Back();
    merge.Next();
    QStringList files;
    merge.Page<CMergePage>()->GetFilesToMerge(files);
    QCOMPARE(files, (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
    QCOMPARE(merge.Page<CMergePage>()->GetOutputFileName(), QStringLiteral("/out"));
}

void TestPageFlow::backAndNextKeepEntries()
{
    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_REARRANGE, C::IDC_SPLIT});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral(" in.txt "));
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
    wizard.Next();
    wizard.Click(wizard.Page<CRearrangePage>(), CRearrangePage::IDC_SORT_BY_DOMAIN);
    wizard.Next();
    wizard.Click(wizard.Page<CSplitPage>(), CSplitPage::IDC_BY_SIZE);
    wizard.SetText(wizard.Page<CSplitPage>(), CSplitPage::IDC_KILOBYTES, QStringLiteral("64"));
    wizard.Next();
    QCOMPARE(wizard.ActiveId(), int(Summary));
    for (int i = 0; i < 4; ++i)
        wizard.Back();
    QCOMPARE(wizard.ActiveId(), int(Input));
    for (int i = 0; i < 4; ++i)
        wizard.Next();
    QCOMPARE(wizard.ActiveId(), int(Summary));
    QVERIFY(wizard.dialogs.messages.isEmpty());

    QCOMPARE(wizard.Text(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE), QStringLiteral(" in.txt "));
    QCOMPARE(wizard.Page<COutputPage>()->GetOutputFileName(), QStringLiteral("out.txt"));
    QVERIFY(wizard.Page<CRearrangePage>()->IsSortByDomain());
    QVERIFY(!wizard.Page<CSplitPage>()->IsSplitByCount());
    QCOMPARE(wizard.Page<CSplitPage>()->GetPartSize(), 64 * 1024);
}

void TestPageFlow::completionBackReturnsToTheChoice()
{
    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_FILTER});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("in.txt"));
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
    wizard.Next();
    QCOMPARE(wizard.ActiveId(), int(Filter));
    wizard.SetText(wizard.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, QStringLiteral("f.txt"));
    wizard.Next();
    QCOMPARE(wizard.ActiveId(), int(Summary));
    wizard.sheet.PressButton(CPropertySheet::PSBTN_NEXT); // no events yet: the run cannot have ended
    QCOMPARE(wizard.ActiveId(), int(Processing));
    // The short run ends and the completion page follows by itself.
    QTRY_COMPARE(wizard.ActiveId(), int(Completion));
    QTRY_VERIFY(wizard.sheet.IsButtonVisible(CPropertySheet::PSBTN_FINISH));
    QVERIFY(!wizard.sheet.IsButtonVisible(CPropertySheet::PSBTN_NEXT));

    wizard.Back();
    QCOMPARE(wizard.ActiveId(), int(Choice));
    QVERIFY(wizard.sheet.IsFilterChecked());
    QVERIFY(wizard.sheet.IsButtonEnabled(CPropertySheet::PSBTN_NEXT));
    QVERIFY(wizard.sheet.IsButtonEnabled(CPropertySheet::PSBTN_BACK));

    wizard.Click(wizard.Page<CChooseItemsPage>(), C::IDC_EXTRACT);
    wizard.Next();
    QCOMPARE(wizard.Sequence(), (Ids{Welcome, Choice, Input, Output, Filter, Extract, Summary, Processing, Completion}));
    // The second run starts from the first one's choices.
    QCOMPARE(wizard.Page<CSingleListPage>()->GetInputFileName(), QStringLiteral("in.txt"));
}

void TestPageFlow::buttonsAndTitlesFollowThePage()
{
    CWizardDriver wizard;
    using S = CPropertySheet;
    QCOMPARE(wizard.sheet.GetWizardButtons(), unsigned(S::PSWIZB_NEXT));
    QCOMPARE(wizard.sheet.GetWindow()->windowTitle(), QStringLiteral("Veltra Tavro"));
    wizard.Back(); // disabled on the welcome page
    QCOMPARE(wizard.ActiveId(), int(Welcome));

    wizard.ChooseMerge();
    QCOMPARE(wizard.sheet.GetWizardButtons(), unsigned(S::PSWIZB_BACK | S::PSWIZB_NEXT));
    QCOMPARE(wizard.sheet.GetWindow()->windowTitle(), QStringLiteral("Veltra Tavro - Specify Lists to Merge"));

    wizard.dialogs.answers = QStringList{QStringLiteral("a.txt\nb.txt")};
    wizard.Click(wizard.Page<CMergePage>(), CMergePage::IDC_ADD);
    wizard.SetText(wizard.Page<CMergePage>(), CMergePage::IDC_OUTPUT_FILE, QStringLiteral("all.txt"));
    wizard.Next();
    QCOMPARE(wizard.sheet.GetWindow()->windowTitle(), QStringLiteral("Veltra Tavro - Summary Information"));
    wizard.sheet.PressButton(S::PSBTN_NEXT); // no events yet: the run cannot have ended
    QCOMPARE(wizard.sheet.GetWindow()->windowTitle(), QStringLiteral("Veltra Tavro - Processing..."));
    // The short run ends and the completion page follows.
    QTRY_COMPARE(wizard.ActiveId(), int(Completion));
    QTRY_COMPARE(wizard.sheet.GetWizardButtons(), unsigned(S::PSWIZB_BACK | S::PSWIZB_FINISH));

    wizard.sheet.PressButton(S::PSBTN_FINISH);
    QVERIFY(wizard.sheet.IsClosed());
    QCOMPARE(wizard.sheet.GetResult(), int(S::ID_WIZFINISH));
}

void TestPageFlow::buttonStateTakesEffectAfterTheEvent()
{
    CWizardDriver wizard;
    wizard.sheet.PressButton(CPropertySheet::PSBTN_NEXT);
    QCOMPARE(wizard.ActiveId(), int(Choice));
    QCOMPARE(wizard.sheet.GetWizardButtons(), unsigned(CPropertySheet::PSWIZB_NEXT));
    QCoreApplication::processEvents();
    QCOMPARE(wizard.sheet.GetWizardButtons(), unsigned(CPropertySheet::PSWIZB_BACK | CPropertySheet::PSWIZB_NEXT));
}

void TestPageFlow::cancelOnTheWelcomePageCloses()
{
    CWizardDriver wizard;
    wizard.sheet.GetWindow()->close(); // the close box, as Escape, goes through Cancel
    QVERIFY(wizard.sheet.IsClosed());
    QCOMPARE(wizard.sheet.GetResult(), int(CPropertySheet::IDCANCEL));
    QVERIFY(!wizard.sheet.GetWindow()->isVisible());
}

void TestPageFlow::escapeAsksOnceAPageHoldsInput()
{
    // Choices alone are nothing to lose: Escape closes at once.
    CWizardDriver choosing;
    choosing.GoToChoicePage();
    choosing.Click(choosing.Page<CChooseItemsPage>(), C::IDC_FILTER);
    QTest::keyClick(choosing.sheet.GetWindow(), Qt::Key_Escape);
    QVERIFY(choosing.sheet.IsClosed());
    QVERIFY(choosing.dialogs.messages.isEmpty());

    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_FILTER});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("in.txt"));
    wizard.dialogs.replies = {CUserDialogs::IDNO};
    QTest::keyClick(wizard.sheet.GetWindow(), Qt::Key_Escape);
    QVERIFY(!wizard.sheet.IsClosed());
    QCOMPARE(wizard.ActiveId(), int(Input));
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QCOMPARE(wizard.dialogs.messages[0].text, QStringLiteral("Close the wizard?"));
    QCOMPARE(wizard.dialogs.messages[0].caption, QStringLiteral("Veltra Tavro"));
    QCOMPARE(wizard.dialogs.messages[0].type,
             unsigned(CUserDialogs::MB_YESNO | CUserDialogs::MB_ICONQUESTION | CUserDialogs::MB_DEFBUTTON2));

    // Back on the first page the typed name still counts; Yes closes.
    wizard.Back();
    wizard.Back();
    QCOMPARE(wizard.ActiveId(), int(Welcome));
    wizard.dialogs.replies = {CUserDialogs::IDYES};
    wizard.sheet.GetWindow()->close();
    QVERIFY(wizard.sheet.IsClosed());
    QCOMPARE(wizard.sheet.GetResult(), int(CPropertySheet::IDCANCEL));
    QCOMPARE(wizard.dialogs.messages.size(), 2);
}

void TestPageFlow::choicesRememberedAcrossSessions()
{
    QTemporaryDir keep;
    const QString settings = keep.filePath(QStringLiteral("tavro.ini"));
    const QString listFolder = keep.filePath(QStringLiteral("lists"));
    QVERIFY(QDir().mkdir(listFolder));
    {
        CWizardDriver first(settings);
        first.ChooseSingle({C::IDC_CLEAN, C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES, C::IDC_SPLIT});
        // The list chosen in the open dialog, from a folder of its own.
        const QString list = QDir(listFolder).filePath(QStringLiteral("list.txt"));
        QFile(first.File(QStringLiteral("in.txt"))).copy(list);
        first.dialogs.answers = QStringList{list};
        first.Click(first.Page<CSingleListPage>(), CSingleListPage::IDC_BROWSE);
        first.Next();
        first.SetText(first.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
        first.Click(first.Page<COutputPage>(), COutputPage::IDC_REPLACE_INPUT);
        first.SetText(first.Page<COutputPage>(), COutputPage::IDC_REMOVED_FILE, QStringLiteral("removed.txt"));
        first.Next();
        first.Click(first.Page<CCleanPage>(), CCleanPage::IDC_LOWERCASE_USERS);
        first.Next();
        first.SetText(first.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, QStringLiteral("f.txt"));
        first.Click(first.Page<CFilterPage>(), CFilterPage::IDC_MATCH_DOMAIN);
        first.Click(first.Page<CFilterPage>(), CFilterPage::IDC_KEEP_MATCHING);
        first.Next();
        first.Click(first.Page<CRearrangePage>(), CRearrangePage::IDC_SORT_BY_DOMAIN);
        first.Next();
        first.Click(first.Page<CSplitPage>(), CSplitPage::IDC_BY_SIZE);
        first.SetText(first.Page<CSplitPage>(), CSplitPage::IDC_KILOBYTES, QStringLiteral("64"));
        first.SetText(first.Page<CSplitPage>(), CSplitPage::IDC_COUNT, QStringLiteral("500"));
        first.Next();
        first.Next(); // the run starts with these choices
        QTRY_COMPARE_WITH_TIMEOUT(first.ActiveId(), int(Completion), 30000);
    }

    CWizardDriver second(settings);
    second.GoToChoicePage();
    CChooseItemsPage* choice = second.Page<CChooseItemsPage>();
    for (int id : {C::IDC_SINGLE_LIST, C::IDC_CLEAN, C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES,
                   C::IDC_SPLIT})
        QCOMPARE(choice->IsDlgButtonChecked(id), 1u);
    for (int id : {C::IDC_MERGE_LISTS, C::IDC_INCLUDE, C::IDC_EXTRACT})
        QCOMPARE(choice->IsDlgButtonChecked(id), 0u);
    second.Next();
    // Names are not kept between sessions, but the dialog opens where the list was.
    QCOMPARE(second.Text(second.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE), QString());
    second.Click(second.Page<CSingleListPage>(), CSingleListPage::IDC_BROWSE);
    QCOMPARE(second.dialogs.initialNames.last(), listFolder);
    second.SetText(second.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("in.txt"));
    second.Next();
    QVERIFY(!second.Page<COutputPage>()->IsReplaceInput()); // never kept
    QCOMPARE(second.Text(second.Page<COutputPage>(), COutputPage::IDC_REMOVED_FILE), QString());
    second.SetText(second.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
    second.Next();
    QVERIFY(second.Page<CCleanPage>()->IsLowerCaseUsers());
    second.Next();
    // The filter's match and the keep box are kept, its file's name is not.
    QCOMPARE(second.Text(second.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE), QString());
    QCOMPARE(second.Page<CFilterPage>()->GetMatch(), FilterMatch::Domain);
    QVERIFY(second.Page<CFilterPage>()->IsKeepMatching());
    second.SetText(second.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, QStringLiteral("f.txt"));
    second.Next();
    QCOMPARE(second.Page<CRearrangePage>()->GetOrder(), ListOrder::ByDomain);
    second.Next();
    QVERIFY(!second.Page<CSplitPage>()->IsSplitByCount());
    QVERIFY(second.Page<CSplitPage>()->IsDlgItemEnabled(CSplitPage::IDC_KILOBYTES));
    QVERIFY(!second.Page<CSplitPage>()->IsDlgItemEnabled(CSplitPage::IDC_COUNT));
    QCOMPARE(second.Text(second.Page<CSplitPage>(), CSplitPage::IDC_KILOBYTES), QStringLiteral("64"));
    QCOMPARE(second.Text(second.Page<CSplitPage>(), CSplitPage::IDC_COUNT), QStringLiteral("500"));
}

void TestPageFlow::choiceAccessorsReadTheControls()
{
    CWizardDriver wizard;
    wizard.GoToChoicePage();
    CTavroSheet& sheet = wizard.sheet;
    QVERIFY(sheet.IsSingleListMode());
    QVERIFY(!sheet.IsIncludeChecked());
    wizard.Click(wizard.Page<CChooseItemsPage>(), C::IDC_INCLUDE);
    QVERIFY(sheet.IsIncludeChecked());
    wizard.Click(wizard.Page<CChooseItemsPage>(), C::IDC_REARRANGE);
    wizard.Click(wizard.Page<CChooseItemsPage>(), C::IDC_REMOVE_DUPLICATES);
    QVERIFY(sheet.IsRemoveDuplicatesChecked());
    wizard.Click(wizard.Page<CChooseItemsPage>(), C::IDC_MERGE_LISTS);
    QVERIFY(!sheet.IsSingleListMode());
    // Disabled boxes keep reporting their marks.
    QVERIFY(sheet.IsIncludeChecked());
    QVERIFY(sheet.IsRearrangeChecked());
    QVERIFY(sheet.IsRemoveDuplicatesChecked());
    QVERIFY(!sheet.IsFilterChecked() && !sheet.IsExtractChecked() && !sheet.IsSplitChecked());
}

void TestPageFlow::choiceEnablingRules()
{
    CWizardDriver wizard;
    wizard.GoToChoicePage();
    CChooseItemsPage* page = wizard.Page<CChooseItemsPage>();
    // Duplicate removal is an action of its own: it needs no sort.
    const Ids actions{C::IDC_CLEAN,   C::IDC_FILTER,  C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES,
                      C::IDC_INCLUDE, C::IDC_EXTRACT, C::IDC_SPLIT};
    for (int id : actions)
        QVERIFY2(page->IsDlgItemEnabled(id), qPrintable(QString::number(id)));
    wizard.Click(page, C::IDC_REMOVE_DUPLICATES);
    wizard.Click(page, C::IDC_SPLIT);

    // Merge mode disables the actions and keeps their marks.
    wizard.Click(page, C::IDC_MERGE_LISTS);
    for (int id : actions)
        QVERIFY2(!page->IsDlgItemEnabled(id), qPrintable(QString::number(id)));
    QCOMPARE(page->IsDlgButtonChecked(C::IDC_SPLIT), 1u);
    QCOMPARE(page->IsDlgButtonChecked(C::IDC_REMOVE_DUPLICATES), 1u);

    wizard.Click(page, C::IDC_SINGLE_LIST);
    for (int id : actions)
        QVERIFY(page->IsDlgItemEnabled(id));
    QCOMPARE(page->IsDlgButtonChecked(C::IDC_REMOVE_DUPLICATES), 1u);
}

void TestPageFlow::interiorPagesShareTheFrame()
{
    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_SPLIT});
    CSingleListPage* page = wizard.Page<CSingleListPage>();
    // One picture, drawn for the size of the control, shared by every interior page.
    const QPixmap& header = wizard.sheet.HeaderPicture(page->GetDlgItemRect(CInteriorPage::IDC_HEADER_IMAGE).size(),
                                                       page->GetPixelRatio());
    QVERIFY(!header.isNull());
    for (CPropertyPage* shown : {static_cast<CPropertyPage*>(wizard.Page<CChooseItemsPage>()), static_cast<CPropertyPage*>(page)}) {
        auto* image = qobject_cast<QLabel*>(shown->GetDlgItem(CInteriorPage::IDC_HEADER_IMAGE));
        QVERIFY(image);
        QCOMPARE(image->pixmap().cacheKey(), header.cacheKey());
    }

    auto* title = qobject_cast<QLabel*>(page->GetDlgItem(CInteriorPage::IDC_TITLE));
    QCOMPARE(title->text(), QStringLiteral("Specify List"));
    // The desktop's font, bold, in the proportion of the 10-pixel title to the 11-pixel text.
    const QFont dialogFont = wizard.sheet.GetDialogFont();
    QCOMPARE(dialogFont, QApplication::font());
    QVERIFY(title->font().bold());
    QCOMPARE(title->font().family(), dialogFont.family());
    QCOMPARE(title->font().pointSizeF(), dialogFont.pointSizeF() * 10 / 11);

    const QColor white = wizard.sheet.WindowBrush().color();
    for (int id : {CInteriorPage::IDC_HEADER_BAND, CInteriorPage::IDC_TITLE, CInteriorPage::IDC_SUBTITLE}) {
        QWidget* control = page->GetDlgItem(id);
        QVERIFY(control->autoFillBackground());
        QCOMPARE(control->palette().color(QPalette::Window), white);
    }
    QVERIFY(!page->GetDlgItem(CSingleListPage::IDC_INPUT_FILE)->autoFillBackground());
    // The band is drawn as a white rectangle across the page top.
    const QImage shot = page->GetWindow()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(2, 2)), white);
    QVERIFY(QColor(shot.pixel(2, shot.height() - 2)) != white);
}

void TestPageFlow::focusGoesToTheFirstField()
{
    CWizardDriver wizard;
    QWidget* window = wizard.sheet.GetWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Without a field, the button that moves on.
    QTRY_COMPARE(QApplication::focusWidget()->property("text").toString(), QStringLiteral("&Next >"));

    wizard.Next();
    CChooseItemsPage* choice = wizard.Page<CChooseItemsPage>();
    // The mode first, as the page reads.
    QCOMPARE(QApplication::focusWidget(), choice->GetDlgItem(C::IDC_SINGLE_LIST));
    // Tab, Tab, Tab and Space tick the third box; Tab used to reach Cancel and close the wizard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), choice->GetDlgItem(C::IDC_CLEAN));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), choice->GetDlgItem(C::IDC_FILTER));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!wizard.sheet.IsClosed());
    QCOMPARE(choice->IsDlgButtonChecked(C::IDC_REARRANGE), 1u);
    QCOMPARE(choice->IsDlgButtonChecked(C::IDC_FILTER), 0u);
    QCOMPARE(choice->IsDlgButtonChecked(C::IDC_CLEAN), 0u);

    wizard.Click(choice, C::IDC_SPLIT);
    wizard.Next();
    // The number on the split page: typed at once, it is not lost.
    const QList<std::tuple<int, int, QString>> firstFields = {
        {Input, CSingleListPage::IDC_INPUT_FILE, QStringLiteral("in.txt")},
        {Output, COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt")},
        {Rearrange, CRearrangePage::IDC_SORT_BY_EMAIL, QString()},
        {Split, CSplitPage::IDC_COUNT, QStringLiteral("1")},
        {Summary, 1046, QString()},
    };
    for (const auto& [page, field, text] : firstFields) {
        QCOMPARE(wizard.ActiveId(), page);
        CPropertyPage* current = wizard.sheet.GetActivePage();
        QCOMPARE(QApplication::focusWidget(), current->GetDlgItem(field));
        if (!text.isEmpty())
            QTest::keyClicks(QApplication::focusWidget(), text);
        if (page != Summary)
            wizard.Next();
    }

    // The merge page's keyboard order starts with Add.
    wizard.sheet.SetActivePage(1);
    wizard.ChooseMerge();
    QCOMPARE(QApplication::focusWidget(), wizard.Page<CMergePage>()->GetDlgItem(CMergePage::IDC_ADD));
}

QTEST_MAIN(TestPageFlow)
#include "tst_pageflow.moc"
