#include "CProcessingPage.h"

#include "CCompletionPage.h"
#include "CExtractPage.h"
#include "CFilterPage.h"
#include "CIncludePage.h"
#include "CJobEvent.h"
#include "CMergePage.h"
#include "COutputPage.h"
#include "CRearrangePage.h"
#include "CSingleListPage.h"
#include "CSplitPage.h"
#include "CTavroSheet.h"
#include "CTickCounter.h"
#include "CUserDialogs.h"

#include <QFile>

namespace {
std::string FileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}
} // namespace

CProcessingPage::CProcessingPage()
    : CInteriorPage(IDD)
    , m_sink(GetEventTarget(), [this](int row, const QString& text) { SetIndicatorLabel(row, text); })
    , m_job(&m_sink)
{
    for (int i = 0; i < kRows; ++i)
        m_indicators[static_cast<size_t>(i)] = &m_indicator[static_cast<size_t>(i)];
}

CProcessingPage::~CProcessingPage()
{
    // Normally the worker was stopped by Cancel or has ended; never leave one running.
    m_job.StopWorker();
}

void CProcessingPage::DoDataExchange()
{
    CInteriorPage::DoDataExchange();
    DDX_Control(IDC_PROGRESS, m_progress);
    for (int i = 0; i < kRows; ++i)
        DDX_Control(IDC_FIRST_INDICATOR + 2 * i, m_indicator[static_cast<size_t>(i)]);
}

bool CProcessingPage::OnInitDialog()
{
    CInteriorPage::OnInitDialog();
    for (int i = 0; i < kRows; ++i) {
        m_labelIds[static_cast<size_t>(i)] = IDC_FIRST_LABEL + 2 * i;
        m_indicators[static_cast<size_t>(i)] = &m_indicator[static_cast<size_t>(i)];
    }
    return true;
}

void CProcessingPage::ResetDisplay()
{
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    GetSheet()->SetWizardButtons(0);
    SetDlgItemText(IDC_INFO, QString());
    SetDlgItemText(IDC_INFO2, QString());
    SetDlgItemText(IDC_ELAPSED, QStringLiteral("00:00:00"));
    for (int i = 0; i < kRows; ++i) {
        m_indicators[static_cast<size_t>(i)]->SetState(CArrowCheckStatic::StateBlank, true);
        SetDlgItemText(m_labelIds[static_cast<size_t>(i)], QString());
    }
}

void CProcessingPage::SetIndicatorLabel(int row, const QString& text)
{
    if (row >= 0 && row < kRows)
        SetDlgItemText(m_labelIds[static_cast<size_t>(row)], text);
}

void CProcessingPage::FillJob(CProcessingJob& job)
{
    const CTavroSheet* sheet = GetTavroSheet();
    if (!sheet->IsSingleListMode()) {
        job.singleList = false;
        job.outputFile = FileName(sheet->m_pMergePage->GetOutputFileName());
        QStringList files;
        sheet->m_pMergePage->GetFilesToMerge(files);
        job.mergeFiles.clear();
        for (const QString& file : files)
            job.mergeFiles.push_back(FileName(file));
        job.mergeIndicator = job.AddIndicatorLabel("Merging lists into single list");
        return;
    }

    job.singleList = true;
    job.inputFile = FileName(sheet->m_pSingleListPage->GetInputFileName());
    job.replaceInput = sheet->m_pOutputPage->IsReplaceInput();
    if (!job.replaceInput)
        job.outputFile = FileName(sheet->m_pOutputPage->GetOutputFileName());
    if (sheet->IsFilterChecked()) {
        job.filter = true;
        job.filterFile = FileName(sheet->m_pFilterPage->GetFilterFileName());
        job.filterIndicator = job.AddIndicatorLabel("Filtering list");
    }
    if (sheet->IsRearrangeChecked()) {
        const CRearrangePage* rearrange = sheet->m_pRearrangePage;
        if (rearrange->IsSortByEmail()) {
            job.sortByEmail = true;
            job.sortKind = 0;
            job.rearrangeIndicator = job.AddIndicatorLabel("Sorting list by email");
        } else if (rearrange->IsSortByDomain()) {
            job.sortByDomain = true;
            job.sortKind = 1;
            job.rearrangeIndicator = job.AddIndicatorLabel("Sorting list by domain");
        } else {
            job.randomize = true;
            job.sortKind = 2;
            job.rearrangeIndicator = job.AddIndicatorLabel("Randomizing list");
        }
        job.removeDuplicates = (job.sortByEmail || job.sortByDomain) && sheet->IsRemoveDuplicatesChecked();
    }
    if (sheet->IsIncludeChecked()) {
        job.include = true;
        job.includeEmail = sheet->m_pIncludePage->GetEmail().toStdString();
        job.includePeriod = sheet->m_pIncludePage->GetPeriod();
        job.includeIndicator = job.AddIndicatorLabel("Including email");
    }
    if (sheet->IsExtractChecked()) {
        job.extract = true;
        job.extractCount = sheet->m_pExtractPage->GetCount();
        job.extractIndicator = job.AddIndicatorLabel("Extracting random sublist");
    }
    if (sheet->IsSplitChecked()) {
        job.split = true;
        job.splitByEmails = sheet->m_pSplitPage->IsSplitByCount();
        job.splitSize = sheet->m_pSplitPage->GetPartSize();
        job.splitIndicator = job.AddIndicatorLabel("Splitting list");
    }
}

