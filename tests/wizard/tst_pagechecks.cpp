// The checks on Next of the parameter and merge pages, their accessors and enabling rules.
#include "CChooseItemsPage.h"
#include "CExtractPage.h"
#include "CFilterPage.h"
#include "CIncludePage.h"
#include "CMergePage.h"
#include "COutputPage.h"
#include "CRearrangePage.h"
#include "CSingleListPage.h"
#include "CSplitPage.h"
#include "CWizardDriver.h"

#include "engine/core/COptionRules.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QListWidget>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {
using C = CChooseItemsPage;

// A field entry for a table row: control id and text, or a click when the text is "click".
struct Entry
{
    int id;
    QString text;
};
using Entries = QList<Entry>;

// Opens the page of the given template in a fresh pass through the action choice page.
CPropertyPage* OpenPage(CWizardDriver& wizard, int templateId)
{
    if (templateId == CMergePage::IDD) {
        wizard.ChooseMerge();
    } else {
        static const std::map<int, int> boxFor = {
            {CSingleListPage::IDD, C::IDC_FILTER}, {COutputPage::IDD, C::IDC_FILTER},
            {CIncludePage::IDD, C::IDC_INCLUDE},   {CExtractPage::IDD, C::IDC_EXTRACT},
            {CSplitPage::IDD, C::IDC_SPLIT},       {CFilterPage::IDD, C::IDC_FILTER},
            {CRearrangePage::IDD, C::IDC_REARRANGE},
        };
        wizard.ChooseSingle({boxFor.at(templateId)});
        // The list the pages after it may refer to (the output page checks its folder).
        if (templateId != CSingleListPage::IDD)
            wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("in.txt"));
    }
    for (int i = 0; i < wizard.sheet.GetPageCount(); ++i) {
        if (wizard.sheet.GetPage(i)->GetTemplateId() == templateId) {
            wizard.sheet.SetActivePage(i);
            QCoreApplication::processEvents();
            return wizard.sheet.GetPage(i);
        }
    }
    return nullptr;
}
} // namespace

Q_DECLARE_METATYPE(Entries)

class TestPageChecks : public QObject
{
    Q_OBJECT

private slots:
    void nextCheck_data();
    void nextCheck();
    void mergeNextCheck_data();
    void mergeNextCheck();
    void namesAreTrimmedExceptTheFilter();
    void numbersAndPartSizes_data();
    void numbersAndPartSizes();
    void replaceInputDisablesTheName();
    void removedClashesWithLaterChoices();
    void removedOfferedOnlyWhenEmailsAreRemoved_data();
    void removedOfferedOnlyWhenEmailsAreRemoved();
    void filterMatchIsOneOfFour();
    void splitModeEnablesOneField();
    void rearrangeAlwaysHasAMode();
    void browseStartsAtTheFieldText();
    void browseKindFollowsTheField_data();
    void browseKindFollowsTheField();
    void mergeListEditing();
    void droppedFilesFillTheFields();
    void existingOutputAsksBeforeItIsReplaced_data();
    void existingOutputAsksBeforeItIsReplaced();
    void dialogIntegerConversion_data();
    void dialogIntegerConversion();
};

