// Walks the wizard once through every page and saves a picture of each into the directory
// given as the first argument, then makes a real run on a generated list and saves the
// processing page while it works and the completion page. It does so four times, each in a
// process of its own: with a light and a dark theme (DIR/light, DIR/dark), at scale 1
// (NAME.png) and 2 (NAME@2x.png, QT_SCALE_FACTOR=2). The font is DejaVu Sans 10 pt, a common
// desktop font. Not a test: run it on a display (e.g. under xvfb-run).
//   tavro_wizard_screenshots DIR
#include "CChooseItemsPage.h"
#include "CCompletionPage.h"
#include "CExtractPage.h"
#include "CFilterPage.h"
#include "CIncludePage.h"
#include "CMergePage.h"
#include "COutputPage.h"
#include "CProcessingPage.h"
#include "CRearrangePage.h"
#include "CSingleListPage.h"
#include "CSplitPage.h"
#include "CWizardDriver.h"
#include "DarkPalette.h"

#include <QApplication>
#include <QPalette>
#include <QProcess>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {
using C = CChooseItemsPage;

void Save(CWizardDriver& wizard, const QString& dir, const QString& name)
{
    QCoreApplication::processEvents();
    QWidget* window = wizard.sheet.GetWindow();
    const QString suffix = window->devicePixelRatioF() > 1
                               ? QStringLiteral("@%1x").arg(qRound(window->devicePixelRatioF()))
                               : QString();
    window->grab().save(QDir(dir).filePath(name + suffix + QStringLiteral(".png")));
}

// Runs this program once per theme and scale.
int RunVariants(const char* program, const QString& dir)
{
    for (const char* theme : {"light", "dark"}) {
        for (const char* scale : {"1", "2"}) {
            QProcess variant;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
            variant.setProcessEnvironment(environment);
            variant.setProcessChannelMode(QProcess::ForwardedChannels);
            variant.start(QString::fromLocal8Bit(program),
                          {dir, QStringLiteral("--theme"), QString::fromLatin1(theme)});
            if (!variant.waitForFinished(-1) || variant.exitCode() != 0)
                return 1;
        }
    }
    return 0;
}

// Runs the event loop until `done` holds or the time is up.
template <typename Condition>
bool WaitFor(Condition done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A file of the demonstration's folder, which the pages find when they check their names.
QString Demo(const QString& name)
{
    const QString work = QDir::temp().filePath(QStringLiteral("tavro-demo"));
    QDir().mkpath(work);
    const QString path = QDir(work).filePath(name);
    const bool written = name.endsWith(QLatin1String("-clean.txt")) || name.endsWith(QLatin1String("-removed.txt"))
                      || name.startsWith(QLatin1String("q1"));
    if (!written && !QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("someone@example.org\n");
    }
    return path;
}

// The domain of customer n: the large providers take most customers, as in a real list, the
// rest spread over many small domains.
QByteArray DemoDomain(int n)
{
    static const struct {
        int upTo; // of every thousand customers
        const char* domain;
    } kProviders[] = {{300, "gmail.com"},   {440, "yahoo.com"}, {550, "hotmail.com"}, {630, "outlook.com"},
                      {680, "aol.com"},     {720, "icloud.com"}, {750, "gmx.de"},     {770, "web.de"},
                      {785, "orange.fr"},   {800, "comcast.net"}};
    for (const auto& provider : kProviders)
        if (n % 1000 < provider.upTo)
            return provider.domain;
    return "mail" + QByteArray::number(n % 1499) + ".example";
}

// A list of a million emails, some of them twice, and a filter of a few domains.
bool WriteDemoFiles(const QString& list, const QString& filter)
{
    QFile out(list);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    for (int i = 0; i < 1000000; ++i) {
        const int n = static_cast<int>((static_cast<qint64>(i) * 7919) % 900000);
        block += "customer" + QByteArray::number(n) + "@" + DemoDomain(n) + "\n";
        if (block.size() > (1 << 20)) {
            out.write(block);
            block.clear();
        }
    }
    out.write(block);
    QFile deny(filter);
    return deny.open(QIODevice::WriteOnly) && deny.write("@mail13.example\n@mail42.example\n") > 0;
}

void RealRun(const QString& dir)
{
    const QString work = QDir::temp().filePath(QStringLiteral("tavro-demo"));
    QDir().mkpath(work);
    const QString list = QDir(work).filePath(QStringLiteral("customers.txt"));
    const QString filter = QDir(work).filePath(QStringLiteral("unsubscribed.txt"));
    const QString output = QDir(work).filePath(QStringLiteral("customers-clean.txt"));
    if (!WriteDemoFiles(list, filter))
        return;

    CWizardDriver wizard;
    CTavroSheet& sheet = wizard.sheet;
    // Smaller merge buffers than the default keep the run busy long enough for the picture.
    sheet.Tuning().mergeMemory = 1 << 20;
    wizard.Next();
    for (int id : {C::IDC_CLEAN, C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES, C::IDC_SPLIT})
        wizard.Click(wizard.Page<CChooseItemsPage>(), id);
    wizard.Next();
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, list);
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, output);
    wizard.Next();
    wizard.Next();
    wizard.SetText(wizard.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, filter);
    wizard.Next();
    wizard.Click(wizard.Page<CRearrangePage>(), CRearrangePage::IDC_SORT_BY_DOMAIN);
    wizard.Next();
    wizard.SetText(wizard.Page<CSplitPage>(), CSplitPage::IDC_COUNT, QStringLiteral("250000"));
    wizard.Next();
    wizard.Next();
    CProcessingPage* page = wizard.Page<CProcessingPage>();
    // Past the first second, while the filter or the sort runs.
    WaitFor([&] {
        return (page->GetIndicator(1).IsArrow() || page->GetIndicator(2).IsArrow()) &&
               page->GetDlgItemText(CProcessingPage::IDC_ELAPSED) != QStringLiteral("00:00:00");
    }, 20000);
    if (wizard.ActiveId() == CProcessingPage::IDD)
        Save(wizard, dir, QStringLiteral("119-processing"));
    WaitFor([&] { return wizard.ActiveId() == CCompletionPage::IDD; }, 600000);
    Save(wizard, dir, QStringLiteral("108-completion"));
    sheet.PressButton(CPropertySheet::PSBTN_FINISH);
    QDir(work).removeRecursively();
}
} // namespace

