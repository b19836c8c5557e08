#pragma once

#include "engine/core/CListReport.h"
#include "framework/CPropertySheet.h"

#include <QBrush>
#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>

class CChooseItemsPage;
class CCompletionPage;
class CExtractPage;
class CFilterPage;
class CIncludePage;
class CMergePage;
class COutputPage;
class CProcessingPage;
class CRearrangePage;
class CSingleListPage;
class CSplitPage;
class CSummaryPage;
class CWelcomePage;

// The wizard. It owns all thirteen pages for its whole life; the sequence starts with the
// welcome and action choice pages and the rest is rebuilt by AddActionPages.
class CTavroSheet : public CPropertySheet
{
public:
    CTavroSheet();
    ~CTavroSheet() override;

    void AddActionPages();

    // Read the action choice page's controls at the time of the call; nothing is cached.
    bool IsSingleListMode() const;
    bool IsFilterChecked() const;
    bool IsRemoveDuplicatesChecked() const;
    bool IsRearrangeChecked() const;
    bool IsIncludeChecked() const;
    bool IsExtractChecked() const;
    bool IsSplitChecked() const;

    // Title, subtitle and header band are drawn on the window brush; other controls keep theirs.
    void ColourHeader(int controlId, QBrush& brush) const;

    CWelcomePage* m_pWelcomePage;
    CChooseItemsPage* m_pChooseItemsPage;
    CSingleListPage* m_pSingleListPage;
    CMergePage* m_pMergePage;
    CFilterPage* m_pFilterPage;
    CRearrangePage* m_pRearrangePage;
    CIncludePage* m_pIncludePage;
    CExtractPage* m_pExtractPage;
    CSplitPage* m_pSplitPage;
    COutputPage* m_pOutputPage;
    CSummaryPage* m_pSummaryPage;
    CProcessingPage* m_pProcessingPage;
    CCompletionPage* m_pCompletionPage;
    QBrush m_brushWindow;
    QFont m_fontWelcomeTitle;
    QFont m_fontTitle;
    // Written by the processing page when a run ends, read by the completion page.
    QString m_strResults;
    std::uint32_t m_dwElapsed = 0;
    std::uint8_t m_bError = 0;
    std::optional<CListReport> m_listReport; // what the list the run produced holds

private:
    bool IsChoiceChecked(int id) const;
};
