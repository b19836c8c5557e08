#include "CProcessingPage.h"

#include "CTavroSheet.h"
#include "framework/CUserDialogs.h"
#include "CWorkerEvent.h"
#include "engine/core/CPartNamePattern.h"
#include "engine/job/CJobPlan.h"
#include "engine/core/CResultsText.h"
#include "engine/job/CResultsLog.h"

#include "platform/CFileSystem.h"
#include "platform/CTickCounter.h"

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

bool CProcessingPage::OnSetActive()
{
    ResetDisplay();
    const CJobOptions options = GetTavroSheet()->MakeOptions();
    GetTavroSheet()->RememberChoices(options);
    const std::vector<CJobPlan::Step> steps = CJobPlan::Steps(options);
    for (std::size_t row = 0; row < steps.size() && row < std::size_t(kRows); ++row)
        SetDlgItemText(m_labelIds[row], QString::fromUtf8(steps[row].label));
    m_realProgress = false;
    m_stopping = false;
    m_pendingEnd.reset();
    if (m_job.StartJob(options)) {
        m_running = true;
        m_clockStart = m_job.StartTick();
        m_nTimer = SetTimer(kTimerId, 1000);
    } else {
        MessageBox(QStringLiteral("Failed to prepare temporary path.\nCannot continue."),
                   QStringLiteral("Error occurred"), CUserDialogs::MB_OK | CUserDialogs::MB_ICONERROR);
        GetTavroSheet()->DropCompletionPage();
        GetSheet()->SetWizardButtons(CPropertySheet::PSWIZB_FINISH);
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
    case JobEventKind::Error:
        KillTimer(m_nTimer);
        // Under the stop question the end waits for the answer, then shows as it is.
        if (m_asking)
            m_pendingEnd = event;
        else
            EndRun(event);
        break;
    }
}

void CProcessingPage::EndRun(const CJobEvent& event)
{
    if (event.kind == JobEventKind::Error)
        OnRunError(event.error);
    else
        FinishRun(false);
}

bool CProcessingPage::OnQueryCancel()
{
    if (!m_running)
        return true;
    if (m_stopping)
        return false;
    // The run goes on while the user decides.
    m_asking = true;
    const int answer = MessageBox(QStringLiteral("Stop processing? The list will be left as it was."),
                                  QStringLiteral("Cancel processing"),
                                  CUserDialogs::MB_YESNO | CUserDialogs::MB_ICONQUESTION | CUserDialogs::MB_DEFBUTTON2);
    m_asking = false;
    if (m_pendingEnd) {
        // The run ended meanwhile: its real outcome stands, whatever the answer.
        const CJobEvent end = *m_pendingEnd;
        m_pendingEnd.reset();
        EndRun(end);
    } else if (answer == CUserDialogs::IDYES) {
        // The worker stops at its next block and posts Done as a cancelled run.
        m_stopping = true;
        m_job.RequestStop();
    }
    return false;
}

void CProcessingPage::OnRunError(const CJobError& error)
{
    // The fixed text, and on the next line the file and the reason where known.
    std::string text = "Error occurred while processing lists:\n" + error.text;
    const std::string detail = error.Detail();
    if (!detail.empty())
        text += "\n" + detail;
    MessageBox(CTavroSheet::WizardText(text), QStringLiteral("Error occurred"), CUserDialogs::MB_OK | CUserDialogs::MB_ICONERROR);
    FinishRun(true, text);
}

void CProcessingPage::FinishRun(bool error, const std::string& errorText)
{
    // The worker posted its last event after its last write to the report. Stopping it
    // rather than only joining leaves its stop flag up again after a cancel, for the next run.
    m_job.StopWorker();
    m_running = false;
    m_stopping = false;
    const CJobReport& report = m_job.Report();
    CRunOutcome outcome;
    if (error) {
        outcome.end = CRunOutcome::End::Failed;
        outcome.results = CResultsLog::Compose(report) + errorText;
    } else if (report.cancelled) {
        outcome.end = CRunOutcome::End::Cancelled;
        outcome.partsWritten = PartsWritten(report);
    } else {
        outcome.results = CResultsLog::Compose(report);
        outcome.elapsedMs = report.elapsedMs;
        outcome.list = report.list;
    }
    if (outcome.end == CRunOutcome::End::Done || !outcome.partsWritten.empty()) {
        const CJobOptions& options = m_job.Options();
        std::string full;
        if (CFileSystem::FullPath(!options.merge && options.replaceInput ? options.inputFile : options.outputFile, full))
            outcome.folder = CFileSystem::DirectoryOf(full);
    }
    GetTavroSheet()->ShowOutcome(outcome);
}

std::vector<std::string> CProcessingPage::PartsWritten(const CJobReport& report) const
{
    // A stopped split keeps the parts it had named, from the first on.
    std::vector<std::string> names;
    if (report.actions.empty() || report.actions.back().action != ActionKind::Split)
        return names;
    const CJobOptions& options = m_job.Options();
    const CPartNamePattern pattern(options.replaceInput ? options.inputFile : options.outputFile);
    for (std::uint64_t part = 1; part <= report.actions.back().parts; ++part)
        names.push_back(pattern.Name(part));
    return names;
}
