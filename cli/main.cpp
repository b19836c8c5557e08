// tavro-cli: the list engine from a terminal or a script.

#include "CCommandLine.h"
#include "CMessageQueue.h"
#include "core/CProcessingJob.h"
#include "CProgressLine.h"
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
    "      --dedupe           with --sort: drop duplicate emails (letter case ignored)\n"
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

void Fill(CProcessingJob& job, const CCommandLine& cl)
{
    if (cl.merge) {
        job.singleList = false;
        job.outputFile = cl.output;
        job.mergeFiles = cl.inputs;
        job.mergeIndicator = job.AddIndicatorLabel("Merging lists into single list");
        return;
    }
    job.singleList = true;
    job.inputFile = cl.inputs[0];
    job.replaceInput = cl.replace;
    if (!cl.replace)
        job.outputFile = cl.output;
    if (cl.filterFile) {
        job.filter = true;
        job.filterFile = *cl.filterFile;
        job.filterIndicator = job.AddIndicatorLabel("Filtering list");
    }
    if (cl.sortKind) {
        job.sortKind = *cl.sortKind;
        job.sortByEmail = job.sortKind == 0;
        job.sortByDomain = job.sortKind == 1;
        job.randomize = job.sortKind == 2;
        job.removeDuplicates = job.sortKind != 2 && cl.dedupe;
        job.rearrangeIndicator = job.AddIndicatorLabel(
            job.sortKind == 0 ? "Sorting list by email" : job.sortKind == 1 ? "Sorting list by domain" : "Randomizing list");
    }
    if (cl.includeEmail) {
        job.include = true;
        job.includeEmail = *cl.includeEmail;
        job.includePeriod = *cl.every;
        job.includeIndicator = job.AddIndicatorLabel("Including email");
    }
    if (cl.extract) {
        job.extract = true;
        job.extractCount = *cl.extract;
        job.extractIndicator = job.AddIndicatorLabel("Extracting random sublist");
    }
    if (cl.splitCount || cl.splitSizeKb) {
        job.split = true;
        job.splitByEmails = cl.splitCount.has_value();
        job.splitSize = cl.splitCount ? *cl.splitCount : *cl.splitSizeKb * 1024;
        job.splitIndicator = job.AddIndicatorLabel("Splitting list");
    }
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
    job.fixedSeed = cl.seed;
    if (!job.StartJob([&cl](CProcessingJob& j) { Fill(j, cl); })) {
        std::fprintf(stderr, "tavro-cli: Failed to prepare temporary path.\nCannot continue.\n");
        return 1;
    }

    const bool showProgress = !cl.quiet && isatty(STDERR_FILENO);
    CProgressLine progress(stderr);
    bool stopped = false;
    std::optional<std::string> failure;
    for (;;) {
        if (g_interrupted && !stopped) {
            // The worker ends at its next block boundary; its messages wait in the queue.
            job.StopWorker();
            stopped = true;
        }
        auto message = queue.Take(std::chrono::milliseconds(200));
        if (message) {
            if (message->kind == JobMessage::Done)
                break;
            if (message->kind == JobMessage::Error) {
                failure = message->text;
                break;
            }
            if (message->kind == JobMessage::Info)
                progress.SetInfo(message->text);
            else if (message->kind == JobMessage::Info2)
                progress.SetInfo2(message->text);
            else if (message->kind == JobMessage::ActionStart)
                progress.SetAction(queue.Label(message->index));
        }
        if (showProgress)
            progress.Draw(CTickCounter::Now() - job.startTick);
    }
    job.JoinWorker();
    if (showProgress)
        progress.Clear();

    if (g_interrupted) {
        std::fprintf(stderr, "tavro-cli: interrupted; every target is left as it was\n");
        return 130;
    }
    std::fputs(CResultsText::ToLf(job.resultsLog).c_str(), stdout);
    if (failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "tavro-cli: %s\n", failure->c_str());
        return 1;
    }
    std::printf("Processing has taken %s\n", CResultsText::DurationPhrase(job.elapsedMs).c_str());
    return 0;
}