void TestPageChecks::nextCheck_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("text"); // empty: Next moves on
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("focus");

    const QString noFile = QStringLiteral("Please enter filename");
    const QString forgot = QStringLiteral("You forgot to enter filename");
    QTest::newRow("input empty") << int(CSingleListPage::IDD) << Entries{}
        << noFile << forgot << int(CSingleListPage::IDC_INPUT_FILE);
    QTest::newRow("input blanks only") << int(CSingleListPage::IDD)
        << Entries{{CSingleListPage::IDC_INPUT_FILE, QStringLiteral(" \t ")}}
        << noFile << forgot << int(CSingleListPage::IDC_INPUT_FILE);
    QTest::newRow("input given") << int(CSingleListPage::IDD)
        << Entries{{CSingleListPage::IDC_INPUT_FILE, QStringLiteral("in.txt")}} << QString() << QString() << 0;
    // Names are checked as the run would find them, by the engine's own words.
    const QString cannotRead = QStringLiteral("Cannot read file");
    const QString cannotWrite = QStringLiteral("Cannot write file");
    QTest::newRow("input missing") << int(CSingleListPage::IDD)
        << Entries{{CSingleListPage::IDC_INPUT_FILE, QStringLiteral(" none.txt")}}
        << QStringLiteral("failed to open file: none.txt: No such file or directory") << cannotRead
        << int(CSingleListPage::IDC_INPUT_FILE);
    QTest::newRow("input a folder") << int(CSingleListPage::IDD)
        << Entries{{CSingleListPage::IDC_INPUT_FILE, QStringLiteral(".")}}
        << QStringLiteral("failed to open file: .: Is a directory") << cannotRead << int(CSingleListPage::IDC_INPUT_FILE);
    QTest::newRow("filter empty") << int(CFilterPage::IDD) << Entries{{CFilterPage::IDC_FILTER_FILE, QStringLiteral("  ")}}
        << noFile << forgot << int(CFilterPage::IDC_FILTER_FILE);
    QTest::newRow("filter missing") << int(CFilterPage::IDD)
        << Entries{{CFilterPage::IDC_FILTER_FILE, QStringLiteral("deny.txt")}}
        << QStringLiteral("failed to open file: deny.txt: No such file or directory") << cannotRead
        << int(CFilterPage::IDC_FILTER_FILE);
    QTest::newRow("filter given") << int(CFilterPage::IDD) << Entries{{CFilterPage::IDC_FILTER_FILE, QStringLiteral("f.txt")}}
        << QString() << QString() << 0;
    QTest::newRow("output in a missing folder") << int(COutputPage::IDD)
        << Entries{{COutputPage::IDC_OUTPUT_FILE, QStringLiteral("nodir/out.txt")}}
        << QStringLiteral("failed to open file: nodir/out.txt: No such file or directory") << cannotWrite
        << int(COutputPage::IDC_OUTPUT_FILE);
    QTest::newRow("output a folder") << int(COutputPage::IDD) << Entries{{COutputPage::IDC_OUTPUT_FILE, QStringLiteral(".")}}
        << QStringLiteral("failed to open file: .: Is a directory") << cannotWrite << int(COutputPage::IDC_OUTPUT_FILE);
    QTest::newRow("output beside a file's name") << int(COutputPage::IDD)
        << Entries{{COutputPage::IDC_OUTPUT_FILE, QStringLiteral("in.txt/out.txt")}}
        << QStringLiteral("failed to open file: in.txt/out.txt: Not a directory") << cannotWrite
        << int(COutputPage::IDC_OUTPUT_FILE);
    QTest::newRow("output new") << int(COutputPage::IDD) << Entries{{COutputPage::IDC_OUTPUT_FILE, QStringLiteral("new.txt")}}
        << QString() << QString() << 0;
    QTest::newRow("output empty") << int(COutputPage::IDD) << Entries{}
        << noFile << forgot << int(COutputPage::IDC_OUTPUT_FILE);
    QTest::newRow("output empty, replacing input") << int(COutputPage::IDD)
        << Entries{{COutputPage::IDC_REPLACE_INPUT, QStringLiteral("click")}} << QString() << QString() << 0;
    // The removed emails' file: optional, a new file of its own.
    const QString anotherName = QStringLiteral("Please enter another filename for the removed emails: ");
    const QString invalidName = QStringLiteral("Invalid filename");
    const Entry output{COutputPage::IDC_OUTPUT_FILE, QStringLiteral("new.txt")};
    QTest::newRow("removed new") << int(COutputPage::IDD)
        << Entries{output, {COutputPage::IDC_REMOVED_FILE, QStringLiteral(" removed.txt ")}} << QString() << QString() << 0;
    QTest::newRow("removed is the input") << int(COutputPage::IDD)
        << Entries{output, {COutputPage::IDC_REMOVED_FILE, QStringLiteral("in.txt")}}
        << anotherName + QStringLiteral("it is the input list") << invalidName << int(COutputPage::IDC_REMOVED_FILE);
    QTest::newRow("removed is the input through its folder") << int(COutputPage::IDD)
        << Entries{output, {COutputPage::IDC_REMOVED_FILE, QStringLiteral("./in.txt")}}
        << anotherName + QStringLiteral("it is the input list") << invalidName << int(COutputPage::IDC_REMOVED_FILE);
    QTest::newRow("removed is the replaced input") << int(COutputPage::IDD)
        << Entries{{COutputPage::IDC_REPLACE_INPUT, QStringLiteral("click")},
                   {COutputPage::IDC_REMOVED_FILE, QStringLiteral("in.txt\t")}}
        << anotherName + QStringLiteral("it is the input list, which the result replaces") << invalidName
        << int(COutputPage::IDC_REMOVED_FILE);
    QTest::newRow("removed is the output") << int(COutputPage::IDD)
        << Entries{output, {COutputPage::IDC_REMOVED_FILE, QStringLiteral(" new.txt")}}
        << anotherName + QStringLiteral("it is the output file") << invalidName << int(COutputPage::IDC_REMOVED_FILE);
    QTest::newRow("removed is standard output's sign") << int(COutputPage::IDD)
        << Entries{output, {COutputPage::IDC_REMOVED_FILE, QStringLiteral("-")}}
        << anotherName + QStringLiteral("\"-\" is not taken as a filename") << invalidName
        << int(COutputPage::IDC_REMOVED_FILE);
    QTest::newRow("removed in a missing folder") << int(COutputPage::IDD)
        << Entries{output, {COutputPage::IDC_REMOVED_FILE, QStringLiteral("nodir/removed.txt")}}
        << QStringLiteral("failed to open file: nodir/removed.txt: No such file or directory") << cannotWrite
        << int(COutputPage::IDC_REMOVED_FILE);
    QTest::newRow("output refused before removed") << int(COutputPage::IDD)
        << Entries{{COutputPage::IDC_OUTPUT_FILE, QStringLiteral(".")}, {COutputPage::IDC_REMOVED_FILE, QStringLiteral("in.txt")}}
        << QStringLiteral("failed to open file: .: Is a directory") << cannotWrite << int(COutputPage::IDC_OUTPUT_FILE);

    const QString noEmail = QStringLiteral("Please enter email");
    const QString badPeriod = QStringLiteral("Please enter correct period (number of messages)");
    QTest::newRow("include: blank email beats a bad period") << int(CIncludePage::IDD)
        << Entries{{CIncludePage::IDC_EMAIL, QStringLiteral("   ")}, {CIncludePage::IDC_PERIOD, QStringLiteral("0")}}
        << noEmail << QStringLiteral("Invalid email") << int(CIncludePage::IDC_EMAIL);
    QTest::newRow("include: period 0") << int(CIncludePage::IDD)
        << Entries{{CIncludePage::IDC_EMAIL, QStringLiteral("a@b.c")}, {CIncludePage::IDC_PERIOD, QStringLiteral("0")}}
        << badPeriod << QStringLiteral("Invalid period") << int(CIncludePage::IDC_PERIOD);
    QTest::newRow("include: period 2147483648") << int(CIncludePage::IDD)
        << Entries{{CIncludePage::IDC_EMAIL, QStringLiteral("a@b.c")}, {CIncludePage::IDC_PERIOD, QStringLiteral("2147483648")}}
        << badPeriod << QStringLiteral("Invalid period") << int(CIncludePage::IDC_PERIOD);
    // The address rule of tavro-cli --include, with the same text.
    const QString badEmail = QStringLiteral("Please enter one email address: a single @ with text on both sides, "
                                            "no spaces or line breaks, at most 254 bytes");
    const QString at254 = QString(64, QLatin1Char('u')) + QLatin1Char('@') + QString(189, QLatin1Char('d'));
    const QList<QPair<QString, bool>> emails = {
        {QStringLiteral("not an address"), false},
        {QStringLiteral("a@b@c"), false},
        {QStringLiteral("@b.c"), false},
        {QStringLiteral("a@"), false},
        {QStringLiteral("a b@c"), false},
        {at254 + QLatin1Char('d'), false},
        // 127 two-byte letters: 254 characters, but 382 bytes.
        {QString(127, QChar(0xE9)) + QStringLiteral("@x"), false},
        {QStringLiteral("  a@b.c\t"), true},
        {at254, true},
    };
    for (const auto& [email, valid] : emails) {
        QTest::addRow("include: email '%s' (%d bytes)", qPrintable(email.left(12)), int(email.toUtf8().size()))
            << int(CIncludePage::IDD)
            << Entries{{CIncludePage::IDC_EMAIL, email}, {CIncludePage::IDC_PERIOD, QStringLiteral("2000")}}
            << (valid ? QString() : badEmail) << (valid ? QString() : QStringLiteral("Invalid email"))
            << (valid ? 0 : int(CIncludePage::IDC_EMAIL));
    }
    QTest::newRow("include: a bad email beats a bad period") << int(CIncludePage::IDD)
        << Entries{{CIncludePage::IDC_EMAIL, QStringLiteral("a@")}, {CIncludePage::IDC_PERIOD, QStringLiteral("0")}}
        << badEmail << QStringLiteral("Invalid email") << int(CIncludePage::IDC_EMAIL);

    const QString badCount = QStringLiteral("Please enter valid number of emails to extract");
    for (const char* text : {"0", "-5", "abc", "", "2147483648", "4294967295", "4294967296", "12abc", "1 2"}) {
        QTest::addRow("extract '%s'", text) << int(CExtractPage::IDD)
            << Entries{{CExtractPage::IDC_COUNT, QString::fromLatin1(text)}}
            << badCount << QStringLiteral("Invalid number of emails") << int(CExtractPage::IDC_COUNT);
    }
    for (const char* text : {"   12", "2147483647", "1", "7 "}) {
        QTest::addRow("extract '%s' accepted", text) << int(CExtractPage::IDD)
            << Entries{{CExtractPage::IDC_COUNT, QString::fromLatin1(text)}} << QString() << QString() << 0;
    }

    const QString badEmails = QStringLiteral("Please enter valid number of emails per part");
    const QString badBytes = QStringLiteral("Please enter valid number of bytes per part");
    QTest::newRow("split by count empty") << int(CSplitPage::IDD) << Entries{}
        << badEmails << QStringLiteral("Invalid number of emails") << int(CSplitPage::IDC_COUNT);
    QTest::newRow("split by count 1") << int(CSplitPage::IDD)
        << Entries{{CSplitPage::IDC_COUNT, QStringLiteral("1")}, {CSplitPage::IDC_KILOBYTES, QStringLiteral("junk")}}
        << QString() << QString() << 0;
    QTest::newRow("split by size 2097151") << int(CSplitPage::IDD)
        << Entries{{CSplitPage::IDC_BY_SIZE, QStringLiteral("click")}, {CSplitPage::IDC_KILOBYTES, QStringLiteral("2097151")}}
        << QString() << QString() << 0;
    QTest::newRow("split by size 2097152") << int(CSplitPage::IDD)
        << Entries{{CSplitPage::IDC_BY_SIZE, QStringLiteral("click")}, {CSplitPage::IDC_KILOBYTES, QStringLiteral("2097152")}}
        << badBytes << QStringLiteral("Invalid number of bytes") << int(CSplitPage::IDC_KILOBYTES);
    QTest::newRow("split by size ignores a valid count") << int(CSplitPage::IDD)
        << Entries{{CSplitPage::IDC_COUNT, QStringLiteral("100")}, {CSplitPage::IDC_BY_SIZE, QStringLiteral("click")}}
        << badBytes << QStringLiteral("Invalid number of bytes") << int(CSplitPage::IDC_KILOBYTES);
}

