#include "CCommandLine.h"

#include "engine/core/CJobOptionsCheck.h"
#include "engine/core/COptionRules.h"
#include "engine/job/CJobPlan.h"

#include <algorithm>
#include <cstring>
#include <getopt.h>
#include <optional>

struct CCommandLine::Reading {
    explicit Reading(CCommandLine& commandLine) : cl(commandLine) {}

    CCommandLine& cl;
    bool sort = false;
    bool randomize = false;
    std::optional<std::string> includeEmail;
    std::optional<std::uint64_t> every;
    std::optional<std::uint64_t> splitCount;
    std::optional<std::uint64_t> splitKilobytes;
    bool matchGiven = false;
};

namespace {

using Reading = CCommandLine::Reading;

// A fixed text is assigned from where it lies, so that the binary holds it whole (lintian reads
// the strings of a binary for spelling slips; a text built in pieces shows it as words cut short).
bool Refuse(std::string& error, const char* text)
{
    error = text;
    return false;
}

bool Refuse(std::string& error, const std::string& text)
{
    error = text;
    return false;
}

// A number read by one of COptionRules' readers; refused with the option's name and the rule's text.
bool TakeNumber(std::optional<std::uint64_t> value, std::optional<std::uint64_t>& into, const char* option,
                const char* refusal, std::string& error)
{
    if (!value)
        return Refuse(error, std::string(option) + ": " + refusal);
    into = value;
    return true;
}

bool TakeOutput(Reading& r, const std::string& arg, std::string& error)
{
    if (arg.empty())
        return Refuse(error, "-o takes a file name");
    r.cl.options.outputFile = arg;
    return true;
}

bool TakeReplace(Reading& r, const std::string&, std::string&)
{
    r.cl.options.replaceInput = true;
    return true;
}

bool TakeClean(Reading& r, const std::string&, std::string&)
{
    r.cl.options.clean = true;
    return true;
}

bool TakeLowerCase(Reading& r, const std::string&, std::string&)
{
    r.cl.options.lowerCaseUsers = true;
    return true;
}

bool TakeFilter(Reading& r, const std::string& arg, std::string& error)
{
    // The filter file's name is taken as it is, blanks included; it is never standard input,
    // which holds the list.
    if (arg == "-")
        return Refuse(error, "--filter cannot read standard input");
    r.cl.options.filterFile = arg;
    return true;
}

bool TakeFilterMatch(Reading& r, const std::string& arg, std::string& error)
{
    static const std::pair<const char*, FilterMatch> kModes[] = {
        {"substring", FilterMatch::Substring}, {"address", FilterMatch::Address},
        {"domain", FilterMatch::Domain}, {"user", FilterMatch::User}};
    for (const auto& [name, mode] : kModes) {
        if (arg == name) {
            r.cl.options.filterMatch = mode;
            r.matchGiven = true;
            return true;
        }
    }
    return Refuse(error, "--filter-match takes 'substring', 'address', 'domain' or 'user', not '" + arg + "'");
}

bool TakeKeepMatching(Reading& r, const std::string&, std::string&)
{
    r.cl.options.keepMatching = true;
    return true;
}

bool TakeRemoved(Reading& r, const std::string& arg, std::string& error)
{
    if (arg.empty())
        return Refuse(error, "--removed takes a file name");
    r.cl.options.removedFile = arg;
    return true;
}

bool TakeFilterMemory(Reading& r, const std::string& arg, std::string& error)
{
    const auto size = COptionRules::ReadMemorySize(arg);
    if (!size)
        return Refuse(error, "--filter-memory takes a size of at least 1M, such as 512M or 2G");
    r.cl.options.filterMemoryBudget = *size;
    return true;
}

bool TakeSort(Reading& r, const std::string& arg, std::string& error)
{
    if (arg == "email")
        r.cl.options.order = ListOrder::ByEmail;
    else if (arg == "domain")
        r.cl.options.order = ListOrder::ByDomain;
    else
        return Refuse(error, "--sort takes 'email' or 'domain', not '" + arg + "'");
    r.sort = true;
    return true;
}

bool TakeDedupe(Reading& r, const std::string&, std::string&)
{
    r.cl.options.removeDuplicates = true;
    return true;
}

bool TakeRandomize(Reading& r, const std::string&, std::string&)
{
    r.randomize = true;
    return true;
}

bool TakeInclude(Reading& r, const std::string& arg, std::string& error)
{
    std::string email = COptionRules::Trim(arg);
    if (email.empty())
        return Refuse(error, std::string("--include: ") + COptionRules::kEnterEmail);
    if (!COptionRules::IsIncludeAddress(email))
        return Refuse(error, std::string("--include: ") + COptionRules::kBadIncludeAddress);
    r.includeEmail = std::move(email);
    return true;
}

bool TakeEvery(Reading& r, const std::string& arg, std::string& error)
{
    return TakeNumber(COptionRules::ReadCount(arg), r.every, "--every", COptionRules::kBadPeriod, error);
}

bool TakeExtract(Reading& r, const std::string& arg, std::string& error)
{
    return TakeNumber(COptionRules::ReadCount(arg), r.cl.options.extractCount, "--extract",
                      COptionRules::kBadExtractCount, error);
}

bool TakeSplitCount(Reading& r, const std::string& arg, std::string& error)
{
    return TakeNumber(COptionRules::ReadCount(arg), r.splitCount, "--split-count", COptionRules::kBadPartEmails,
                      error);
}

bool TakeSplitSize(Reading& r, const std::string& arg, std::string& error)
{
    return TakeNumber(COptionRules::ReadPartKilobytes(arg), r.splitKilobytes, "--split-size",
                      COptionRules::kBadPartBytes, error);
}

bool TakeSeed(Reading& r, const std::string& arg, std::string& error)
{
    const auto seed = COptionRules::ReadSeed(arg);
    if (!seed)
        return Refuse(error, "--seed takes a whole number from 0 to 18446744073709551615");
    r.cl.options.seed = seed;
    return true;
}

bool TakeReport(Reading& r, const std::string&, std::string&)
{
    r.cl.options.report = true;
    return true;
}

bool TakeMerge(Reading& r, const std::string&, std::string&)
{
    r.cl.options.merge = true;
    return true;
}

bool TakeTempDir(Reading& r, const std::string& arg, std::string& error)
{
    if (arg.empty())
        return Refuse(error, "-T takes a directory");
    r.cl.options.runDirectory = arg;
    return true;
}

bool TakeJson(Reading& r, const std::string&, std::string&)
{
    r.cl.json = true;
    return true;
}

bool TakeQuiet(Reading& r, const std::string&, std::string&)
{
    r.cl.quiet = true;
    return true;
}

bool TakeHelp(Reading& r, const std::string&, std::string&)
{
    r.cl.mode = CCommandLine::Mode::Help;
    return true;
}

bool TakeVersion(Reading& r, const std::string&, std::string&)
{
    r.cl.mode = CCommandLine::Mode::Version;
    return true;
}

const CCommandLine::Option kOptions[] = {
    {"output", 'o', "FILE",
     "write the result to FILE (required unless --replace or\n--report alone); - writes the list to standard output",
     TakeOutput},
    {"replace", '\0', nullptr, "replace INPUT by the result", TakeReplace},
    {"clean", '\0', nullptr,
     "clean up and check addresses first: trim blanks, unwrap\n'Name <addr>', '<addr>', 'mailto:', lower-case the "
     "domain;\ndrop what is no address",
     TakeClean},
    {"lowercase", '\0', nullptr, "with --clean: lower-case the user names too", TakeLowerCase},
    {"filter", '\0', "FILE",
     "drop every email that a line of FILE matches (letter case and\nblanks at both ends aside; see --filter-match)",
     TakeFilter},
    {"filter-match", '\0', "MODE",
     "what a filter line matches: substring (any part of the email,\nthe default), address (the whole email), domain (the domain\n"
     "or a parent domain: example.com drops a@mail.example.com, not\na@myexample.com), user (the user name)",
     TakeFilterMatch},
    {"keep-matching", '\0', nullptr, "keep only the emails a filter line matches, drop the others", TakeKeepMatching},
    {"removed", '\0', "FILE",
     "write every email the clean-up, the filter or a duplicate\nremoval drops to FILE, one a line: REASON<TAB>DETAIL<TAB>LINE\n"
     "(invalid: the reason code; filter: the first filter line that\nmatched, or 'no match'; duplicate: the line it repeats)",
     TakeRemoved},
    {"filter-memory", '\0', "SIZE",
     "memory for the filter's lines (K, M, G; default 832M: the\nprocess stays within 1 GiB); its fixed blocks take some 62M\n"
     "more; a bigger filter is applied in parts, one pass each",
     TakeFilterMemory},
    {"sort", '\0', "email|domain",
     "sort by entire email, or by domain then user name (letter case\nignored, then BOB@x.com before bob@x.com)",
     TakeSort},
    {"dedupe", '\0', nullptr,
     "drop duplicate emails (letter case ignored): with --sort, all\nbut the first of each in sorted order; alone "
     "or with --randomize,\nevery later copy, the list's order kept (then shuffled)",
     TakeDedupe},
    {"randomize", '\0', nullptr, "shuffle the list", TakeRandomize},
    {"include", '\0', "EMAIL", "insert EMAIL (one address, at most 254 bytes) ...", TakeInclude},
    {"every", '\0', "N", "... after every N emails", TakeEvery},
    {"extract", '\0', "K", "keep a random sublist of K emails", TakeExtract},
    {"split-count", '\0', "M", "split into parts of M emails (OUTPUT names the parts)", TakeSplitCount},
    {"split-size", '\0', "KB", "split into parts of at most KB kilobytes", TakeSplitSize},
    {"seed", '\0', "N",
     "fixed random seed for --randomize and --extract\n(0 to 18446744073709551615)", TakeSeed},
    {"report", '\0', nullptr,
     "report the result's emails, distinct domains and largest\ndomains; without an action: report on INPUT, "
     "write nothing",
     TakeReport},
    {"merge", '\0', nullptr, "concatenate the given lists into OUTPUT", TakeMerge},
    {"temp-dir", 'T', "DIR",
     "put run files and spools in DIR (default: beside the target,\nor $TMPDIR when the list goes to standard "
     "output)",
     TakeTempDir},
    {"json", '\0', nullptr, "print the results as one JSON object", TakeJson},
    {"quiet", 'q', nullptr,
     "no progress line and no results text: errors only (and the\nJSON object with --json)", TakeQuiet},
    {"help", '\0', nullptr, "show this help", TakeHelp},
    {"version", '\0', nullptr, "show the version", TakeVersion},
};

// getopt_long's value for the long option of table row i; short options return their letter.
constexpr int kLongBase = 1000;

// The table in getopt_long's terms. The short options begin with ':', so that a missing
// argument is told apart from an unknown option.
struct GetoptTables {
    std::vector<option> longOptions;
    std::string shortOptions = ":";
};

GetoptTables MakeGetoptTables()
{
    GetoptTables tables;
    const std::span<const CCommandLine::Option> table = CCommandLine::Options();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const CCommandLine::Option& o = table[i];
        tables.longOptions.push_back({o.name, o.argument ? required_argument : no_argument, nullptr,
                                      kLongBase + int(i)});
        if (o.shortName != '\0')
            tables.shortOptions += std::string(1, o.shortName) + (o.argument ? ":" : "");
    }
    tables.longOptions.push_back({nullptr, 0, nullptr, 0});
    return tables;
}

