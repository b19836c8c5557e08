#include "CInteriorPage.h"

#include "CTavroSheet.h"
#include "engine/core/CNameCheck.h"
#include "engine/core/COptionRules.h"
#include "framework/CUserDialogs.h"

#include <QAbstractButton>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>

namespace {
constexpr int kMaxPathChars = 259;
} // namespace

CInteriorPage::CInteriorPage(int templateId)
    : CPropertyPage(templateId)
{
}

void CInteriorPage::DoDataExchange()
{
    DDX_Control(IDC_TITLE, m_title);
}

bool CInteriorPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_confirmedNames.clear();
    CTavroSheet* sheet = GetTavroSheet();
    m_title.SetFont(sheet->TitleFont());
    SetDlgItemImage(IDC_HEADER_IMAGE, sheet->HeaderPicture(GetDlgItemRect(IDC_HEADER_IMAGE).size(), GetPixelRatio()));
    RestoreFields();
    return true;
}

void CInteriorPage::KeepField(int id, const QString& name, Keep keep)
{
    m_kept.push_back({id, name, keep});
}

void CInteriorPage::RestoreFields()
{
    CWizardChoices& choices = GetTavroSheet()->Choices();
    for (const KeptField& field : m_kept) {
        const QVariant value = choices.Value(field.name);
        if (!value.isValid())
            continue; // the template's default
        QWidget* control = GetDlgItem(field.id);
        if (auto* list = qobject_cast<QListWidget*>(control)) {
            list->clear();
            list->addItems(value.toStringList());
        } else if (qobject_cast<QAbstractButton*>(control)) {
            CheckDlgButton(field.id, value.toBool() ? 1 : 0);
        } else {
            SetDlgItemText(field.id, value.toString());
        }
    }
}

void CInteriorPage::OnKillActive()
{
    CWizardChoices& choices = GetTavroSheet()->Choices();
    for (const KeptField& field : m_kept) {
        QWidget* control = GetDlgItem(field.id);
        QVariant value;
        if (auto* list = qobject_cast<QListWidget*>(control)) {
            QStringList entries;
            for (int i = 0; i < list->count(); ++i)
                entries.append(list->item(i)->text());
            value = entries;
        } else if (qobject_cast<QAbstractButton*>(control)) {
            value = IsDlgButtonChecked(field.id) != 0;
        } else if (control) {
            value = GetDlgItemText(field.id);
        }
        if (value.isValid())
            choices.SetValue(field.name, value, field.keep == Keep::Lasting);
    }
}

QBrush CInteriorPage::OnCtlColor(int controlId, const QBrush& defaultBrush)
{
    QBrush brush = defaultBrush;
    GetTavroSheet()->ColourHeader(controlId, brush);
    return brush;
}

bool CInteriorPage::OnQueryCancel()
{
    return GetTavroSheet()->ConfirmClose();
}

QString CInteriorPage::TrimWhiteSpace(const QString& text)
{
    return QString::fromStdString(COptionRules::Trim(text.toStdString()));
}

bool CInteriorPage::ReadNumber(int id, int& value) const
{
    const std::optional<std::uint64_t> number = COptionRules::ReadCount(GetDlgItemText(id).toStdString());
    value = number ? static_cast<int>(*number) : 0;
    return number.has_value();
}

CTavroSheet* CInteriorPage::GetTavroSheet() const
{
    return static_cast<CTavroSheet*>(GetSheet());
}

QString CInteriorPage::GetTrimmedText(int id) const
{
    return TrimWhiteSpace(GetDlgItemText(id));
}

void CInteriorPage::BrowseForField(int editId, Browse kind)
{
    // The folder of the name in the field, else the folder this kind of dialog last ended in.
    const QString folderKind = kind == Browse::Save ? QStringLiteral("save") : QStringLiteral("open");
    CWizardChoices& choices = GetTavroSheet()->Choices();
    QString initialName = GetDlgItemText(editId, kMaxPathChars);
    if (TrimWhiteSpace(initialName).isEmpty() || !QFileInfo(TrimWhiteSpace(initialName)).absoluteDir().exists())
        initialName = choices.Folder(folderKind);
    const std::optional<QString> chosen =
        kind == Browse::Save ? BrowseForNewFile(initialName) : BrowseForFile(initialName);
    if (!chosen)
        return;
    choices.SetFolder(folderKind, QFileInfo(*chosen).absolutePath());
    SetDlgItemText(editId, *chosen);
    if (kind == Browse::Save)
        m_confirmedNames.append(*chosen);
}

void CInteriorPage::Refuse(int id, const QString& text, const QString& caption)
{
    MessageBox(text, caption, CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION);
    GotoDlgCtrl(id);
    SetEditSelection(id, 0, int(GetDlgItemText(id).size()));
}

namespace {
QString Said(const CJobError& error)
{
    return QString::fromStdString(error.text + ": " + error.Detail());
}
} // namespace

bool CInteriorPage::CheckList(int id, const QString& name)
{
    const std::optional<CJobError> error = CNameCheck::List(QFile::encodeName(name).toStdString());
    if (error)
        Refuse(id, Said(*error), QStringLiteral("Cannot read file"));
    return !error;
}

bool CInteriorPage::CheckTarget(int id, const QString& name)
{
    const std::optional<CJobError> error = CNameCheck::Target(QFile::encodeName(name).toStdString());
    if (error)
        Refuse(id, Said(*error), QStringLiteral("Cannot write file"));
    return !error;
}

bool CInteriorPage::ConfirmReplace(int id, const QString& name)
{
    if (m_confirmedNames.contains(name) || !QFileInfo(name).isFile())
        return true;
    const int answer = MessageBox(name + QStringLiteral(" exists. Replace it?"), QStringLiteral("Replace file"),
                                  CUserDialogs::MB_YESNO | CUserDialogs::MB_ICONQUESTION | CUserDialogs::MB_DEFBUTTON2);
    if (answer != CUserDialogs::IDYES) {
        GotoDlgCtrl(id);
        SetEditSelection(id, 0, int(GetDlgItemText(id).size()));
        return false;
    }
    m_confirmedNames.append(name);
    return true;
}