void TestPageChecks::nextCheck()
{
    QFETCH(int, page);
    QFETCH(Entries, entries);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(int, focus);

    CWizardDriver wizard;
    CPropertyPage* opened = OpenPage(wizard, page);
    QVERIFY(opened);
    for (const Entry& entry : entries) {
        if (entry.text == QLatin1String("click"))
            wizard.Click(opened, entry.id);
        else
            wizard.SetText(opened, entry.id, entry.text);
    }
    const QList<QString> before = [&] {
        QList<QString> texts;
        for (const Entry& entry : entries)
            texts.append(opened->GetDlgItemText(entry.id));
        return texts;
    }();
    wizard.Next();

    if (text.isEmpty()) {
        QVERIFY(wizard.dialogs.messages.isEmpty());
        QVERIFY(wizard.ActiveId() != page);
        return;
    }
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QCOMPARE(wizard.dialogs.messages[0].text, text);
    QCOMPARE(wizard.dialogs.messages[0].caption, caption);
    QCOMPARE(wizard.dialogs.messages[0].type, unsigned(CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION));
    QCOMPARE(wizard.ActiveId(), page);
    QCOMPARE(opened->GetFocusId(), focus);
    for (int i = 0; i < entries.size(); ++i) // nothing corrected or cleared
        QCOMPARE(opened->GetDlgItemText(entries[i].id), before[i]);
    // The refused text is selected: what is typed next replaces it.
    if (auto* field = qobject_cast<QLineEdit*>(opened->GetDlgItem(focus)); field && !field->text().isEmpty())
        QCOMPARE(field->selectedText(), field->text());
}

