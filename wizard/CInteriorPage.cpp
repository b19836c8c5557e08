#include "CInteriorPage.h"

#include "CChooseItemsPage.h"
#include "CTavroSheet.h"

namespace {
constexpr int kMaxPathChars = 259;

bool IsCSpace(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': return true;
    default: return false;
    }
}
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
    m_title.SetFont(sheet->m_fontTitle);
    SetDlgItemImage(IDC_HEADER_IMAGE, sheet->m_pChooseItemsPage->m_bmpHeader);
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
    qsizetype end = text.size();
    while (end > 0 && IsCSpace(text.at(end - 1)))
        --end;
    qsizetype start = 0;
    while (start < end && IsCSpace(text.at(start)))
        ++start;
    return text.mid(start, end - start);
}

bool CInteriorPage::ReadNumber(int id, int& value) const
{
    bool translated = false;
    const unsigned number = GetDlgItemInt(id, &translated, false);
    value = static_cast<int>(number);
    return translated && value > 0;
}

CTavroSheet* CInteriorPage::GetTavroSheet() const
{
    return static_cast<CTavroSheet*>(GetSheet());
}

QString CInteriorPage::GetTrimmedText(int id) const
{
    return TrimWhiteSpace(GetDlgItemText(id));
}

void CInteriorPage::BrowseForField(int editId)
{
    const std::optional<QString> chosen = BrowseForFile(GetDlgItemText(editId, kMaxPathChars));
    if (chosen)
        SetDlgItemText(editId, *chosen);
}