bool CProcessingPage::OnSetActive()
{
    ResetDisplay();
    const bool started = m_job.StartJob([this](CProcessingJob& job) { FillJob(job); });
    if (started) {
        m_nTimer = SetTimer(kTimerId, 1000);
    } else {
        MessageBox(QStringLiteral("Failed to prepare temporary path.\nCannot continue."),
                   QStringLiteral("Error occured"), CUserDialogs::MB_OK | CUserDialogs::MB_ICONERROR);
        CTavroSheet* sheet = GetTavroSheet();
        sheet->RemovePage(sheet->GetPageIndex(sheet->m_pCompletionPage));
        sheet->SetWizardButtons(CPropertySheet::PSWIZB_FINISH);
    }
    return CPropertyPage::OnSetActive();
}

void CProcessingPage::OnTimer(int)
{
    int low = 0;
    int high = 0;
    m_progress.GetRange(low, high);
    const int pos = m_progress.GetPos();
    m_progress.SetPos(pos < high ? pos + 1 : low + 1);

    const std::uint32_t e = CTickCounter::Now() - m_job.startTick;
    SetDlgItemText(IDC_ELAPSED, QString::asprintf("%02lu:%02lu:%02lu", static_cast<unsigned long>(e / 3600000),
                                                  static_cast<unsigned long>((e / 60000) % 60),
                                                  static_cast<unsigned long>((e / 1000) % 60)));
}

void CProcessingPage::OnCancel()
{
    KillTimer(m_nTimer);
    m_job.StopWorker();
}

bool CProcessingPage::PreTranslateMessage(QEvent* event)
{
    if (event->type() != CJobEvent::EventType())
        return CInteriorPage::PreTranslateMessage(event);
    // Messages still queued when the wizard was cancelled (or its window is gone) are dropped.
    if (HasWindow() && !GetSheet()->IsClosed())
        OnJobMessage(static_cast<CJobEvent*>(event)->Message());
    return true;
}

void CProcessingPage::OnJobMessage(CStatusMessage& message)
{
    const auto indicator = [this](int row) -> CArrowCheckStatic* {
        return row >= 0 && row < kRows ? m_indicators[static_cast<size_t>(row)] : nullptr;
    };
    switch (message.kind) {
    case JobMessage::Info:
        SetDlgItemText(IDC_INFO, QString::fromStdString(message.text));
        break;
    case JobMessage::Info2:
        SetDlgItemText(IDC_INFO2, QString::fromStdString(message.text));
        break;
    case JobMessage::ActionStart:
        if (CArrowCheckStatic* row = indicator(message.index))
            row->SetState(CArrowCheckStatic::StateArrow, true);
        break;
    case JobMessage::ActionEnd:
        if (CArrowCheckStatic* row = indicator(message.index))
            row->SetState(CArrowCheckStatic::StateCheck, true);
        break;
    case JobMessage::Done:
        KillTimer(m_nTimer);
        FinishRun(false);
        break;
    case JobMessage::Error: {
        KillTimer(m_nTimer);
        const std::string text = "Error occured while processing lists:\r\n" + message.text;
        MessageBox(QString::fromStdString(text), QStringLiteral("Error occured"),
                   CUserDialogs::MB_OK | CUserDialogs::MB_ICONERROR);
        // The worker wrote its last results before posting; it has returned or is returning.
        m_job.JoinWorker();
        m_job.resultsLog += text;
        FinishRun(true);
        break;
    }
    }
}

void CProcessingPage::FinishRun(bool error)
{
    m_job.JoinWorker();
    CTavroSheet* sheet = GetTavroSheet();
    sheet->m_strResults = QString::fromStdString(m_job.resultsLog);
    sheet->m_bError = error ? 1 : 0;
    if (!error)
        sheet->m_dwElapsed = m_job.elapsedMs;
    sheet->SetActivePage(sheet->m_pCompletionPage);
}