void TestPageChecks::mergeNextCheck_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("focus");

    const QString nothing = QStringLiteral("Please specify files to merge (at least 2 files)");
    const QString noOutput = QStringLiteral("Please specify output filename");
    const QString a = QStringLiteral("a.txt");
    const QString b = QStringLiteral("b.txt");
    QTest::newRow("no files, output given") << QStringList{} << QStringLiteral("all.txt")
        << nothing << QStringLiteral("Nothing to merge") << int(CMergePage::IDC_ADD);
    QTest::newRow("one file, no output") << QStringList{a} << QString()
        << nothing << QStringLiteral("Nothing to merge") << int(CMergePage::IDC_ADD);
    QTest::newRow("two files, output blanks") << QStringList{a, b}
        << QStringLiteral("   ") << noOutput << QStringLiteral("Output filename not specified")
        << int(CMergePage::IDC_OUTPUT_FILE);
    QTest::newRow("the same file twice") << QStringList{a, a} << QStringLiteral("all.txt") << QString() << QString() << 0;
    QTest::newRow("a list gone since it was added") << QStringList{a, QStringLiteral("gone.txt"), b}
        << QStringLiteral("all.txt") << QStringLiteral("failed to open file: gone.txt: No such file or directory")
        << QStringLiteral("Cannot read file") << int(CMergePage::IDC_FILES);
    QTest::newRow("output in a missing folder") << QStringList{a, b} << QStringLiteral("nodir/all.txt")
        << QStringLiteral("failed to open file: nodir/all.txt: No such file or directory")
        << QStringLiteral("Cannot write file") << int(CMergePage::IDC_OUTPUT_FILE);
}

void TestPageChecks::mergeNextCheck()
{
    QFETCH(QStringList, files);
    QFETCH(QString, output);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(int, focus);

    CWizardDriver wizard;
    CPropertyPage* page = OpenPage(wizard, CMergePage::IDD);
    wizard.dialogs.answers = files;
    for (int i = 0; i < files.size(); ++i)
        wizard.Click(page, CMergePage::IDC_ADD);
    wizard.SetText(page, CMergePage::IDC_OUTPUT_FILE, output);
    wizard.Next();

    if (text.isEmpty()) {
        QVERIFY(wizard.dialogs.messages.isEmpty());
        QCOMPARE(wizard.ActiveId(), int(118));
        return;
    }
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QCOMPARE(wizard.dialogs.messages[0].text, text);
    QCOMPARE(wizard.dialogs.messages[0].caption, caption);
    QCOMPARE(wizard.dialogs.messages[0].type, unsigned(CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION));
    QCOMPARE(wizard.ActiveId(), int(CMergePage::IDD));
    QCOMPARE(page->GetFocusId(), focus);
    // A list that cannot be read is the one left selected.
    if (focus == CMergePage::IDC_FILES)
        QCOMPARE(static_cast<CMergePage*>(page)->m_list.GetCurSel(), 1);
}

void TestPageChecks::namesAreTrimmedExceptTheFilter()
{
    const QString padded = QStringLiteral(" \t\r\n\v\f name with  inner blanks.txt \f\v\n\r\t ");
    const QString trimmed = QStringLiteral("name with  inner blanks.txt");

    CWizardDriver wizard;
    wizard.File(trimmed);
    wizard.ChooseSingle({C::IDC_FILTER, C::IDC_INCLUDE});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, padded);
    QCOMPARE(wizard.Page<CSingleListPage>()->GetInputFileName(), trimmed);
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, padded);
    QCOMPARE(wizard.Page<COutputPage>()->GetOutputFileName(), trimmed);
    wizard.Next();
    wizard.SetText(wizard.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, padded);
    QCOMPARE(wizard.Page<CFilterPage>()->GetFilterFileName(), padded);
    wizard.SetText(wizard.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, QStringLiteral("f.txt"));
    wizard.Next();
    wizard.SetText(wizard.Page<CIncludePage>(), CIncludePage::IDC_EMAIL, QStringLiteral("  x@y.z\t"));
    QCOMPARE(wizard.Page<CIncludePage>()->GetEmail(), QStringLiteral("x@y.z"));
    // A non-breaking space is not one of the six blanks.
    QCOMPARE(CInteriorPage::TrimWhiteSpace(QStringLiteral("\u00a0a ")), QStringLiteral("\u00a0a"));

    CWizardDriver merge;
    OpenPage(merge, CMergePage::IDD);
    merge.SetText(merge.Page<CMergePage>(), CMergePage::IDC_OUTPUT_FILE, padded);
    QCOMPARE(merge.Page<CMergePage>()->GetOutputFileName(), trimmed);
    QCOMPARE(merge.Text(merge.Page<CMergePage>(), CMergePage::IDC_OUTPUT_FILE), padded);
}

void TestPageChecks::numbersAndPartSizes_data()
{
    QTest::addColumn<bool>("bySize");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("partSize");
    QTest::addColumn<int>("extractCount"); // the same text read by the extract page

    QTest::newRow("1") << false << QStringLiteral("1") << 1 << 1;
    QTest::newRow("max count") << false << QStringLiteral("2147483647") << 2147483647 << 2147483647;
    QTest::newRow("count too big") << false << QStringLiteral("2147483648") << -1 << -1;
    QTest::newRow("1 KB") << true << QStringLiteral("1") << 1024 << 1;
    QTest::newRow("max KB") << true << QStringLiteral("2097151") << 2147482624 << 2097151;
    QTest::newRow("KB too big") << true << QStringLiteral("2097152") << -1 << 2097152;
    QTest::newRow("KB zero") << true << QStringLiteral("0") << -1 << -1;
}

