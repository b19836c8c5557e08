// tavro-cli: the list engine from a terminal or a script.

#include "CCommandLine.h"
#include "CMessageQueue.h"
#include "CProgressLine.h"
#include "core/CJobPlan.h"
#include "core/CProcessingJob.h"
#include "core/CResultsText.h"

#include "CTickCounter.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnSignal(int)
{
    g_interrupted = 1;
}

const char kHelp[] =
    "Usage: tavro-cli [options] INPUT\n"
    "       tavro-cli --merge -o OUTPUT FILE1 FILE2 [FILE...]\n"
    "\n"
    "Sorts, randomizes, splits, merges and filters email lists (one address a line) of any size.\n"
    "The chosen actions run in this order: filter, sort or randomize, include, extract, split.\n"
    "\n"
    "  -o, --output FILE      write the result to FILE (required unless --replace)\n"
    "      --replace          replace INPUT by the result\n"
    "      --filter FILE      drop every email that contains a line of FILE (any letter case)\n"
    "      --sort email|domain  sort by entire email, or by domain then user name\n"
    "      --dedupe           drop duplicate emails (letter case ignored): with --sort, the\n"
    "                         later of neighbours in sorted order; alone or with --randomize,\n"
    "                         every later copy, the list's order kept (then shuffled)\n"
    "      --randomize        shuffle the list\n"
    "      --include EMAIL    insert EMAIL ...\n"
    "      --every N          ... after every N emails\n"
    "      --extract K        keep a random sublist of K emails\n"
    "      --split-count M    split into parts of M emails (OUTPUT names the parts)\n"
    "      --split-size KB    split into parts of at most KB kilobytes\n"
    "      --seed N           fixed random seed for --randomize and --extract\n"
    "      --merge            concatenate the given lists into OUTPUT\n"
    "  -q, --quiet            no progress line on stderr\n"
    "      --help             show this help\n"
    "      --version          show the version\n"
    "\n"
    "Exit status: 0 done, 1 processing error, 2 usage error, 130 interrupted.\n";

void InstallSignals()
{
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// What an interrupt left: the steps that finished and replaced their targets, and the file
// that the stopped step left as it was.
void ReportInterrupt(const CProcessingJob& job)
{
    const CJobReport& report = job.Report();
    const std::vector<CJobPlan::Step> steps = CJobPlan::Steps(job.Options());
    std::string finished;
    std::string lastTarget;
    for (std::size_t i = 0; i < report.actions.size() && i < steps.size(); ++i) {
        const CActionResult& r = report.actions[i];
        if (r.target.empty())
            continue;
        finished += std::string(finished.empty() ? "" : ", ") + steps[i].label + " (" + r.target + " replaced)";
        lastTarget = r.target;
    }
    if (finished.empty()) {
        std::fprintf(stderr, "tavro-cli: interrupted; every target is left as it was\n");
        return;
    }
    std::fprintf(stderr, "tavro-cli: interrupted; finished before it: %s; %s is left as the last of them wrote it\n",
                 finished.c_str(), lastTarget.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    CCommandLine cl;
    std::string error;
    if (!cl.Parse(argc, argv, error)) {
        std::fprintf(stderr, "tavro-cli: %s\nTry 'tavro-cli --help' for more information.\n", error.c_str());
        return 2;
    }
    if (cl.mode == CCommandLine::Mode::Help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (cl.mode == CCommandLine::Mode::Version) {
        std::printf("tavro-cli %s\n", TAVRO_VERSION);
        return 0;
    }

    InstallSignals();
    CMessageQueue queue;
    CProcessingJob job(&queue);
    const std::vector<CJobPlan::Step> steps = CJobPlan::Steps(cl.options);
    if (!job.StartJob(cl.options)) {
        std::fprintf(stderr, "tavro-cli: Failed to prepare temporary path.\nCannot continue.\n");
        return 1;
    }

    const bool showProgress = !cl.quiet && isatty(STDERR_FILENO);
    CProgressLine progress(stderr);
    bool stopped = false;
    std::optional<CJobError> failure;
    for (;;) {
        if (g_interrupted && !stopped) {
            // The worker ends at its next poll; its events wait in the queue.
            job.RequestStop();
            stopped = true;
        }
        auto event = queue.Take(std::chrono::milliseconds(200));
        if (event) {
            if (event->kind == JobEventKind::Done)
                break;
            if (event->kind == JobEventKind::Error) {
                failure = event->error;
                break;
            }
            if (event->kind == JobEventKind::Info)
                progress.SetInfo(event->text);
            else if (event->kind == JobEventKind::Info2)
                progress.SetInfo2(event->text);
            else if (event->kind == JobEventKind::ActionStarted && event->step >= 0 && std::size_t(event->step) < steps.size())
                progress.SetAction(steps[std::size_t(event->step)].label);
        }
        if (showProgress)
            progress.Draw(CTickCounter::Now() - job.StartTick());
    }
    job.JoinWorker();
    if (showProgress)
        progress.Clear();

    if (g_interrupted) {
        ReportInterrupt(job);
        return 130;
    }
    const CJobReport& report = job.Report();
    std::fputs(CResultsText::Compose(report).c_str(), stdout);
    if (failure) {
        std::fflush(stdout);
        const std::string detail = failure->Detail();
        std::fprintf(stderr, "tavro-cli: %s%s%s\n", failure->text.c_str(), detail.empty() ? "" : ": ", detail.c_str());
        return 1;
    }
    std::printf("Processing has taken %s\n", CResultsText::DurationPhrase(report.elapsedMs).c_str());
    return 0;
}
