#include "CFilterPage.h"

#include "CTavroSheet.h"
#include "engine/core/CJobOptionsCheck.h"

#include <QFile>

CFilterPage::CFilterPage()
    : CInteriorPage(IDD)
{
    MapClick(IDC_BROWSE, [this] { OnBrowse(); });
    KeepField(IDC_FILTER_FILE, QStringLiteral("filter/name"), Keep::Session);
    KeepField(IDC_MATCH_SUBSTRING, QStringLiteral("filter/substring"), Keep::Lasting);
    KeepField(IDC_MATCH_ADDRESS, QStringLiteral("filter/address"), Keep::Lasting);
    KeepField(IDC_MATCH_DOMAIN, QStringLiteral("filter/domain"), Keep::Lasting);
    KeepField(IDC_MATCH_USER, QStringLiteral("filter/user"), Keep::Lasting);
    KeepField(IDC_KEEP_MATCHING, QStringLiteral("filter/keep"), Keep::Lasting);
}

void CFilterPage::OnBrowse()
{
    BrowseForField(IDC_FILTER_FILE, Browse::Open);
}

int CFilterPage::OnWizardNext()
{
    if (GetFilterFileName().trimmed().isEmpty()) {
        Refuse(IDC_FILTER_FILE, QStringLiteral("Please enter filename"), QStringLiteral("You forgot to enter filename"));
        return -1;
    }
    if (!CheckList(IDC_FILTER_FILE, GetFilterFileName()))
        return -1;
    // The output page, before this one, has ruled out the run's other names.
    const CJobOptions options = GetTavroSheet()->MakeOptions();
    if (CJobOptionsCheck::Check(options) == CJobOptionsCheck::Problem::RemovedName) {
        Refuse(IDC_FILTER_FILE,
               QStringLiteral("Please enter another filter filename: the removed emails are to be saved to %1")
                   .arg(QFile::decodeName(QByteArray::fromStdString(*options.removedFile))),
               QStringLiteral("Invalid filename"));
        return -1;
    }
    return 0;
}

QString CFilterPage::GetFilterFileName() const
{
    return GetDlgItemText(IDC_FILTER_FILE);
}

FilterMatch CFilterPage::GetMatch() const
{
    if (IsDlgButtonChecked(IDC_MATCH_ADDRESS))
        return FilterMatch::Address;
    if (IsDlgButtonChecked(IDC_MATCH_DOMAIN))
        return FilterMatch::Domain;
    if (IsDlgButtonChecked(IDC_MATCH_USER))
        return FilterMatch::User;
    return FilterMatch::Substring;
}

bool CFilterPage::IsKeepMatching() const
{
    return IsDlgButtonChecked(IDC_KEEP_MATCHING) == 1;
}
