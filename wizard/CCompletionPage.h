#pragma once

#include "CRunOutcome.h"
#include "framework/CPropertyPage.h"
#include "framework/CStatic.h"

#include <QPixmap>

class CDomainChart;

// Last page: the results of the run and, after a run that did not fail, how long it took, with
// a chart of the largest domains of the list the run produced beside them.
// Finish ends the wizard; Back returns straight to the action choice page for another run.
class CCompletionPage : public CPropertyPage
{
public:
    enum : int {
        IDD = 108,
        IDC_RESULTS = 1018,
        IDC_TITLE = 1037,
        IDC_PANEL = 1050,
        IDC_RIGHT_AREA = 1051,
        IDC_FINISH_HINT = 1054,
        IDC_RESULTS_LABEL = 1057,
        IDC_BACK_HINT = 1058,
        IDC_OPEN_FOLDER = 1063,
        IDC_DOMAIN_CHART = 1090,
        IDC_CHART_LABEL = 1091,
    };

    CCompletionPage();

    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardBack() override;
    QBrush OnCtlColor(int controlId, const QBrush& defaultBrush) override;
    void OnResultsFocus();
    // Shows the folder of what the run wrote in the desktop's file manager.
    void OnOpenFolder();

    // The run to show, handed over by the sheet before the page is shown.
    void SetOutcome(const CRunOutcome& outcome) { m_outcome = outcome; }
    // The run's results followed, for a run without error, by the time sentence.
    QString BuildResultsText() const;

    QPixmap m_bmpPanel;
    CStatic m_title;

protected:
    QWidget* CreateCustomControl(const CDialogTemplate::Item& item, QWidget* parent) override;

private:
    // The chart shows the run's report; without one the results box takes its room.
    void ShowChart();

    CRunOutcome m_outcome;
    QRect m_resultsRect; // the results box as the template places it, beside the chart
};