void TestPageChecks::numbersAndPartSizes()
{
    QFETCH(bool, bySize);
    QFETCH(QString, text);
    QFETCH(int, partSize);
    QFETCH(int, extractCount);

    CWizardDriver wizard;
    wizard.ChooseSingle({C::IDC_EXTRACT, C::IDC_SPLIT});
    CSplitPage* split = wizard.Page<CSplitPage>();
    QVERIFY(wizard.sheet.SetActivePage(split));
    if (bySize)
        wizard.Click(split, CSplitPage::IDC_BY_SIZE);
    wizard.SetText(split, bySize ? CSplitPage::IDC_KILOBYTES : CSplitPage::IDC_COUNT, text);
    QCOMPARE(split->IsSplitByCount(), !bySize);
    QCOMPARE(split->GetPartSize(), partSize);

    wizard.sheet.SetActivePage(wizard.Page<CExtractPage>());
    wizard.SetText(wizard.Page<CExtractPage>(), CExtractPage::IDC_COUNT, text);
    QCOMPARE(wizard.Page<CExtractPage>()->GetCount(), extractCount);
}

void TestPageChecks::replaceInputDisablesTheName()
{
    CWizardDriver wizard;
    auto* page = static_cast<COutputPage*>(OpenPage(wizard, COutputPage::IDD));
    wizard.SetText(page, COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
    wizard.Click(page, COutputPage::IDC_REPLACE_INPUT);
    QVERIFY(page->IsReplaceInput());
    QVERIFY(!page->IsDlgItemEnabled(COutputPage::IDC_OUTPUT_FILE));
    QVERIFY(!page->IsDlgItemEnabled(COutputPage::IDC_BROWSE));
    QCOMPARE(page->GetOutputFileName(), QStringLiteral("out.txt"));
    wizard.Click(page, COutputPage::IDC_REPLACE_INPUT);
    QVERIFY(!page->IsReplaceInput());
    QVERIFY(page->IsDlgItemEnabled(COutputPage::IDC_OUTPUT_FILE));
    QVERIFY(page->IsDlgItemEnabled(COutputPage::IDC_BROWSE));
    QCOMPARE(page->GetOutputFileName(), QStringLiteral("out.txt"));
}

void TestPageChecks::removedClashesWithLaterChoices()
{
    // A split's parts are named after the output: the output page knows them already.
    CWizardDriver split;
    split.ChooseSingle({C::IDC_REMOVE_DUPLICATES, C::IDC_SPLIT});
    split.SetText(split.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("in.txt"));
    split.Next();
    auto* output = split.Page<COutputPage>();
    split.SetText(output, COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
    split.SetText(output, COutputPage::IDC_REMOVED_FILE, QStringLiteral("out3.txt"));
    split.Next();
    QCOMPARE(split.ActiveId(), int(COutputPage::IDD));
    QCOMPARE(split.dialogs.messages.size(), 1);
    QCOMPARE(split.dialogs.messages[0].text,
             QStringLiteral("Please enter another filename for the removed emails: it is the name of a part of the split list"));
    QCOMPARE(output->GetFocusId(), int(COutputPage::IDC_REMOVED_FILE));
    QCOMPARE(qobject_cast<QLineEdit*>(output->GetDlgItem(COutputPage::IDC_REMOVED_FILE))->selectedText(),
             QStringLiteral("out3.txt"));
    split.SetText(output, COutputPage::IDC_REMOVED_FILE, QStringLiteral("out-removed.txt"));
    split.Next();
    QCOMPARE(split.ActiveId(), int(CSplitPage::IDD));

    // The filter is named after the output page: its own page refuses the removed emails' file.
    CWizardDriver filter;
    filter.ChooseSingle({C::IDC_FILTER});
    filter.SetText(filter.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("in.txt"));
    filter.Next();
    filter.SetText(filter.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
    filter.SetText(filter.Page<COutputPage>(), COutputPage::IDC_REMOVED_FILE, filter.File(QStringLiteral("f.txt")));
    filter.dialogs.replies = {CUserDialogs::IDYES}; // it exists: replace it
    filter.Next();
    QCOMPARE(filter.ActiveId(), int(CFilterPage::IDD));
    // Through a link, as the engine compares files.
    QVERIFY(QFile::link(QStringLiteral("f.txt"), QStringLiteral("link.txt")));
    filter.SetText(filter.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, QStringLiteral("link.txt"));
    filter.Next();
    QCOMPARE(filter.ActiveId(), int(CFilterPage::IDD));
    QCOMPARE(filter.dialogs.messages.size(), 2);
    QCOMPARE(filter.dialogs.messages[1].text, QStringLiteral("Please enter another filter filename: the removed emails "
                                                             "are to be saved to ") + filter.File(QStringLiteral("f.txt")));
    QCOMPARE(filter.dialogs.messages[1].caption, QStringLiteral("Invalid filename"));
    QCOMPARE(filter.Page<CFilterPage>()->GetFocusId(), int(CFilterPage::IDC_FILTER_FILE));
    // Back on the output page, the filter's name is known there too.
    filter.Back();
    filter.Next();
    QCOMPARE(filter.ActiveId(), int(COutputPage::IDD));
    QCOMPARE(filter.dialogs.messages.last().text,
             QStringLiteral("Please enter another filename for the removed emails: it is the filter file"));
    QCOMPARE(filter.Page<COutputPage>()->GetFocusId(), int(COutputPage::IDC_REMOVED_FILE));
}

void TestPageChecks::removedOfferedOnlyWhenEmailsAreRemoved_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<bool>("offered");
    QTest::newRow("filter") << int(C::IDC_FILTER) << true;
    QTest::newRow("duplicates") << int(C::IDC_REMOVE_DUPLICATES) << true;
    QTest::newRow("rearrange") << int(C::IDC_REARRANGE) << false;
    QTest::newRow("extract") << int(C::IDC_EXTRACT) << false;
}

void TestPageChecks::removedOfferedOnlyWhenEmailsAreRemoved()
{
    QFETCH(int, box);
    QFETCH(bool, offered);
    CWizardDriver wizard;
    wizard.ChooseSingle({box});
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, QStringLiteral("in.txt"));
    wizard.Next();
    auto* page = wizard.Page<COutputPage>();
    for (int id : {COutputPage::IDC_REMOVED_LABEL, COutputPage::IDC_REMOVED_FILE, COutputPage::IDC_REMOVED_BROWSE})
        QCOMPARE(page->IsDlgItemEnabled(id), offered);
    // A name left from an earlier pass is neither checked nor handed to the run.
    wizard.SetText(page, COutputPage::IDC_OUTPUT_FILE, QStringLiteral("out.txt"));
    wizard.SetText(page, COutputPage::IDC_REMOVED_FILE, QStringLiteral("in.txt"));
    QCOMPARE(page->GetRemovedFileName(), offered ? QStringLiteral("in.txt") : QString());
    QCOMPARE(wizard.sheet.MakeOptions().removedFile.has_value(), offered);
    wizard.Next();
    QCOMPARE(wizard.ActiveId() == COutputPage::IDD, offered);
    QCOMPARE(wizard.dialogs.messages.size(), offered ? 1 : 0);
}

void TestPageChecks::filterMatchIsOneOfFour()
{
    CWizardDriver wizard;
    auto* page = static_cast<CFilterPage*>(OpenPage(wizard, CFilterPage::IDD));
    QCOMPARE(page->GetMatch(), FilterMatch::Substring);
    QVERIFY(!page->IsKeepMatching());
    const std::pair<int, FilterMatch> modes[] = {
        {CFilterPage::IDC_MATCH_USER, FilterMatch::User},
        {CFilterPage::IDC_MATCH_ADDRESS, FilterMatch::Address},
        {CFilterPage::IDC_MATCH_DOMAIN, FilterMatch::Domain},
        {CFilterPage::IDC_MATCH_SUBSTRING, FilterMatch::Substring},
    };
    for (const auto& [id, match] : modes) {
        wizard.Click(page, id);
        QCOMPARE(page->GetMatch(), match);
        int checked = 0;
        for (const auto& [other, unused] : modes)
            checked += int(page->IsDlgButtonChecked(other));
        QCOMPARE(checked, 1);
    }
    wizard.Click(page, CFilterPage::IDC_KEEP_MATCHING);
    QVERIFY(page->IsKeepMatching());
    QCOMPARE(page->GetMatch(), FilterMatch::Substring); // a box of its own, not a fifth mode
}

void TestPageChecks::splitModeEnablesOneField()
{
    CWizardDriver wizard;
    auto* page = static_cast<CSplitPage*>(OpenPage(wizard, CSplitPage::IDD));
    QVERIFY(page->IsSplitByCount());
    QVERIFY(page->IsDlgItemEnabled(CSplitPage::IDC_COUNT));
    QVERIFY(!page->IsDlgItemEnabled(CSplitPage::IDC_KILOBYTES));
    wizard.SetText(page, CSplitPage::IDC_COUNT, QStringLiteral("10"));

    wizard.Click(page, CSplitPage::IDC_BY_SIZE);
    QVERIFY(!page->IsSplitByCount());
    QVERIFY(!page->IsDlgItemEnabled(CSplitPage::IDC_COUNT));
    QVERIFY(page->IsDlgItemEnabled(CSplitPage::IDC_KILOBYTES));
    wizard.SetText(page, CSplitPage::IDC_KILOBYTES, QStringLiteral("3"));
    QCOMPARE(page->GetPartSize(), 3072);

    wizard.Click(page, CSplitPage::IDC_BY_COUNT);
    QVERIFY(page->IsDlgItemEnabled(CSplitPage::IDC_COUNT));
    QVERIFY(!page->IsDlgItemEnabled(CSplitPage::IDC_KILOBYTES));
    QCOMPARE(page->GetPartSize(), 10);
    QCOMPARE(page->GetDlgItemText(CSplitPage::IDC_KILOBYTES), QStringLiteral("3"));
}

void TestPageChecks::rearrangeAlwaysHasAMode()
{
    CWizardDriver wizard;
    auto* page = static_cast<CRearrangePage*>(OpenPage(wizard, CRearrangePage::IDD));
    QVERIFY(page->IsSortByEmail() && !page->IsSortByDomain());
    wizard.Click(page, CRearrangePage::IDC_SORT_BY_DOMAIN);
    QVERIFY(!page->IsSortByEmail() && page->IsSortByDomain());
    wizard.Click(page, CRearrangePage::IDC_RANDOMIZE);
    QVERIFY(!page->IsSortByEmail() && !page->IsSortByDomain());
    QCOMPARE(page->IsDlgButtonChecked(CRearrangePage::IDC_RANDOMIZE), 1u);
    wizard.Next();
    QVERIFY(wizard.dialogs.messages.isEmpty());
}

void TestPageChecks::browseStartsAtTheFieldText()
{
    CWizardDriver wizard;
    CPropertyPage* page = OpenPage(wizard, CSingleListPage::IDD);
    const QString longName = QString(300, QLatin1Char('n'));
    wizard.SetText(page, CSingleListPage::IDC_INPUT_FILE, longName);
    wizard.Click(page, CSingleListPage::IDC_BROWSE); // cancelled
    QCOMPARE(wizard.dialogs.initialNames.last(), longName.left(259));
    QCOMPARE(page->GetDlgItemText(CSingleListPage::IDC_INPUT_FILE), longName);

    const QString chosen = wizard.File(QStringLiteral("new.txt"));
    wizard.dialogs.answers = QStringList{chosen};
    wizard.Click(page, CSingleListPage::IDC_BROWSE);
    QCOMPARE(page->GetDlgItemText(CSingleListPage::IDC_INPUT_FILE), chosen);

    // The output page browses for its own field; the merge page's Add starts empty.
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, QStringLiteral("o.txt"));
    wizard.dialogs.answers = QStringList{QStringLiteral("/data/out.txt")};
    wizard.Click(wizard.Page<COutputPage>(), COutputPage::IDC_BROWSE);
    QCOMPARE(wizard.dialogs.initialNames.last(), QStringLiteral("o.txt"));
    QCOMPARE(wizard.Page<COutputPage>()->GetOutputFileName(), QStringLiteral("/data/out.txt"));
}

