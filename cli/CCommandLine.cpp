#include "CCommandLine.h"

#include <cctype>
#include <getopt.h>

namespace {

enum : int {
    kReplace = 1000,
    kFilter,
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
};

std::string Trim(const std::string& text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

} // namespace

std::optional<std::int64_t> CCommandLine::ReadNumber(const std::string& text)
{
    std::string digits = Trim(text);
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 2147483647)
        return std::nullopt;
    return value;
}

bool CCommandLine::Parse(int argc, char** argv, std::string& error)
{
    static const option kOptions[] = {
        {"output", required_argument, nullptr, 'o'},
        {"quiet", no_argument, nullptr, 'q'},
        {"replace", no_argument, nullptr, kReplace},
        {"filter", required_argument, nullptr, kFilter},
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
    optind = 0;
    opterr = 0;
    bool sawOutput = false;
    for (;;) {
        int longIndex = 0;
        int c = getopt_long(argc, argv, "+o:q", kOptions, &longIndex);
        if (c == -1)
            break;
        std::string arg = optarg ? optarg : "";
        switch (c) {
        case 'o':
            output = arg;
            sawOutput = true;
            break;
        case 'q':
            quiet = true;
            break;
        case kReplace:
            replace = true;
            break;
        case kFilter:
            filterFile = arg;
            break;
        case kSort:
            if (arg == "email")
                sortKind = 0;
            else if (arg == "domain")
                sortKind = 1;
            else {
                error = "--sort takes 'email' or 'domain', not '" + arg + "'";
                return false;
            }
            break;
        case kRandomize:
            if (sortKind && *sortKind != 2) {
                error = "--randomize and --sort exclude each other";
                return false;
            }
            sortKind = 2;
            break;
        case kDedupe:
            dedupe = true;
            break;
        case kInclude:
            includeEmail = Trim(arg);
            if (includeEmail->empty()) {
                error = "--include: Please enter email";
                return false;
            }
            break;
        case kEvery:
            every = ReadNumber(arg);
            if (!every) {
                error = "--every: Please enter correct period (number of messages)";
                return false;
            }
            break;
        case kExtract:
            extract = ReadNumber(arg);
            if (!extract) {
                error = "--extract: Please enter valid number of emails to extract)";
                return false;
            }
            break;
        case kSplitCount:
            splitCount = ReadNumber(arg);
            if (!splitCount) {
                error = "--split-count: Please enter valid number of emails per part";
                return false;
            }
            break;
        case kSplitSize:
            splitSizeKb = ReadNumber(arg);
            if (!splitSizeKb || *splitSizeKb > 2097151) {
                error = "--split-size: Please enter valid number of bytes per part";
                return false;
            }
            break;
        case kSeed: {
            std::string digits = Trim(arg);
            if (digits.empty() || digits.size() > 19 ||
                digits.find_first_not_of("0123456789") != std::string::npos) {
                error = "--seed takes a non-negative whole number";
                return false;
            }
            seed = std::stoull(digits);
            break;
        }
        case kMerge:
            merge = true;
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
    for (int i = optind; i < argc; ++i)
        inputs.emplace_back(argv[i]);

    if (dedupe && (!sortKind || *sortKind == 2)) {
        error = "--dedupe works only with --sort";
        return false;
    }
    if (includeEmail.has_value() != every.has_value()) {
        error = "--include and --every go together";
        return false;
    }
    if (splitCount && splitSizeKb) {
        error = "--split-count and --split-size exclude each other";
        return false;
    }
    if (merge) {
        if (filterFile || sortKind || includeEmail || extract || splitCount || splitSizeKb || replace) {
            error = "--merge takes no other action and no --replace";
            return false;
        }
        if (!sawOutput || output.empty()) {
            error = "--merge needs -o FILE";
            return false;
        }
        if (inputs.size() < 2) {
            error = "--merge needs at least two lists";
            return false;
        }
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
    if (!filterFile && !sortKind && !includeEmail && !extract && !splitCount && !splitSizeKb) {
        error = "choose at least one action (--filter, --sort, --randomize, --include, --extract, --split-count, --split-size)";
        return false;
    }
    if (replace && sawOutput) {
        error = "-o and --replace exclude each other";
        return false;
    }
    if (!replace && (!sawOutput || output.empty())) {
        error = "-o FILE is required unless --replace is given";
        return false;
    }
    return true;
}
