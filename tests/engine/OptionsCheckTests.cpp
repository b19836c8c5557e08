// The rules of what a user types (the seed, the email to include) and of a whole set of options.

#include "core/CJobOptionsCheck.h"
#include "core/COptionRules.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

TEST(OptionRules, SeedTakesEverySixtyFourBitValue)
{
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> seeds = {
        {"0", 0},
        {" 7\t", 7},
        {"18446744073709551615", 18446744073709551615u},
        {"018446744073709551615", 18446744073709551615u},
        {"18446744073709551616", std::nullopt},
        {"18446744073709551620", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const auto& [text, value] : seeds)
        EXPECT_EQ(COptionRules::ReadSeed(text), value) << "'" << text << "'";
    // The counts keep their own limit with the same digit reader.
    EXPECT_EQ(COptionRules::ReadCount("18446744073709551615"), std::nullopt);
}

TEST(OptionRules, IncludeAddressIsOneAtWithTextOnBothSides)
{
    const std::string local64(64, 'u');
    const std::string at254 = local64 + "@" + std::string(254 - 65, 'd');
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a@b", true},
        {"first.last+tag@sub.example.org", true},
        {"\"odd\"@x", true}, // the rule is the shape, not RFC 5322
        {"caf\xC3\xA9@x.fr", true},
        {at254, true},
        {at254 + "d", false}, // 255 bytes
        {"", false},
        {"ab", false},
        {"@b", false},
        {"a@", false},
        {"@", false},
        {"a@b@c", false},
        {"a b@c", false},
        {"a@b\tc", false},
        {"a@b\nc@d", false},
        {"a@b\r", false},
    };
    for (const auto& [email, valid] : cases)
        EXPECT_EQ(COptionRules::IsIncludeAddress(email), valid) << "'" << email << "'";
}

TEST(JobOptionsCheck, FirstProblemOfAWholeSet)
{
    using P = CJobOptionsCheck::Problem;
    auto single = [] {
        CJobOptions o;
        o.inputFile = "list";
        o.outputFile = "out";
        o.order = ListOrder::ByEmail;
        return o;
    };
    auto merge = [] {
        CJobOptions o;
        o.merge = true;
        o.mergeFiles = {"a", "b"};
        o.outputFile = "out";
        return o;
    };
    struct Case {
        const char* name;
        std::function<CJobOptions()> make;
        P problem;
    };
    const std::vector<Case> cases = {
        {"single", single, P::None},
        {"replace", [&] { auto o = single(); o.outputFile.clear(); o.replaceInput = true; return o; }, P::None},
        {"kept open", [&] { auto o = single(); o.outputFile.clear(); o.keepResultOpen = true; return o; }, P::None},
        {"no input", [&] { auto o = single(); o.inputFile.clear(); return o; }, P::NoInput},
        {"replace and output", [&] { auto o = single(); o.replaceInput = true; return o; }, P::ReplaceWithOutput},
        {"no target", [&] { auto o = single(); o.outputFile.clear(); return o; }, P::NoTarget},
        {"split kept open", [&] { auto o = single(); o.outputFile.clear(); o.keepResultOpen = true;
                                  o.split = CJobOptions::Split{SplitMode::ByEmails, 5}; return o; }, P::SplitOfKeptResult},
        {"lower-case user names without clean", [&] { auto o = single(); o.lowerCaseUsers = true; return o; },
         P::LowerCaseWithoutClean},
        {"clean, user names lower-cased", [&] { auto o = single(); o.clean = o.lowerCaseUsers = true; return o; },
         P::None},
        {"include address", [&] { auto o = single(); o.include = CJobOptions::Include{"a@b@c", 5}; return o; },
         P::IncludeAddress},
        {"period 0", [&] { auto o = single(); o.include = CJobOptions::Include{"a@b", 0}; return o; }, P::Period},
        {"extract past the count limit", [&] { auto o = single(); o.extractCount = COptionRules::kMaxCount + 1;
                                               return o; }, P::ExtractCount},
        {"part of 0 emails", [&] { auto o = single(); o.split = CJobOptions::Split{SplitMode::ByEmails, 0};
                                   return o; }, P::PartEmails},
        {"largest part", [&] { auto o = single();
                               o.split = CJobOptions::Split{SplitMode::BySize, COptionRules::kMaxPartKilobytes * 1024};
                               return o; }, P::None},
        {"part past the size limit", [&] { auto o = single();
                               o.split = CJobOptions::Split{SplitMode::BySize, COptionRules::kMaxPartKilobytes * 1024 + 1};
                               return o; }, P::PartBytes},
        {"address match without a filter", [&] { auto o = single(); o.filterMatch = FilterMatch::Address; return o; },
         P::MatchWithoutFilter},
        {"keeping without a filter", [&] { auto o = single(); o.keepMatching = true; return o; }, P::MatchWithoutFilter},
        {"record without a removal", [&] { auto o = single(); o.removedFile = "r"; return o; }, P::RemovedWithoutRemoval},
        {"record of a dedupe", [&] { auto o = single(); o.removeDuplicates = true; o.removedFile = "r"; return o; },
         P::None},
        {"record named -", [&] { auto o = single(); o.filterFile = "f"; o.removedFile = "-"; return o; },
         P::RemovedName},
        {"record named as the input", [&] { auto o = single(); o.filterFile = "f"; o.removedFile = "list"; return o; },
         P::RemovedName},
        {"record named as the output", [&] { auto o = single(); o.filterFile = "f"; o.removedFile = "out"; return o; },
         P::RemovedName},
        {"record named as the filter", [&] { auto o = single(); o.filterFile = "f"; o.removedFile = "f"; return o; },
         P::RemovedName},
        {"record named as a part", [&] { auto o = single(); o.filterFile = "f"; o.outputFile = "p.txt";
                                         o.split = CJobOptions::Split{SplitMode::ByEmails, 5};
                                         o.removedFile = "p12.txt"; return o; }, P::RemovedName},
        {"record named near a part", [&] { auto o = single(); o.filterFile = "f"; o.outputFile = "p.txt";
                                           o.split = CJobOptions::Split{SplitMode::ByEmails, 5};
                                           o.removedFile = "p0.txt"; return o; }, P::None},
        {"merge", merge, P::None},
        {"merge to a kept result", [&] { auto o = merge(); o.outputFile.clear(); o.keepResultOpen = true; return o; },
         P::None},
        {"merge and sort", [&] { auto o = merge(); o.order = ListOrder::Random; return o; }, P::MergeExcludesOthers},
        {"merge and dedupe", [&] { auto o = merge(); o.removeDuplicates = true; return o; }, P::MergeExcludesOthers},
        {"merge and filter", [&] { auto o = merge(); o.filterFile = "f"; return o; }, P::MergeExcludesOthers},
        {"merge and a record", [&] { auto o = merge(); o.removedFile = "r"; return o; }, P::MergeExcludesOthers},
        {"merge and clean", [&] { auto o = merge(); o.clean = true; return o; }, P::MergeExcludesOthers},
        {"merge and replace", [&] { auto o = merge(); o.replaceInput = true; return o; }, P::MergeExcludesOthers},
        {"merge without output", [&] { auto o = merge(); o.outputFile.clear(); return o; }, P::MergeWithoutOutput},
        {"merge of one list", [&] { auto o = merge(); o.mergeFiles.pop_back(); return o; }, P::MergeTooFewLists},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CJobOptionsCheck::Check(c.make()), c.problem) << c.name;
}

} // namespace