void TestPageChecks::browseKindFollowsTheField_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("field"); // -1: the merge list
    QTest::addColumn<QString>("kind");

    QTest::newRow("input") << int(CSingleListPage::IDD) << int(CSingleListPage::IDC_BROWSE)
                           << int(CSingleListPage::IDC_INPUT_FILE) << QStringLiteral("open");
    QTest::newRow("filter") << int(CFilterPage::IDD) << int(CFilterPage::IDC_BROWSE)
                            << int(CFilterPage::IDC_FILTER_FILE) << QStringLiteral("open");
    QTest::newRow("merge input") << int(CMergePage::IDD) << int(CMergePage::IDC_ADD) << -1
                                 << QStringLiteral("open several");
    QTest::newRow("output") << int(COutputPage::IDD) << int(COutputPage::IDC_BROWSE)
                            << int(COutputPage::IDC_OUTPUT_FILE) << QStringLiteral("save");
    QTest::newRow("removed") << int(COutputPage::IDD) << int(COutputPage::IDC_REMOVED_BROWSE)
                             << int(COutputPage::IDC_REMOVED_FILE) << QStringLiteral("save");
    QTest::newRow("merge output") << int(CMergePage::IDD) << int(CMergePage::IDC_BROWSE)
                                  << int(CMergePage::IDC_OUTPUT_FILE) << QStringLiteral("save");
}

