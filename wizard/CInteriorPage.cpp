#include "CInteriorPage.h"

#include "CTavroSheet.h"
#include "engine/core/COptionRules.h"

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
    if (chosen)
        SetDlgItemText(editId, *chosen);
}
