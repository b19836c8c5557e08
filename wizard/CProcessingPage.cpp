#include "CProcessingPage.h"

#include "CCompletionPage.h"
#include "CExtractPage.h"
#include "CFilterPage.h"
#include "CIncludePage.h"
#include "CMergePage.h"
#include "COutputPage.h"
#include "CRearrangePage.h"
#include "CSingleListPage.h"
#include "CSplitPage.h"
#include "CTavroSheet.h"
#include "framework/CUserDialogs.h"
#include "CWorkerEvent.h"
#include "engine/job/CJobPlan.h"
#include "engine/core/CResultsText.h"
#include "engine/job/CResultsLog.h"

#include "platform/CTickCounter.h"

#include <QFile>

namespace {
std::string FileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}
} // namespace

CProcessingPage::CProcessingPage()
    : CInteriorPage(IDD)
    , m_sink(GetEventTarget())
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

CJobOptions CProcessingPage::MakeOptions() const
{
    const CTavroSheet* sheet = GetTavroSheet();
    CJobOptions options;
    options.tuning = m_tuning;
    // The completion page always charts the list's largest domains.
    options.report = true;
    if (!sheet->IsSingleListMode()) {
        options.merge = true;
        options.outputFile = FileName(sheet->m_pMergePage->GetOutputFileName());
        QStringList files;
        sheet->m_pMergePage->GetFilesToMerge(files);
        for (const QString& file : files)
            options.mergeFiles.push_back(FileName(file));
        return options;
    }

    options.inputFile = FileName(sheet->m_pSingleListPage->GetInputFileName());
    options.replaceInput = sheet->m_pOutputPage->IsReplaceInput();
    if (!options.replaceInput)
        options.outputFile = FileName(sheet->m_pOutputPage->GetOutputFileName());
    if (sheet->IsFilterChecked())
        options.filterFile = FileName(sheet->m_pFilterPage->GetFilterFileName());
    if (sheet->IsRearrangeChecked()) {
        const CRearrangePage* rearrange = sheet->m_pRearrangePage;
        options.order = rearrange->IsSortByEmail()    ? ListOrder::ByEmail
                        : rearrange->IsSortByDomain() ? ListOrder::ByDomain
                                                      : ListOrder::Random;
        options.removeDuplicates = options.order != ListOrder::Random && sheet->IsRemoveDuplicatesChecked();
    }
    // The pages have checked their numbers on Next; they are positive here.
    if (sheet->IsIncludeChecked())
        options.include = CJobOptions::Include{sheet->m_pIncludePage->GetEmail().toStdString(),
                                               std::uint64_t(sheet->m_pIncludePage->GetPeriod())};
    if (sheet->IsExtractChecked())
        options.extractCount = std::uint64_t(sheet->m_pExtractPage->GetCount());
    if (sheet->IsSplitChecked())
        options.split = CJobOptions::Split{sheet->m_pSplitPage->IsSplitByCount() ? SplitMode::ByEmails : SplitMode::BySize,
                                           std::uint64_t(sheet->m_pSplitPage->GetPartSize())};
    return options;
}

bool CProcessingPage::OnSetActive()
{
    ResetDisplay();
    const CJobOptions options = MakeOptions();
    const std::vector<CJobPlan::Step> steps = CJobPlan::Steps(options);
    for (std::size_t row = 0; row < steps.size() && row < std::size_t(kRows); ++row)
        SetDlgItemText(m_labelIds[row], QString::fromUtf8(steps[row].label));
    m_realProgress = false;
    if (m_job.StartJob(options)) {
        m_clockStart = m_job.StartTick();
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
    // A step that tells nothing of its progress (a list read from a pipe) gets the busy creep.
    if (!m_realProgress) {
        const int pos = m_progress.GetPos();
        m_progress.SetPos(pos < high ? pos + 1 : low + 1);
    }

    const std::uint32_t e = CTickCounter::Now() - m_clockStart;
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
    if (event->type() != CWorkerEvent::EventType())
        return CInteriorPage::PreTranslateMessage(event);
    // Events still queued when the wizard was cancelled (or its window is gone) are dropped.
    if (HasWindow() && !GetSheet()->IsClosed())
        OnJobEvent(static_cast<CWorkerEvent*>(event)->Event());
    return true;
}

void CProcessingPage::OnJobEvent(const CJobEvent& event)
{
    const auto indicator = [this](int row) -> CArrowCheckStatic* {
        return row >= 0 && row < kRows ? m_indicators[static_cast<size_t>(row)] : nullptr;
    };
    switch (event.kind) {
    case JobEventKind::Info:
        SetDlgItemText(IDC_INFO, QString::fromStdString(event.text));
        break;
    case JobEventKind::Info2:
        SetDlgItemText(IDC_INFO2, QString::fromStdString(event.text));
        break;
    case JobEventKind::Progress:
        if (event.total > 0) {
            m_realProgress = true;
            m_progress.SetPos(static_cast<int>(std::min<std::uint64_t>(event.done, event.total) * 100 / event.total));
        }
        break;
    case JobEventKind::ActionStarted:
        m_realProgress = false;
        m_progress.SetPos(0);
        if (CArrowCheckStatic* row = indicator(event.step))
            row->SetState(CArrowCheckStatic::StateArrow, true);
        break;
    case JobEventKind::ActionEnded:
        if (CArrowCheckStatic* row = indicator(event.step))
            row->SetState(CArrowCheckStatic::StateCheck, true);
        break;
    case JobEventKind::Done:
        KillTimer(m_nTimer);
        FinishRun(false);
        break;
    case JobEventKind::Error: {
        KillTimer(m_nTimer);
        // The fixed text, and on the next line the file and the reason where known.
        std::string text = "Error occured while processing lists:\n" + event.error.text;
        const std::string detail = event.error.Detail();
        if (!detail.empty())
            text += "\n" + detail;
        MessageBox(ToWizardText(text), QStringLiteral("Error occured"), CUserDialogs::MB_OK | CUserDialogs::MB_ICONERROR);
        FinishRun(true, text);
        break;
    }
    }
}

void CProcessingPage::FinishRun(bool error, const std::string& errorText)
{
    // The worker posted its last event after its last write to the report.
    m_job.JoinWorker();
    CTavroSheet* sheet = GetTavroSheet();
    const CJobReport& report = m_job.Report();
    sheet->m_strResults = ToWizardText(CResultsLog::Compose(report) + errorText);
    sheet->m_bError = error ? 1 : 0;
    sheet->m_listReport = report.list;
    if (!error)
        sheet->m_dwElapsed = report.elapsedMs;
    sheet->SetActivePage(sheet->m_pCompletionPage);
}

QString CProcessingPage::ToWizardText(const std::string& text)
{
    // The wizard's texts break lines with CR LF, as its text controls expect.
    return QString::fromStdString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}
