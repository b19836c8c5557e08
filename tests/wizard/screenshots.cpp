// Walks the wizard once through every page and saves a picture of each into the directory
// given as the first argument. Not a test: run it on a display (e.g. under xvfb-run).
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

#include <QApplication>
#include <QDir>
#include <QTest>

namespace {
using C = CChooseItemsPage;

void Save(CWizardDriver& wizard, const QString& dir, const QString& name)
{
    QCoreApplication::processEvents();
    wizard.sheet.GetWindow()->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);

    CWizardDriver wizard;
    CTavroSheet& sheet = wizard.sheet;
    Save(wizard, dir, QStringLiteral("107-welcome"));
    wizard.Next();
    for (int id : {C::IDC_FILTER, C::IDC_REARRANGE, C::IDC_REMOVE_DUPLICATES, C::IDC_INCLUDE, C::IDC_EXTRACT, C::IDC_SPLIT})
        wizard.Click(sheet.m_pChooseItemsPage, id);
    Save(wizard, dir, QStringLiteral("109-choose-actions"));
    wizard.Next();
    wizard.SetText(sheet.m_pSingleListPage, CSingleListPage::IDC_INPUT_FILE, QStringLiteral("/home/user/lists/customers.txt"));
    Save(wizard, dir, QStringLiteral("110-input"));
    wizard.Next();
    wizard.SetText(sheet.m_pOutputPage, COutputPage::IDC_OUTPUT_FILE, QStringLiteral("/home/user/lists/customers-clean.txt"));
    Save(wizard, dir, QStringLiteral("116-output"));
    wizard.Next();
    wizard.SetText(sheet.m_pFilterPage, CFilterPage::IDC_FILTER_FILE, QStringLiteral("/home/user/lists/unsubscribed.txt"));
    Save(wizard, dir, QStringLiteral("111-filter"));
    wizard.Next();
    wizard.Click(sheet.m_pRearrangePage, CRearrangePage::IDC_SORT_BY_DOMAIN);
    Save(wizard, dir, QStringLiteral("112-rearrange"));
    wizard.Next();
    wizard.SetText(sheet.m_pIncludePage, CIncludePage::IDC_EMAIL, QStringLiteral("seed@example.org"));
    wizard.SetText(sheet.m_pIncludePage, CIncludePage::IDC_PERIOD, QStringLiteral("2000"));
    Save(wizard, dir, QStringLiteral("113-include"));
    wizard.Next();
    wizard.SetText(sheet.m_pExtractPage, CExtractPage::IDC_COUNT, QStringLiteral("5000"));
    Save(wizard, dir, QStringLiteral("114-extract"));
    wizard.Next();
    wizard.SetText(sheet.m_pSplitPage, CSplitPage::IDC_COUNT, QStringLiteral("1000"));
    Save(wizard, dir, QStringLiteral("115-split"));
    wizard.Next();
    Save(wizard, dir, QStringLiteral("118-summary"));
    wizard.Next();
    Save(wizard, dir, QStringLiteral("119-processing-placeholder"));
    wizard.Next();
    Save(wizard, dir, QStringLiteral("108-completion-placeholder"));

    wizard.Back();
    wizard.ChooseMerge();
    wizard.dialogs.answers = QStringList{QStringLiteral("/home/user/lists/january.txt"),
                                         QStringLiteral("/home/user/lists/february.txt")};
    wizard.Click(sheet.m_pMergePage, CMergePage::IDC_ADD);
    wizard.Click(sheet.m_pMergePage, CMergePage::IDC_ADD);
    wizard.SetText(sheet.m_pMergePage, CMergePage::IDC_OUTPUT_FILE, QStringLiteral("/home/user/lists/q1.txt"));
    Save(wizard, dir, QStringLiteral("117-merge"));
    wizard.Next();
    Save(wizard, dir, QStringLiteral("118-summary-merge"));
    return 0;
}