void TestPageChecks::browseKindFollowsTheField()
{
    QFETCH(int, page);
    QFETCH(int, button);
    QFETCH(int, field);
    QFETCH(QString, kind);

    CWizardDriver wizard;
    CPropertyPage* opened = OpenPage(wizard, page);
    QVERIFY(opened);
    // A name that does not exist yet, as a new output has.
    const QString chosen = QDir::temp().filePath(QStringLiteral("tavro-not-there/new-list.txt"));
    wizard.dialogs.answers = QStringList{chosen};
    wizard.Click(opened, button);
    QCOMPARE(wizard.dialogs.dialogKinds, QStringList{kind});
    if (field < 0) {
        QStringList files;
        static_cast<CMergePage*>(opened)->GetFilesToMerge(files);
        QCOMPARE(files, QStringList{chosen});
    } else {
        QCOMPARE(opened->GetDlgItemText(field), chosen);
    }
}

void TestPageChecks::mergeListEditing()
{
    CWizardDriver wizard;
    auto* page = static_cast<CMergePage*>(OpenPage(wizard, CMergePage::IDD));
    QStringList files{QStringLiteral("stale")};
    page->GetFilesToMerge(files);
    QVERIFY(files.isEmpty());

    // Several lists from one dialog, in the dialog's order.
    wizard.dialogs.answers = QStringList{QStringLiteral("/a\n/b"), QStringLiteral("/c")};
    wizard.Click(page, CMergePage::IDC_ADD);
    QCOMPARE(wizard.dialogs.dialogKinds, QStringList{QStringLiteral("open several")});
    page->m_list.SetCurSel(0);
    wizard.Click(page, CMergePage::IDC_ADD); // goes to the end whatever is selected
    wizard.Click(page, CMergePage::IDC_ADD); // cancelled: nothing added
    page->GetFilesToMerge(files);
    QCOMPARE(files, (QStringList{QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}));

    page->m_list.SetCurSel(-1);
    wizard.Click(page, CMergePage::IDC_REMOVE);
    QCOMPARE(page->m_list.GetCount(), 3);

    page->m_list.SetCurSel(1);
    wizard.Click(page, CMergePage::IDC_REMOVE);
    page->GetFilesToMerge(files);
    QCOMPARE(files, (QStringList{QStringLiteral("/a"), QStringLiteral("/c")}));
    QCOMPARE(page->m_list.GetCurSel(), int(CListBox::LB_ERR));
    wizard.Click(page, CMergePage::IDC_REMOVE);
    QCOMPARE(page->m_list.GetCount(), 2);

    // A user's click in the list selects through the widget, not only through SetCurSel.
    auto* list = qobject_cast<QListWidget*>(page->GetDlgItem(CMergePage::IDC_FILES));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(page->m_list.GetCurSel(), 0);
    wizard.Click(page, CMergePage::IDC_REMOVE);
    page->GetFilesToMerge(files);
    QCOMPARE(files, QStringList{QStringLiteral("/c")});
}

namespace {
// A drag of these files from a file manager, entering and then dropped on `target`; whether the
// target took it.
bool Drop(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}
} // namespace