const CCommandLine::Option* RowOf(int value)
{
    const std::span<const CCommandLine::Option> table = CCommandLine::Options();
    if (value >= kLongBase && std::size_t(value - kLongBase) < table.size())
        return &table[std::size_t(value - kLongBase)];
    auto row = std::find_if(table.begin(), table.end(), [value](const auto& o) { return o.shortName == value; });
    return row == table.end() ? nullptr : &*row;
}

// The name as typed in the word getopt_long has just taken ("--so" of "--so=email").
std::string TypedLongName(const char* word)
{
    const char* name = word + 2;
    return std::string(name, std::strcspn(name, "="));
}

// The word of the long option getopt_long has just returned: the last word it took, or the one
// before when the option's argument was a word of its own.
const char* TakenWord(char** argv)
{
    return optarg && optarg == argv[optind - 1] ? argv[optind - 2] : argv[optind - 1];
}

// getopt_long's refusal ('?' or ':') in words. optopt tells the cases apart: 0 for an unknown
// (or ambiguous) long option, the letter of a short option, the value of a known long option
// that lacks its argument or was given one it does not take (an abbreviation of it is unknown
// all the same). Whatever the case, a long option's word is the last one getopt_long took.
std::string RefusalText(int c, char** argv)
{
    const bool isLong = optopt == 0 || optopt >= kLongBase;
    const std::string typed = isLong ? "--" + TypedLongName(argv[optind - 1]) : std::string("-") + char(optopt);
    const CCommandLine::Option* row = optopt == 0 ? nullptr : RowOf(optopt);
    if (isLong && (!row || typed != std::string("--") + row->name))
        return "unrecognized option '" + typed + "'";
    if (c == ':')
        return "option '" + typed + "' requires an argument";
    if (isLong)
        return "option '" + typed + "' takes no argument";
    return "invalid option '" + typed + "'";
}

} // namespace

