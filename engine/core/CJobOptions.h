#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a list is rearranged: kept as it is, sorted, or shuffled.
enum class ListOrder { Unchanged, ByEmail, ByDomain, Random };

// How a list is cut into parts.
enum class SplitMode { ByEmails, BySize };

// What a filter line is compared with (ASCII letters folded, blanks at both ends of the email
// and of the filter line left out): any part of the email, the whole email, the email's domain
// or one of its parent domains, the email's user name.
enum class FilterMatch { Substring, Address, Domain, User };

// Sizes a run works with. Not a user's choice: tests make the blocks tiny to reach every
// boundary, and may send the temporary files to a directory of their own.
struct CJobTuning {
    static constexpr std::size_t kListBlockSize = 20971520;
    static constexpr std::size_t kFilterBlockSize = 10485760;
    static constexpr std::size_t kMergeMemory = std::size_t(128) << 20;
    static constexpr std::size_t kMergeFanIn = 128;

    std::size_t listBlockSize = kListBlockSize;
    std::size_t filterBlockSize = kFilterBlockSize;
    // The read buffers of one merge together, and the most runs it takes at once (at least
    // 1 MiB a run by default: 128 runs, a list of 2.5 GB, merge in one pass).
    std::size_t mergeMemory = kMergeMemory;
    std::size_t mergeFanIn = kMergeFanIn;
    // Sorted merges of at least this many bytes are cut in two parts merged on both cores.
    std::uint64_t cutMergeBytes = std::uint64_t(4) << 20;
    // Domains the report counts exactly before its counts become estimates (k of its table).
    std::size_t reportDomains = 65536;
    // Where the temporary files that replace a target go; empty: the rule beside the target.
    std::string tempDirectory;
};

// What the user chose: the files, the actions and their parameters. Plain data filled once by a
// front end (through COptionRules for the numbers and names) and read-only while a run lasts.
struct CJobOptions {
    struct Include {
        std::string email;
        std::uint64_t period = 1; // emails between two insertions
    };
    struct Split {
        SplitMode mode = SplitMode::ByEmails;
        std::uint64_t size = 1; // emails, or bytes, in a part
    };

    // Merge mode when true: mergeFiles are concatenated into outputFile, nothing else runs.
    bool merge = false;
    // The final list replaces no file but is handed to the front end, open, in the report
    // (tavro-cli -o -); outputFile is unused and temporary files go to runDirectory. The list
    // between two steps is then an unnamed file too. Not with split, which names files.
    bool keepResultOpen = false;
    std::string inputFile;
    // The result when not replacing the input; in merge mode the merged list.
    std::string outputFile;
    bool replaceInput = false;

    // Clean up and check every email first: blanks and wrappings removed, the domain
    // lower-cased, what is no address dropped. With lowerCaseUsers the user names too (only
    // with clean).
    bool clean = false;
    bool lowerCaseUsers = false;
    std::optional<std::string> filterFile;
    FilterMatch filterMatch = FilterMatch::Substring;
    // The filter keeps the matching emails and drops the others.
    bool keepMatching = false;
    // Every email that the filter or a duplicate removal drops is written there, with its
    // reason; placed when the run's result is (tavro-cli --removed).
    std::optional<std::string> removedFile;
    ListOrder order = ListOrder::Unchanged;
    // With a sort: drop a line equal (letter case aside) to the one kept before it. Without a
    // sort: drop later copies and keep the list's order (before a shuffle, if any).
    bool removeDuplicates = false;
    std::optional<Include> include;
    std::optional<std::uint64_t> extractCount;
    std::optional<Split> split;
    std::vector<std::string> mergeFiles;
    // Report on the list the run produces: its emails, distinct domains and largest domains
    // (CJobReport::list). Without an action: report on the input, which is read once, and
    // write nothing.
    bool report = false;

    // Fixed seed for the random choices (tests, tavro-cli --seed); the clock otherwise.
    std::optional<std::uint64_t> seed;
    // Where run files and spools go (tavro-cli -T); empty: the temporary directory.
    std::string runDirectory;
    // What the filter action's matcher may hold at once, whatever the mode (tavro-cli
    // --filter-memory); a bigger filter is applied in parts. The list and filter blocks, their
    // entry arrays and the writer's queue are fixed and come on top (some 62 MiB).
    std::uint64_t filterMemoryBudget = kDefaultFilterMemory;

    CJobTuning tuning;

    // 1 GiB less the filter's fixed blocks (64 MiB) and 128 MiB for the rest of the process:
    // code, libraries, stacks and the front end (tavro-cli about 4 MiB, the wizard some 30 to
    // 80 MiB), and entry arrays that grow past their first allocation on lists of lines shorter
    // than 20 bytes.
    static constexpr std::uint64_t kDefaultFilterMemory = std::uint64_t(832) << 20;
};