void TestPageChecks::droppedFilesFillTheFields()
{
    CWizardDriver wizard;
    CPropertyPage* input = OpenPage(wizard, CSingleListPage::IDD);
    const QString a = wizard.File(QStringLiteral("a.txt"));
    const QString b = wizard.File(QStringLiteral("b.txt"));
    auto* field = input->GetDlgItem(CSingleListPage::IDC_INPUT_FILE);
    wizard.SetText(input, CSingleListPage::IDC_INPUT_FILE, QStringLiteral("typed.txt"));
    // A text that is no file is not taken; a file replaces the field's text (the first of several).
    QVERIFY(!Drop(field, {QUrl(QStringLiteral("https://www.example.org/list.txt"))}));
    QCOMPARE(wizard.Text(input, CSingleListPage::IDC_INPUT_FILE), QStringLiteral("typed.txt"));
    QVERIFY(Drop(field, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    QCOMPARE(wizard.Text(input, CSingleListPage::IDC_INPUT_FILE), a);

    // The merge list takes them all, after the ones it has.
    CWizardDriver merge;
    auto* page = static_cast<CMergePage*>(OpenPage(merge, CMergePage::IDD));
    merge.dialogs.answers = QStringList{a};
    merge.Click(page, CMergePage::IDC_ADD);
    auto* list = qobject_cast<QListWidget*>(page->GetDlgItem(CMergePage::IDC_FILES));
    QVERIFY(Drop(list->viewport(), {QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)}));
    QStringList files;
    page->GetFilesToMerge(files);
    QCOMPARE(files, (QStringList{a, b, a}));
    // The output field takes a drop too.
    QVERIFY(Drop(page->GetDlgItem(CMergePage::IDC_OUTPUT_FILE), {QUrl::fromLocalFile(b)}));
    QCOMPARE(page->GetOutputFileName(), b);
    // So does the removed emails' file.
    CWizardDriver single;
    CPropertyPage* output = OpenPage(single, COutputPage::IDD);
    QVERIFY(Drop(output->GetDlgItem(COutputPage::IDC_REMOVED_FILE), {QUrl::fromLocalFile(b)}));
    QCOMPARE(static_cast<COutputPage*>(output)->GetRemovedFileName(), b);
}

void TestPageChecks::existingOutputAsksBeforeItIsReplaced_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("browse");
    QTest::newRow("output") << int(COutputPage::IDD) << int(COutputPage::IDC_OUTPUT_FILE) << int(COutputPage::IDC_BROWSE);
    QTest::newRow("removed") << int(COutputPage::IDD) << int(COutputPage::IDC_REMOVED_FILE)
                             << int(COutputPage::IDC_REMOVED_BROWSE);
    QTest::newRow("merge output") << int(CMergePage::IDD) << int(CMergePage::IDC_OUTPUT_FILE) << int(CMergePage::IDC_BROWSE);
}

void TestPageChecks::existingOutputAsksBeforeItIsReplaced()
{
    QFETCH(int, page);
    QFETCH(int, field);
    QFETCH(int, browse);
    CWizardDriver wizard;
    CPropertyPage* opened = OpenPage(wizard, page);
    if (page == CMergePage::IDD) {
        wizard.dialogs.answers = QStringList{QStringLiteral("a.txt\nb.txt")};
        wizard.Click(opened, CMergePage::IDC_ADD);
    }
    if (field == COutputPage::IDC_REMOVED_FILE)
        wizard.SetText(opened, COutputPage::IDC_OUTPUT_FILE, QStringLiteral("new.txt"));
    const QString old = wizard.File(QStringLiteral("old.txt"));
    wizard.SetText(opened, field, QStringLiteral(" old.txt"));

    // No: the page stays, the name selected for another.
    wizard.dialogs.replies = {CUserDialogs::IDNO};
    wizard.Next();
    QCOMPARE(wizard.ActiveId(), page);
    QCOMPARE(wizard.dialogs.messages.size(), 1);
    QCOMPARE(wizard.dialogs.messages[0].text, QStringLiteral("old.txt exists. Replace it?"));
    QCOMPARE(wizard.dialogs.messages[0].caption, QStringLiteral("Replace file"));
    QCOMPARE(wizard.dialogs.messages[0].type, unsigned(CUserDialogs::MB_YESNO | CUserDialogs::MB_ICONQUESTION
                                                       | CUserDialogs::MB_DEFBUTTON2));
    QCOMPARE(opened->GetFocusId(), field);
    QCOMPARE(qobject_cast<QLineEdit*>(opened->GetDlgItem(field))->selectedText(), QStringLiteral(" old.txt"));

    // Yes: on to the next page; back and on again, the answer stands.
    wizard.dialogs.replies = {CUserDialogs::IDYES};
    wizard.Next();
    QVERIFY(wizard.ActiveId() != page);
    wizard.sheet.SetActivePage(opened);
    wizard.Next();
    QVERIFY(wizard.ActiveId() != page);
    QCOMPARE(wizard.dialogs.messages.size(), 2);

    // A name chosen in the save dialog was asked about there.
    wizard.sheet.SetActivePage(opened);
    wizard.dialogs.answers = QStringList{wizard.File(QStringLiteral("older.txt"))};
    wizard.Click(opened, browse);
    wizard.Next();
    QVERIFY(wizard.ActiveId() != page);
    QCOMPARE(wizard.dialogs.messages.size(), 2);
    QVERIFY(QFile::exists(old));
}

void TestPageChecks::dialogIntegerConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<unsigned>("value");

    QTest::newRow("digits") << QStringLiteral("42") << false << true << 42u;
    QTest::newRow("blanks around") << QStringLiteral(" \t 42  ") << false << true << 42u;
    QTest::newRow("unsigned max") << QStringLiteral("4294967295") << false << true << 4294967295u;
    QTest::newRow("unsigned overflow") << QStringLiteral("4294967296") << false << false << 0u;
    QTest::newRow("long overflow") << QStringLiteral("99999999999999999999999") << false << false << 0u;
    QTest::newRow("minus, unsigned") << QStringLiteral("-5") << false << false << 0u;
    QTest::newRow("plus sign") << QStringLiteral("+5") << false << false << 0u;
    QTest::newRow("empty") << QString() << false << false << 0u;
    QTest::newRow("trailing letters") << QStringLiteral("12abc") << false << false << 0u;
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << false << false << 0u;
    QTest::newRow("minus, signed") << QStringLiteral("-5") << true << true << unsigned(-5);
    QTest::newRow("signed min") << QStringLiteral("-2147483648") << true << true << 2147483648u;
    QTest::newRow("signed overflow") << QStringLiteral("2147483648") << true << false << 0u;
}

void TestPageChecks::dialogIntegerConversion()
{
    QFETCH(QString, text);
    QFETCH(bool, isSigned);
    QFETCH(bool, ok);
    QFETCH(unsigned, value);
    bool translated = !ok;
    QCOMPARE(CPropertyPage::ConvertDialogInt(text, &translated, isSigned), value);
    QCOMPARE(translated, ok);
}

QTEST_MAIN(TestPageChecks)
#include "tst_pagechecks.moc"