std::span<const CCommandLine::Option> CCommandLine::Options()
{
    return kOptions;
}

bool CCommandLine::Parse(int argc, char** argv, std::string& error)
{
    Reading reading(*this);
    std::vector<std::string> operands;
    if (!ReadOptions(argc, argv, reading, operands, error))
        return false;
    if (mode != Mode::Run)
        return true;
    return Combine(reading, error) && TakeOperands(operands, error) && CheckRun(error);
}

bool CCommandLine::ReadOptions(int argc, char** argv, Reading& reading, std::vector<std::string>& operands,
                               std::string& error)
{
    const GetoptTables tables = MakeGetoptTables();
    optind = 0; // a fresh start: getopt_long keeps its place between calls
    opterr = 0;
    for (;;) {
        const int c = getopt_long(argc, argv, tables.shortOptions.c_str(), tables.longOptions.data(), nullptr);
        if (c == -1)
            break;
        const Option* row = c == '?' || c == ':' ? nullptr : RowOf(c);
        if (!row)
            return Refuse(error, RefusalText(c, argv));
        // getopt_long takes any unambiguous beginning of a long option; only the full name is
        // accepted, so that a new option never changes what an abbreviation meant.
        if (c >= kLongBase && TypedLongName(TakenWord(argv)) != row->name)
            return Refuse(error, "unrecognized option '--" + TypedLongName(TakenWord(argv)) + "'");
        if (!row->take(reading, optarg ? optarg : "", error))
            return false;
        if (mode != Mode::Run)
            return true; // --help and --version answer at once
    }
    // getopt_long has moved the operands behind the options, in their order, and skipped "--".
    operands.assign(argv + optind, argv + argc);
    return true;
}

