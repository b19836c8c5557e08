#include "CInteriorPage.h"

#include "CTavroSheet.h"
#include "engine/core/CNameCheck.h"
#include "engine/core/COptionRules.h"
#include "framework/CUserDialogs.h"

#include <QFile>
#include <QFileInfo>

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
    m_confirmedName.clear();
    CTavroSheet* sheet = GetTavroSheet();
    m_title.SetFont(sheet->TitleFont());
    SetDlgItemImage(IDC_HEADER_IMAGE, sheet->HeaderPicture(GetDlgItemRect(IDC_HEADER_IMAGE).size(), GetPixelRatio()));
    return true;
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
    const QString initialName = GetDlgItemText(editId, kMaxPathChars);
    const std::optional<QString> chosen =
        kind == Browse::Save ? BrowseForNewFile(initialName) : BrowseForFile(initialName);
    if (!chosen)
        return;
    SetDlgItemText(editId, *chosen);
    if (kind == Browse::Save)
        m_confirmedName = *chosen;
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
    if (name == m_confirmedName || !QFileInfo(name).isFile())
        return true;
    const int answer = MessageBox(name + QStringLiteral(" exists. Replace it?"), QStringLiteral("Replace file"),
                                  CUserDialogs::MB_YESNO | CUserDialogs::MB_ICONQUESTION | CUserDialogs::MB_DEFBUTTON2);
    if (answer != CUserDialogs::IDYES) {
        GotoDlgCtrl(id);
        SetEditSelection(id, 0, int(GetDlgItemText(id).size()));
        return false;
    }
    m_confirmedName = name;
    return true;
}
