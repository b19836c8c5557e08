#include "CSummaryPage.h"

#include "CExtractPage.h"
#include "CFilterPage.h"
#include "CIncludePage.h"
#include "CMergePage.h"
#include "COutputPage.h"
#include "CRearrangePage.h"
#include "CSingleListPage.h"
#include "CSplitPage.h"
#include "CTavroSheet.h"

CSummaryPage::CSummaryPage()
    : CInteriorPage(IDD)
{
    MapSetFocus(IDC_SUMMARY, [this] { OnSummaryFocus(); });
}

bool CSummaryPage::OnSetActive()
{
    SetDlgItemText(IDC_SUMMARY, BuildSummaryText());
    return CPropertyPage::OnSetActive();
}

void CSummaryPage::OnSummaryFocus()
{
    ClearEditSelection(IDC_SUMMARY);
}

QString CSummaryPage::BuildSummaryText() const
{
    const CTavroSheet* sheet = GetTavroSheet();
    const QString crlf = QStringLiteral("\r\n");
    QString text;

    if (!sheet->IsSingleListMode()) {
        text += QStringLiteral("We will merge lists\r\n\r\n");
        text += QStringLiteral("Files to merge:\r\n");
        QStringList files;
        sheet->m_pMergePage->GetFilesToMerge(files);
        for (const QString& file : files)
            text += file + crlf;
        text += QStringLiteral("\r\noutput file: ") + sheet->m_pMergePage->GetOutputFileName()
              + QStringLiteral("\r\n\r\n");
        return text;
    }

    text += QStringLiteral("We will process single list\r\n\r\n");
    text += QStringLiteral("input file: ") + sheet->m_pSingleListPage->GetInputFileName() + crlf;
    if (sheet->m_pOutputPage->IsReplaceInput())
        text += QStringLiteral("input will be replaced by output\r\n\r\n");
    else
        text += QStringLiteral("output file: ") + sheet->m_pOutputPage->GetOutputFileName()
              + QStringLiteral("\r\n\r\n");

    if (sheet->IsFilterChecked()) {
        text += QStringLiteral("list will be filtered using lines from: ")
              + sheet->m_pFilterPage->GetFilterFileName() + QStringLiteral("\r\n\r\n");
    }
    if (sheet->IsRearrangeChecked()) {
        const CRearrangePage* rearrange = sheet->m_pRearrangePage;
        const bool sorting = rearrange->IsSortByEmail() || rearrange->IsSortByDomain();
        if (rearrange->IsSortByEmail())
            text += QStringLiteral("list will be sorted alphabetically by email\r\n\r\n");
        else if (rearrange->IsSortByDomain())
            text += QStringLiteral("list will be sorted alphabetically by domain\r\n\r\n");
        else
            text += QStringLiteral("list will be randomized\r\n\r\n");
        if (sorting && sheet->IsRemoveDuplicatesChecked())
            text += QStringLiteral("email duplicates will be removed from the list\r\n\r\n");
    }
    if (sheet->IsIncludeChecked()) {
        const CIncludePage* include = sheet->m_pIncludePage;
        text += QStringLiteral("email will be included into the list after each %1 email(s): ")
                    .arg(include->GetPeriod())
              + include->GetEmail() + QStringLiteral("\r\n\r\n");
    }
    if (sheet->IsExtractChecked()) {
        text += QStringLiteral("%1 random email(s) will be extracted from the list\r\n\r\n")
                    .arg(sheet->m_pExtractPage->GetCount());
    }
    if (sheet->IsSplitChecked()) {
        const CSplitPage* split = sheet->m_pSplitPage;
        text += QStringLiteral("Email list will be splitted , ");
        if (split->IsSplitByCount())
            text += QStringLiteral("%1 email(s) in a part\r\n\r\n").arg(split->GetPartSize());
        else
            text += QStringLiteral("%1 kilobyte(s) in a part\r\n\r\n").arg(split->GetPartSize() / 1024);
    }
    return text;
}
