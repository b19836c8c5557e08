#include "CCommandLine.h"

#include "engine/core/COptionRules.h"

#include <algorithm>
#include <getopt.h>
#include <optional>
#include <vector>

namespace {

enum : int {
    kReplace = 1000,
    kFilter,
    kFilterMemory,
    kSort,
    kRandomize,
    kDedupe,
    kInclude,
    kEvery,
    kExtract,
    kSplitCount,
    kSplitSize,
    kSeed,
    kMerge,
    kHelp,
    kVersion,
    kJson,
};

// What the options said, before they are checked against each other.
struct Seen {
    bool output = false;
    bool sort = false;
    bool randomize = false;
    std::optional<std::string> includeEmail;
    std::optional<std::uint64_t> every;
    std::optional<std::uint64_t> splitCount;
    std::optional<std::uint64_t> splitKilobytes;
};

} // namespace

bool CCommandLine::Parse(int argc, char** argv, std::string& error)
{
    static const option kOptions[] = {
        {"output", required_argument, nullptr, 'o'},
        {"quiet", no_argument, nullptr, 'q'},
        {"temp-dir", required_argument, nullptr, 'T'},
        {"json", no_argument, nullptr, kJson},
        {"replace", no_argument, nullptr, kReplace},
        {"filter", required_argument, nullptr, kFilter},
        {"filter-memory", required_argument, nullptr, kFilterMemory},
        {"sort", required_argument, nullptr, kSort},
        {"randomize", no_argument, nullptr, kRandomize},
        {"dedupe", no_argument, nullptr, kDedupe},
        {"include", required_argument, nullptr, kInclude},
        {"every", required_argument, nullptr, kEvery},
        {"extract", required_argument, nullptr, kExtract},
        {"split-count", required_argument, nullptr, kSplitCount},
        {"split-size", required_argument, nullptr, kSplitSize},
        {"seed", required_argument, nullptr, kSeed},
        {"merge", no_argument, nullptr, kMerge},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    CJobOptions& o = options;
    Seen seen;
    optind = 0;
    opterr = 0;
    for (;;) {
        int longIndex = 0;
        int c = getopt_long(argc, argv, "+o:qT:", kOptions, &longIndex);
        if (c == -1)
            break;
        const std::string arg = optarg ? optarg : "";
        switch (c) {
        case 'o':
            o.outputFile = arg;
            seen.output = true;
            break;
        case 'q':
            quiet = true;
            break;
        case 'T':
            if (arg.empty()) {
                error = "-T takes a directory";
                return false;
            }
            o.runDirectory = arg;
            break;
        case kJson:
            json = true;
            break;
        case kReplace:
            o.replaceInput = true;
            break;
        case kFilter:
            // The filter file's name is taken as it is, blanks included; it is never standard
            // input, which holds the list.
            if (arg == "-") {
                error = "--filter cannot read standard input";
                return false;
            }
            o.filterFile = arg;
            break;
        case kFilterMemory: {
            auto size = COptionRules::ReadMemorySize(arg);
            if (!size) {
                error = "--filter-memory takes a size of at least 1M, such as 512M or 2G";
                return false;
            }
            o.filterMemoryBudget = *size;
            break;
        }
        case kSort:
            if (arg == "email")
                o.order = ListOrder::ByEmail;
            else if (arg == "domain")
                o.order = ListOrder::ByDomain;
            else {
                error = "--sort takes 'email' or 'domain', not '" + arg + "'";
                return false;
            }
            seen.sort = true;
            break;
        case kRandomize:
            seen.randomize = true;
            break;
        case kDedupe:
            o.removeDuplicates = true;
            break;
        case kInclude:
            seen.includeEmail = COptionRules::Trim(arg);
            if (seen.includeEmail->empty()) {
                error = "--include: Please enter email";
                return false;
            }
            break;
        case kEvery:
            seen.every = COptionRules::ReadCount(arg);
            if (!seen.every) {
                error = "--every: Please enter correct period (number of messages)";
                return false;
            }
            break;
        case kExtract:
            o.extractCount = COptionRules::ReadCount(arg);
            if (!o.extractCount) {
                error = "--extract: Please enter valid number of emails to extract)";
                return false;
            }
            break;
        case kSplitCount:
            seen.splitCount = COptionRules::ReadCount(arg);
            if (!seen.splitCount) {
                error = "--split-count: Please enter valid number of emails per part";
                return false;
            }
            break;
        case kSplitSize:
            seen.splitKilobytes = COptionRules::ReadPartKilobytes(arg);
            if (!seen.splitKilobytes) {
                error = "--split-size: Please enter valid number of bytes per part";
                return false;
            }
            break;
        case kSeed: {
            std::string digits = COptionRules::Trim(arg);
            if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos) {
                error = "--seed takes a non-negative whole number";
                return false;
            }
            o.seed = std::stoull(digits);
            break;
        }
        case kMerge:
            o.merge = true;
            break;
        case kHelp:
            mode = Mode::Help;
            return true;
        case kVersion:
            mode = Mode::Version;
            return true;
        default:
            if (optopt && optopt < 256)
                error = std::string("invalid option '-") + char(optopt) + "'";
            else if (optind > 0 && optind <= argc)
                error = std::string("invalid option or missing argument '") + argv[optind - 1] + "'";
            else
                error = "invalid option";
            return false;
        }
    }
    std::vector<std::string> inputs;
    for (int i = optind; i < argc; ++i)
        inputs.emplace_back(argv[i]);

    if (seen.sort && seen.randomize) {
        error = "--randomize and --sort exclude each other";
        return false;
    }
    if (seen.randomize)
        o.order = ListOrder::Random;
    if (seen.includeEmail.has_value() != seen.every.has_value()) {
        error = "--include and --every go together";
        return false;
    }
    if (seen.includeEmail)
        o.include = CJobOptions::Include{*seen.includeEmail, *seen.every};
    if (seen.splitCount && seen.splitKilobytes) {
        error = "--split-count and --split-size exclude each other";
        return false;
    }
    if (seen.splitCount)
        o.split = CJobOptions::Split{SplitMode::ByEmails, *seen.splitCount};
    else if (seen.splitKilobytes)
        o.split = CJobOptions::Split{SplitMode::BySize, *seen.splitKilobytes * 1024};

    if (o.merge) {
        if (o.filterFile || o.order != ListOrder::Unchanged || o.removeDuplicates || o.include || o.extractCount ||
            o.split || o.replaceInput) {
            error = "--merge takes no other action and no --replace";
            return false;
        }
        if (!seen.output || o.outputFile.empty()) {
            error = "--merge needs -o FILE";
            return false;
        }
        if (inputs.size() < 2) {
            error = "--merge needs at least two lists";
            return false;
        }
        if (std::count(inputs.begin(), inputs.end(), "-") > 1) {
            error = "--merge reads standard input once at most";
            return false;
        }
        o.mergeFiles = inputs;
        return true;
    }
    if (inputs.size() != 1) {
        error = inputs.empty() ? "no input list given" : "give exactly one input list (or use --merge)";
        return false;
    }
    if (inputs[0].empty()) {
        error = "the input list name is empty";
        return false;
    }
    o.inputFile = inputs[0];
    if (!o.filterFile && o.order == ListOrder::Unchanged && !o.removeDuplicates && !o.include && !o.extractCount &&
        !o.split) {
        error = "choose at least one action (--filter, --sort, --randomize, --dedupe, --include, --extract, "
                "--split-count, --split-size)";
        return false;
    }
    if (o.replaceInput && seen.output) {
        error = "-o and --replace exclude each other";
        return false;
    }
    if (o.replaceInput && o.inputFile == "-") {
        error = "--replace cannot replace standard input";
        return false;
    }
    if (o.split && o.outputFile == "-") {
        error = "a split writes part files: give -o a file name to name them after";
        return false;
    }
    if (!o.replaceInput && (!seen.output || o.outputFile.empty())) {
        error = "-o FILE is required unless --replace is given";
        return false;
    }
    return true;
}

