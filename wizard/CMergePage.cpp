#include "CMergePage.h"

#include "framework/CUserDialogs.h"

CMergePage::CMergePage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_BROWSE, [this] { OnBrowse(); });
    MapClick(IDC_ADD, [this] { OnAdd(); });
    MapClick(IDC_REMOVE, [this] { OnRemove(); });
}

void CMergePage::DoDataExchange()
{
    CInteriorPage::DoDataExchange();
    DDX_Control(IDC_FILES, m_list);
}

void CMergePage::OnAdd()
{
    if (const std::optional<QString> chosen = BrowseForFile(QString()))
        m_list.AddString(*chosen);
}

void CMergePage::OnRemove()
{
    const int selected = m_list.GetCurSel();
    if (selected != CListBox::LB_ERR)
        m_list.DeleteString(selected);
}

void CMergePage::OnBrowse()
{
    BrowseForField(IDC_OUTPUT_FILE, Browse::Save);
}

void CMergePage::GetFilesToMerge(QStringList& files) const
{
    files.clear();
    for (int i = 0; i < m_list.GetCount(); ++i)
        files.append(m_list.GetText(i));
}

QString CMergePage::GetOutputFileName() const
{
    return GetTrimmedText(IDC_OUTPUT_FILE);
}

int CMergePage::OnWizardNext()
{
    const unsigned type = CUserDialogs::MB_OK | CUserDialogs::MB_ICONEXCLAMATION;
    if (m_list.GetCount() < 2) {
        MessageBox(QStringLiteral("Please specify files to merge (at least 2 files)"),
                   QStringLiteral("Nothing to merge"), type);
        GotoDlgCtrl(IDC_ADD);
        return -1;
    }
    if (GetOutputFileName().isEmpty()) {
        MessageBox(QStringLiteral("Please specify output filename"),
                   QStringLiteral("Output filename not specified"), type);
        GotoDlgCtrl(IDC_OUTPUT_FILE);
        return -1;
    }
    return 0;
}