bool CCommandLine::Combine(const Reading& reading, std::string& error)
{
    if (reading.sort && reading.randomize)
        return Refuse(error, "--randomize and --sort exclude each other");
    if (reading.randomize)
        options.order = ListOrder::Random;
    if (reading.includeEmail.has_value() != reading.every.has_value())
        return Refuse(error, "--include and --every go together");
    if (reading.includeEmail)
        options.include = CJobOptions::Include{*reading.includeEmail, *reading.every};
    if (reading.splitCount && reading.splitKilobytes)
        return Refuse(error, "--split-count and --split-size exclude each other");
    if (reading.matchGiven && !options.filterFile)
        return Refuse(error, "--filter-match and --keep-matching go with --filter");
    if (reading.splitCount)
        options.split = CJobOptions::Split{SplitMode::ByEmails, *reading.splitCount};
    else if (reading.splitKilobytes)
        options.split = CJobOptions::Split{SplitMode::BySize, *reading.splitKilobytes * 1024};
    return true;
}

bool CCommandLine::TakeOperands(const std::vector<std::string>& operands, std::string& error)
{
    if (options.merge) {
        options.mergeFiles = operands;
        return true;
    }
    if (operands.size() != 1)
        return Refuse(error, operands.empty() ? "no input list given" : "give exactly one input list (or use --merge)");
    options.inputFile = operands[0];
    return true;
}

