#pragma once

#include "CRunOutcome.h"
#include "CWizardChoices.h"
#include "engine/core/CJobOptions.h"
#include "framework/CPropertySheet.h"

#include <QBrush>
#include <QFont>
#include <QPixmap>
#include <QString>

class CChooseItemsPage;
class CCleanPage;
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

// The wizard. It owns all fourteen pages for its whole life; the sequence starts with the
// welcome and action choice pages and the rest is rebuilt by AddActionPages. Pages know the
// sheet, never each other: what one page needs of the others (the run's options, the run's
// outcome, the shared header picture) goes through the sheet.
class CTavroSheet : public CPropertySheet
{
public:
    // The lasting choices are kept in `settingsFile` (an INI file), by default in the user's
    // settings of the application.
    explicit CTavroSheet(const QString& settingsFile = QString());
    ~CTavroSheet() override;

    void AddActionPages();

    // Read the action choice page's controls at the time of the call; nothing is cached.
    bool IsSingleListMode() const;
    bool IsCleanChecked() const;
    bool IsFilterChecked() const;
    bool IsRemoveDuplicatesChecked() const;
    bool IsRearrangeChecked() const;
    bool IsIncludeChecked() const;
    bool IsExtractChecked() const;
    bool IsSplitChecked() const;

    // The run the pages describe, read from their accessors: the one place that turns the
    // user's choices into options. The pages have checked their fields on Next.
    CJobOptions MakeOptions() const;
    // Block sizes and the like for the runs (tests make them small).
    CJobTuning& Tuning() { return m_tuning; }
    // What the pages hold, kept across Back, new passes and (the lasting part) sessions.
    CWizardChoices& Choices() { return m_choices; }
    // A run starts with these options: its choices and the folders of its files are kept for
    // the next session.
    void RememberChoices(const CJobOptions& options);

    // The input list's name as typed (trimmed): the output page checks its folder when the run
    // replaces it.
    QString InputFileName() const;
    // Cancel, Escape or the close box before a run: once a page holds what the user typed, asks
    // whether to close; true to close.
    bool ConfirmClose();

    // Hands the outcome of a run to the completion page and shows it.
    void ShowOutcome(const CRunOutcome& outcome);
    // Ends the sequence at the current page (a run that could not start): Finish closes.
    void DropCompletionPage();

    // A text of the engine (LF line ends) as the wizard's texts are: lines broken with CR LF,
    // as its text controls expect.
    static QString WizardText(const std::string& text);

    // Any page of the wizard by its template id, in the sequence or not; nullptr for none.
    CPropertyPage* FindPage(int templateId) const;

    // Title, subtitle and header band are drawn on the window brush; other controls keep theirs.
    void ColourHeader(int controlId, QBrush& brush) const;
    const QBrush& WindowBrush() const { return m_brushWindow; }
    const QFont& TitleFont() const { return m_fontTitle; }
    const QFont& WelcomeTitleFont() const { return m_fontWelcomeTitle; }
    // The header picture of the interior pages, drawn once for a size and pixel ratio.
    const QPixmap& HeaderPicture(const QSize& size, qreal pixelRatio);

private:
    bool IsChoiceChecked(int id) const;

    CWelcomePage* m_pWelcomePage;
    CChooseItemsPage* m_pChooseItemsPage;
    CSingleListPage* m_pSingleListPage;
    CMergePage* m_pMergePage;
    CCleanPage* m_pCleanPage;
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
    QPixmap m_bmpHeader;
    CJobTuning m_tuning;
    CWizardChoices m_choices;
};
