#include "CWizardDriver.h"

#include "CChooseItemsPage.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {
// Changes the working directory before the members after it are built.
QString EnterFolder(const QTemporaryDir& folder)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    return previous;
}
} // namespace

CWizardDriver::CWizardDriver(const QString& settingsFile)
    : m_previousFolder(EnterFolder(m_folder))
    , sheet(settingsFile.isEmpty() ? QDir(m_folder.path()).filePath(QStringLiteral("settings.ini")) : settingsFile)
{
    for (const char* name : {"in.txt", "a.txt", "b.txt"})
        File(QString::fromLatin1(name));
    File(QStringLiteral("f.txt"), "junk.example\n");
    sheet.Create();
    sheet.GetWindow()->show();
    QCoreApplication::processEvents();
}

CWizardDriver::~CWizardDriver()
{
    QDir::setCurrent(m_previousFolder);
}

QString CWizardDriver::File(const QString& name, const QByteArray& bytes) const
{
    const QString path = QDir(m_folder.path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void CWizardDriver::Next()
{
    sheet.PressButton(CPropertySheet::PSBTN_NEXT);
    QCoreApplication::processEvents();
}

void CWizardDriver::Back()
{
    sheet.PressButton(CPropertySheet::PSBTN_BACK);
    QCoreApplication::processEvents();
}

void CWizardDriver::Click(CPropertyPage* page, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(page->GetDlgItem(id));
    QVERIFY2(button, qPrintable(QStringLiteral("no button %1").arg(id)));
    QVERIFY2(button->isEnabled(), qPrintable(QStringLiteral("button %1 is disabled").arg(id)));
    button->click();
    QCoreApplication::processEvents();
}

void CWizardDriver::SetText(CPropertyPage* page, int id, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(page->GetDlgItem(id));
    QVERIFY2(edit, qPrintable(QStringLiteral("no text field %1").arg(id)));
    edit->setText(text);
}

QString CWizardDriver::Text(CPropertyPage* page, int id) const
{
    return page->GetDlgItemText(id);
}

void CWizardDriver::GoToChoicePage()
{
    if (ActiveId() == 107)
        Next();
    QCOMPARE(ActiveId(), 109);
}

void CWizardDriver::ChooseSingle(std::initializer_list<int> boxes)
{
    GoToChoicePage();
    CChooseItemsPage* page = Page<CChooseItemsPage>();
    if (!page->IsDlgButtonChecked(CChooseItemsPage::IDC_SINGLE_LIST))
        Click(page, CChooseItemsPage::IDC_SINGLE_LIST);
    for (int id : boxes)
        Click(page, id);
    Next();
}

void CWizardDriver::ChooseMerge()
{
    GoToChoicePage();
    Click(Page<CChooseItemsPage>(), CChooseItemsPage::IDC_MERGE_LISTS);
    Next();
}

QList<int> CWizardDriver::Sequence() const
{
    QList<int> ids;
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        ids.append(sheet.GetPage(i)->GetTemplateId());
    return ids;
}

int CWizardDriver::ActiveId() const
{
    const CPropertyPage* page = sheet.GetActivePage();
    return page ? page->GetTemplateId() : 0;
}