int main(int argc, char* argv[])
{
    // Absolute: the wizard under test changes the working folder.
    const QString root = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
    if (argc < 4)
        return RunVariants(argv[0], root);
    const bool dark = QString::fromLatin1(argv[3]) == QLatin1String("dark");

    QApplication application(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    if (dark) {
        // Disabled texts greyed as a desktop's dark theme does.
        QPalette palette = DarkPalette();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
        QApplication::setPalette(palette);
    }
    const QString dir = QDir(root).filePath(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    QDir().mkpath(dir);

    CWizardDriver wizard;
    Save(wizard, dir, QStringLiteral("107-welcome"));
    wizard.Next();
    for (int id : {C::IDC_CLEAN, C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES, C::IDC_INCLUDE, C::IDC_EXTRACT,
                   C::IDC_SPLIT})
        wizard.Click(wizard.Page<CChooseItemsPage>(), id);
    Save(wizard, dir, QStringLiteral("109-choose-actions"));
    wizard.Next();
    wizard.SetText(wizard.Page<CSingleListPage>(), CSingleListPage::IDC_INPUT_FILE, Demo(QStringLiteral("customers.txt")));
    Save(wizard, dir, QStringLiteral("110-input"));
    wizard.Next();
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_OUTPUT_FILE, Demo(QStringLiteral("customers-clean.txt")));
    wizard.SetText(wizard.Page<COutputPage>(), COutputPage::IDC_REMOVED_FILE, Demo(QStringLiteral("customers-removed.txt")));
    Save(wizard, dir, QStringLiteral("116-output"));
    wizard.Next();
    Save(wizard, dir, QStringLiteral("120-clean"));
    wizard.Next();
    wizard.SetText(wizard.Page<CFilterPage>(), CFilterPage::IDC_FILTER_FILE, Demo(QStringLiteral("unsubscribed.txt")));
    wizard.Click(wizard.Page<CFilterPage>(), CFilterPage::IDC_MATCH_ADDRESS);
    Save(wizard, dir, QStringLiteral("111-filter"));
    wizard.Next();
    wizard.Click(wizard.Page<CRearrangePage>(), CRearrangePage::IDC_SORT_BY_DOMAIN);
    Save(wizard, dir, QStringLiteral("112-rearrange"));
    wizard.Next();
    wizard.SetText(wizard.Page<CIncludePage>(), CIncludePage::IDC_EMAIL, QStringLiteral("seed@example.org"));
    wizard.SetText(wizard.Page<CIncludePage>(), CIncludePage::IDC_PERIOD, QStringLiteral("2000"));
    Save(wizard, dir, QStringLiteral("113-include"));
    wizard.Next();
    wizard.SetText(wizard.Page<CExtractPage>(), CExtractPage::IDC_COUNT, QStringLiteral("5000"));
    Save(wizard, dir, QStringLiteral("114-extract"));
    wizard.Next();
    wizard.SetText(wizard.Page<CSplitPage>(), CSplitPage::IDC_COUNT, QStringLiteral("1000"));
    Save(wizard, dir, QStringLiteral("115-split"));
    wizard.Next();
    Save(wizard, dir, QStringLiteral("118-summary"));

    wizard.Back();
    wizard.Back();
    wizard.Back();
    wizard.Back();
    wizard.Back();
    wizard.Back();
    wizard.Back();
    wizard.Back();
    wizard.Back();
    wizard.ChooseMerge();
    wizard.dialogs.answers = QStringList{Demo(QStringLiteral("january.txt")) + QLatin1Char('\n')
                                         + Demo(QStringLiteral("february.txt"))};
    wizard.Click(wizard.Page<CMergePage>(), CMergePage::IDC_ADD);
    wizard.SetText(wizard.Page<CMergePage>(), CMergePage::IDC_OUTPUT_FILE, Demo(QStringLiteral("q1.txt")));
    Save(wizard, dir, QStringLiteral("117-merge"));
    wizard.Next();
    Save(wizard, dir, QStringLiteral("118-summary-merge"));

    RealRun(dir);
    return 0;
}
