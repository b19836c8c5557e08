#include "COutputPage.h"

#include "CTavroSheet.h"
#include "engine/core/CJobOptionsCheck.h"

#include <QFile>

namespace {
// Whether the engine refuses `removed` as the record's name beside a run whose only other file
// is `other`, so that the message can say which of the run's files it names. The engine compares
// names as written and as the files they lead to (links, "./" and the like).
bool Names(const std::string& removed, const std::string& other)
{
    CJobOptions probe;
    probe.inputFile = other;
    probe.keepResultOpen = true;
    probe.removeDuplicates = true;
    probe.removedFile = removed;
    return CJobOptionsCheck::Check(probe) == CJobOptionsCheck::Problem::RemovedName;
}

// Why the engine refuses the record's name in `options`, in the user's words.
QString RemovedClash(const CJobOptions& options)
{
    const std::string& removed = *options.removedFile;
    const QString text = QStringLiteral("Please enter another filename for the removed emails: ");
    if (removed == "-")
        return text + QStringLiteral("\"-\" is not taken as a filename");
    if (Names(removed, options.inputFile))
        return text + (options.replaceInput ? QStringLiteral("it is the input list, which the result replaces")
                                            : QStringLiteral("it is the input list"));
    if (Names(removed, options.outputFile))
        return text + QStringLiteral("it is the output file");
    if (options.filterFile && Names(removed, *options.filterFile))
        return text + QStringLiteral("it is the filter file");
    return text + QStringLiteral("it is the name of a part of the split list");
}
} // namespace

COutputPage::COutputPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_REPLACE_INPUT, [this] { OnReplaceInput(); });
    MapClick(IDC_BROWSE, [this] { OnBrowse(); });
    MapClick(IDC_REMOVED_BROWSE, [this] { OnBrowseRemoved(); });
    // "replace input file" is not kept: each run starts with it off.
    KeepField(IDC_OUTPUT_FILE, QStringLiteral("output/name"), Keep::Session);
    KeepField(IDC_REMOVED_FILE, QStringLiteral("output/removed"), Keep::Session);
}

bool COutputPage::OnInitDialog()
{
    CInteriorPage::OnInitDialog();
    // The actions are chosen before this page's window is built; a new choice builds it again.
    // The name stays in the disabled field for a later run that removes emails.
    const bool offered = OffersRemoved();
    for (int id : {IDC_REMOVED_LABEL, IDC_REMOVED_FILE, IDC_REMOVED_BROWSE})
        EnableDlgItem(id, offered);
    return true;
}

void COutputPage::OnBrowse()
{
    BrowseForField(IDC_OUTPUT_FILE, Browse::Save);
}

void COutputPage::OnBrowseRemoved()
{
    BrowseForField(IDC_REMOVED_FILE, Browse::Save);
}

void COutputPage::OnReplaceInput()
{
    const bool replace = IsDlgButtonChecked(IDC_REPLACE_INPUT) != 0;
    EnableDlgItem(IDC_OUTPUT_FILE, !replace);
    EnableDlgItem(IDC_BROWSE, !replace);
}

bool COutputPage::IsReplaceInput() const
{
    return IsDlgButtonChecked(IDC_REPLACE_INPUT) == 1;
}

QString COutputPage::GetOutputFileName() const
{
    return GetTrimmedText(IDC_OUTPUT_FILE);
}

QString COutputPage::GetRemovedFileName() const
{
    return OffersRemoved() ? GetTrimmedText(IDC_REMOVED_FILE) : QString();
}

bool COutputPage::OffersRemoved() const
{
    const CTavroSheet* sheet = GetTavroSheet();
    return sheet->IsCleanChecked() || sheet->IsFilterChecked() || sheet->IsRemoveDuplicatesChecked();
}

int COutputPage::OnWizardNext()
{
    if (IsReplaceInput()) {
        if (!CheckTarget(IDC_REPLACE_INPUT, GetTavroSheet()->InputFileName()))
            return -1;
    } else {
        const QString name = GetOutputFileName();
        if (name.isEmpty()) {
            Refuse(IDC_OUTPUT_FILE, QStringLiteral("Please enter filename"), QStringLiteral("You forgot to enter filename"));
            return -1;
        }
        if (!CheckTarget(IDC_OUTPUT_FILE, name) || !ConfirmReplace(IDC_OUTPUT_FILE, name))
            return -1;
    }
    return CheckRemoved() ? 0 : -1;
}

bool COutputPage::CheckRemoved()
{
    const QString name = GetRemovedFileName();
    if (name.isEmpty())
        return true; // no record
    // The run as the pages describe it so far. The split's parts are named after the target,
    // known here; a filter named on its later page is checked there.
    const CJobOptions options = GetTavroSheet()->MakeOptions();
    if (CJobOptionsCheck::Check(options) == CJobOptionsCheck::Problem::RemovedName) {
        Refuse(IDC_REMOVED_FILE, RemovedClash(options), QStringLiteral("Invalid filename"));
        return false;
    }
    return CheckTarget(IDC_REMOVED_FILE, name) && ConfirmReplace(IDC_REMOVED_FILE, name);
}