const char* CCommandLine::Help()
{
    return "Usage: tavro-cli [options] INPUT\n"
           "       tavro-cli --merge -o OUTPUT FILE1 FILE2 [FILE...]\n"
           "\n"
           "Sorts, randomizes, splits, merges and filters email lists (one address a line) of any size.\n"
           "The chosen actions run in this order: filter, sort or remove duplicates or randomize,\n"
           "include, extract, split. INPUT (or one list to merge) may be - for standard input.\n"
           "\n"
           "  -o, --output FILE      write the result to FILE (required unless --replace);\n"
           "                         - writes the list to standard output\n"
           "      --replace          replace INPUT by the result\n"
           "      --filter FILE      drop every email that contains a line of FILE (any letter case)\n"
           "      --filter-memory SIZE  memory for --filter (K, M, G; default 896M: the process stays\n"
           "                         within 1 GiB); a bigger filter is applied in parts, one pass each\n"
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
           "  -T, --temp-dir DIR     put run files and spools in DIR (default: beside the target,\n"
           "                         or $TMPDIR when the list goes to standard output)\n"
           "      --json             print the results as one JSON object\n"
           "  -q, --quiet            no progress line on stderr\n"
           "      --help             show this help\n"
           "      --version          show the version\n"
           "\n"
           "Exit status: 0 done, 1 processing error, 2 usage error, 130 interrupted.\n";
}
