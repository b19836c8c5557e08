#include "CMergePage.h"

#include "CTavroSheet.h"

#include <QFileInfo>


CMergePage::CMergePage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_BROWSE, [this] { OnBrowse(); });
    MapClick(IDC_ADD, [this] { OnAdd(); });
    MapClick(IDC_REMOVE, [this] { OnRemove(); });
    KeepField(IDC_FILES, QStringLiteral("merge/lists"), Keep::Session);
    KeepField(IDC_OUTPUT_FILE, QStringLiteral("merge/output"), Keep::Session);
}

void CMergePage::DoDataExchange()
{
    CInteriorPage::DoDataExchange();
    DDX_Control(IDC_FILES, m_list);
}

void CMergePage::OnAdd()
{
    // Several lists at once, appended in the order the dialog gives them.
    CWizardChoices& choices = GetTavroSheet()->Choices();
    const QStringList chosen = BrowseForFiles(choices.Folder(QStringLiteral("open")));
    for (const QString& name : chosen)
        m_list.AddString(name);
    if (!chosen.isEmpty())
        choices.SetFolder(QStringLiteral("open"), QFileInfo(chosen.constFirst()).absolutePath());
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
    if (m_list.GetCount() < 2) {
        Refuse(IDC_ADD, QStringLiteral("Please specify files to merge (at least 2 files)"),
               QStringLiteral("Nothing to merge"));
        return -1;
    }
    for (int i = 0; i < m_list.GetCount(); ++i) {
        // A list may have gone since it was added: the keyboard is left on its entry.
        m_list.SetCurSel(i);
        if (!CheckList(IDC_FILES, m_list.GetText(i)))
            return -1;
    }
    m_list.SetCurSel(-1);
    const QString output = GetOutputFileName();
    if (output.isEmpty()) {
        Refuse(IDC_OUTPUT_FILE, QStringLiteral("Please specify output filename"),
               QStringLiteral("Output filename not specified"));
        return -1;
    }
    return CheckTarget(IDC_OUTPUT_FILE, output) && ConfirmReplace(IDC_OUTPUT_FILE, output) ? 0 : -1;
}