bool CCommandLine::CheckRun(std::string& error) const
{
    using Problem = CJobOptionsCheck::Problem;
    const Problem problem = CJobOptionsCheck::Check(options);
    // --lowercase alone means the clean-up was forgotten, not any action.
    if (CJobPlan::Steps(options).empty() && problem != Problem::LowerCaseWithoutClean)
        return Refuse(error, "choose at least one action (--clean, --filter, --sort, --randomize, --dedupe, --include, "
                             "--extract, --split-count, --split-size) or --report");
    switch (problem) {
    case Problem::None: break;
    case Problem::MergeExcludesOthers: return Refuse(error, "--merge takes no other action and no --replace");
    case Problem::MergeWithoutOutput: return Refuse(error, "--merge needs -o FILE");
    case Problem::MergeTooFewLists: return Refuse(error, "--merge needs at least two lists");
    case Problem::NoInput: return Refuse(error, "the input list name is empty");
    case Problem::ReportAloneWithTarget:
        return Refuse(error, "--report without an action writes no file: -o and --replace need an action");
    case Problem::ReplaceWithOutput: return Refuse(error, "-o and --replace exclude each other");
    case Problem::NoTarget: return Refuse(error, "-o FILE is required unless --replace is given");
    case Problem::SplitOfKeptResult:
        return Refuse(error, "a split writes part files: give -o a file name to name them after");
    case Problem::MatchWithoutFilter: return Refuse(error, "--filter-match and --keep-matching go with --filter");
    case Problem::RemovedWithoutRemoval: return Refuse(error, "--removed needs --clean, --filter or --dedupe");
    case Problem::RemovedName:
        return Refuse(error, "--removed needs a file of its own: not -, the input, the output, the filter or a split part");
    case Problem::LowerCaseWithoutClean: return Refuse(error, "--lowercase goes with --clean");
    case Problem::IncludeAddress: return Refuse(error, std::string("--include: ") + COptionRules::kBadIncludeAddress);
    case Problem::Period: return Refuse(error, std::string("--every: ") + COptionRules::kBadPeriod);
    case Problem::ExtractCount: return Refuse(error, std::string("--extract: ") + COptionRules::kBadExtractCount);
    case Problem::PartEmails: return Refuse(error, std::string("--split-count: ") + COptionRules::kBadPartEmails);
    case Problem::PartBytes: return Refuse(error, std::string("--split-size: ") + COptionRules::kBadPartBytes);
    }
    // What '-' stands for is tavro-cli's own: standard input and standard output.
    if (options.merge && std::count(options.mergeFiles.begin(), options.mergeFiles.end(), "-") > 1)
        return Refuse(error, "--merge reads standard input once at most");
    if (options.replaceInput && options.inputFile == "-")
        return Refuse(error, "--replace cannot replace standard input");
    if (options.split && options.outputFile == "-")
        return Refuse(error, "a split writes part files: give -o a file name to name them after");
    return true;
}

std::string CCommandLine::Help()
{
    constexpr std::size_t kTextColumn = 25;
    std::string text =
        "Usage: tavro-cli [options] INPUT\n"
        "       tavro-cli --merge -o OUTPUT FILE1 FILE2 [FILE...]\n"
        "\n"
        "Sorts, randomizes, splits, merges and filters email lists (one address a line) of any size.\n"
        "The chosen actions run in this order: clean, filter, sort or remove duplicates or\n"
        "randomize, include, extract, split. INPUT (or one list to merge) may be - for\n"
        "standard input. Options and INPUT may come in any order; -- ends the options (for\n"
        "an INPUT that begins with -). Long options are written in full.\n"
        "\n";
    for (const Option& o : Options()) {
        std::string left = o.shortName != '\0' ? std::string("  -") + o.shortName + ", --" : "      --";
        left += o.name;
        if (o.argument)
            left += std::string(" ") + o.argument;
        left.resize(std::max(kTextColumn, left.size() + 2), ' ');
        for (const char* line = o.help; *line != '\0';) {
            const std::size_t length = std::strcspn(line, "\n");
            text += left + std::string(line, length) + "\n";
            left.assign(kTextColumn, ' ');
            line += length + (line[length] == '\n' ? 1 : 0);
        }
    }
    return text + "\nExit status: 0 done, 1 processing error, 2 usage error, 130 interrupted.\n";
}
