#pragma once

#include "CArrowCheckStatic.h"
#include "CInteriorPage.h"
#include "CJobEventSink.h"
#include "core/CProcessingJob.h"
#include "CProgressCtrl.h"

#include <array>

// The page during which the work runs. Its activation fills the job from the other pages and
// starts the worker; from then on it shows what the worker posts (indicators, two status lines)
// with a busy bar and the elapsed time, and on the last message hands the results to the sheet
// and moves on to the completion page. Cancel stops the worker and waits for it.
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
        kRows = 6,
        kTimerId = 1,
    };

    CProcessingPage();
    ~CProcessingPage() override;

    void DoDataExchange() override;
    bool PreTranslateMessage(QEvent* event) override;
    bool OnInitDialog() override;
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
    // The row labels of the run, set while the job is filled (the job's AddIndicatorLabel).
    void SetIndicatorLabel(int row, const QString& text);
    void FillJob(CProcessingJob& job);
    void OnJobMessage(CStatusMessage& message);
    void FinishRun(bool error);

    // Declared before the job: the job's destructor stops a worker that may still post.
    CJobEventSink m_sink;

public:
    // The job lives as long as the page; its fields are the page's state between runs.
    CProcessingJob m_job;
};
