#pragma once

#include "CArrowCheckStatic.h"
#include "CInteriorPage.h"
#include "CWorkerEventSink.h"
#include "engine/job/CProcessingJob.h"
#include "framework/CProgressCtrl.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The page during which the work runs. Its activation takes the run's options from the sheet
// and starts the worker; from then on it shows what the worker posts (indicators, two status
// lines, the running action's progress) with the elapsed time, and on the last event hands the
// run's outcome to the sheet, which shows it on the completion page. Cancel asks, and on yes
// the worker stops at its next block; the run ends as cancelled on the completion page.
class CProcessingPage : public CInteriorPage
{
public:
    enum : int {
        IDD = 119,
        IDC_PROGRESS = 1047,
        IDC_INFO = 1048,
        IDC_INFO2 = 1049,
        IDC_ELAPSED = 1059,
        IDC_FIRST_INDICATOR = 1060,
        IDC_FIRST_LABEL = 1061,
        kRows = 7,
        kTimerId = 1,
    };

    CProcessingPage();
    ~CProcessingPage() override;

    void DoDataExchange() override;
    bool PreTranslateMessage(QEvent* event) override;
    bool OnInitDialog() override;
    // While a run goes on, Cancel asks whether to stop it and never closes the wizard: a
    // stopped run ends on the completion page like any other.
    bool OnQueryCancel() override;
    void OnCancel() override;
    bool OnSetActive() override;
    void OnTimer(int timerId) override;

    const CArrowCheckStatic& GetIndicator(int row) const { return *m_indicators[static_cast<size_t>(row)]; }

    int m_nTimer = 0;
    CProgressCtrl m_progress;
    std::array<int, kRows> m_labelIds{};
    std::array<CArrowCheckStatic*, kRows> m_indicators{};
    std::array<CArrowCheckStatic, kRows> m_indicator;

private:
    void ResetDisplay();
    void OnJobEvent(const CJobEvent& event);
    // The worker's last event: Done or Error.
    void EndRun(const CJobEvent& event);
    void OnRunError(const CJobError& error);
    std::vector<std::string> PartsWritten(const CJobReport& report) const;
    // Hands the outcome (with the error paragraph, if any) to the sheet, which moves on.
    void FinishRun(bool error, const std::string& errorText = {});

    // Declared before the job: the job's destructor stops a worker that may still post.
    CWorkerEventSink m_sink;
    // The running step has reported how far it is: the bar shows that, not the busy creep.
    bool m_realProgress = false;
    // A worker runs (from its start until its outcome is handed on); the user has asked it to
    // stop; the stop question is open, and the end the worker posted meanwhile.
    bool m_running = false;
    bool m_stopping = false;
    bool m_asking = false;
    std::optional<CJobEvent> m_pendingEnd;

public:
    // The job lives as long as the page and runs again at each activation.
    CProcessingJob m_job;
    // When the running worker started, for the elapsed time shown.
    std::uint32_t m_clockStart = 0;
};
