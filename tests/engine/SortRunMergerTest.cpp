// The pieces of the sort's merging: the merge plan, the k-way merge against a plain sort, the
// cut of a merge into two parts, and the randomized merge's draws.

#include "sort/CMergeCut.h"
#include "sort/CMergeOutput.h"
#include "sort/CMergePlan.h"
#include "sort/CMergeRandom.h"
#include "sort/CRunMerger.h"
#include "PlainOrder.h"
#include "TestSupport.h"

#include "platform/CFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

namespace {

using Step = CMergePlan::Step;

std::vector<std::vector<std::size_t>> Inputs(const std::vector<Step>& steps)
{
    std::vector<std::vector<std::size_t>> out;
    for (const Step& s : steps)
        out.push_back(s.inputs);
    return out;
}

TEST(MergePlan, TableOfRunCounts)
{
    struct Case {
        std::vector<std::uint64_t> sizes;
        std::size_t fanIn;
        std::vector<std::vector<std::size_t>> steps;
        std::uint64_t written;
    };
    const std::vector<Case> cases = {
        {{}, 4, {}, 0},
        {{10}, 4, {}, 0},
        {{10, 20}, 4, {{0, 1}}, 30},
        {{10, 10, 10, 10}, 4, {{0, 1, 2, 3}}, 40},
        // fan-in + 1: the two smallest first, then one full merge.
        {{10, 10, 10, 10, 10}, 4, {{0, 1}, {2, 3, 4, 5}}, 20 + 50},
        // The smallest go first, whatever their place.
        {{50, 5, 40, 6, 30}, 4, {{1, 3}, {0, 2, 4, 5}}, 11 + 131},
        // Two-way merges: a Huffman tree.
        {{1, 2, 3, 4}, 2, {{0, 1}, {2, 4}, {3, 5}}, 3 + 6 + 10},
        // Seven runs, three at a time: 7 - 1 is a multiple of 2, every merge is full.
        {{1, 1, 1, 1, 1, 1, 1}, 3, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, 3 + 3 + 7},
    };
    for (const Case& c : cases) {
        auto steps = CMergePlan::Plan(c.sizes, c.fanIn);
        EXPECT_EQ(Inputs(steps), c.steps) << c.sizes.size() << " runs, fan-in " << c.fanIn;
        EXPECT_EQ(CMergePlan::BytesWritten(steps), c.written);
    }
}

TEST(MergePlan, ManyRunsAreEachRewrittenAsFewTimesAsPossible)
{
    // 1,200 equal runs (a billion lines) at fan-in 128: every run is merged into a file once
    // more at most before the last merge, and no merge takes more than the fan-in.
    std::vector<std::uint64_t> sizes(1200, 100);
    auto steps = CMergePlan::Plan(sizes, 128);
    std::vector<int> merges(1200 + steps.size(), 0);
    for (std::size_t s = 0; s < steps.size(); ++s) {
        EXPECT_LE(steps[s].inputs.size(), 128u);
        for (std::size_t in : steps[s].inputs)
            ++merges[in];
    }
    for (int m : merges)
        EXPECT_LE(m, 1);
    EXPECT_LT(CMergePlan::BytesWritten(steps), 2 * 1200 * 100u);
    EXPECT_EQ(steps.back().bytes, 1200 * 100u);
}

// Runs written to files of a temporary directory, and merged through the merger.
struct Runs {
    test::TempDir dir;
    std::vector<CFile> files;
    std::vector<std::string> names;
    std::vector<CMergeInput> inputs;

    void Add(const std::vector<std::string>& lines)
    {
        std::string bytes;
        for (const auto& l : lines)
            bytes += l + "\n";
        names.push_back(dir.File("run" + std::to_string(names.size())));
        test::WriteFile(names.back(), bytes);
        files.emplace_back();
        EXPECT_TRUE(files.back().OpenRead(names.back()));
        inputs.push_back({nullptr, nullptr, 0, bytes.size(), lines.size()});
    }
    // The files' addresses are final once every run is added.
    std::vector<CMergeInput>& Inputs()
    {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            inputs[i].file = &files[i];
            inputs[i].name = &names[i];
        }
        return inputs;
    }
};

std::string Merge(const std::vector<CMergeInput>& inputs, ListOrder order, DuplicateRule rule, const std::string& path,
                  std::size_t buffer, const std::string* before = nullptr)
{
    CFile out;
    EXPECT_TRUE(out.CreateWrite(path));
    CMergeOutput output(out, path);
    CRunMerger merger(order, buffer, [] { return true; });
    merger.Merge(inputs, output, rule, before);
    out.Close();
    return test::ReadFile(path);
}

// Lines of letters in both cases and '@', some ending in CR, sorted in `order`.
std::vector<std::string> RandomLines(std::mt19937& rng, std::size_t n, ListOrder order)
{
    const char* alphabet = "aAbB@.x";
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < n; ++i) {
        std::string s;
        for (std::size_t j = 0, len = 1 + rng() % 30; j < len; ++j)
            s += alphabet[rng() % 7];
        if (rng() % 5 == 0)
            s += '\r';
        lines.push_back(s);
    }
    return plain::Sorted(lines, order);
}

TEST(RunMerger, ManyRunsEqualAPlainSortAndTheCutPartsEqualTheWhole)
{
    std::mt19937 rng(5);
    for (ListOrder order : {ListOrder::ByEmail, ListOrder::ByDomain}) {
        for (std::size_t k : {1u, 2u, 7u, 40u}) {
            Runs runs;
            std::vector<std::string> all;
            for (std::size_t r = 0; r < k; ++r) {
                auto lines = RandomLines(rng, rng() % 60, order);
                all.insert(all.end(), lines.begin(), lines.end());
                runs.Add(lines);
            }
            all = plain::Sorted(all, order);
            std::string expected, deduplicated;
            for (const auto& l : all)
                expected += l + "\n";
            for (const auto& l : plain::FirstOfEach(all))
                deduplicated += l + "\n";
            auto& inputs = runs.Inputs();
            for (std::size_t buffer : {16u, 64u, 100000u}) {
                SCOPED_TRACE(std::to_string(k) + " runs, buffer " + std::to_string(buffer) +
                             (order == ListOrder::ByDomain ? ", by domain" : ""));
                EXPECT_EQ(Merge(inputs, order, DuplicateRule::Keep, runs.dir.File("whole"), buffer), expected);
                EXPECT_EQ(Merge(inputs, order, DuplicateRule::Folded, runs.dir.File("whole"), buffer), deduplicated);
                std::vector<std::uint64_t> cuts;
                std::string before;
                if (!CMergeCut::Find(inputs, order, cuts, before))
                    continue;
                auto low = inputs, high = inputs;
                for (std::size_t i = 0; i < inputs.size(); ++i)
                    low[i].end = high[i].begin = cuts[i];
                std::string first = Merge(low, order, DuplicateRule::Keep, runs.dir.File("low"), buffer);
                std::string second = Merge(high, order, DuplicateRule::Keep, runs.dir.File("high"), buffer, &before);
                EXPECT_FALSE(first.empty());
                EXPECT_FALSE(second.empty());
                EXPECT_EQ(first + second, expected);
                // The line before the cut is the greatest of the first part.
                EXPECT_EQ(before + "\n", first.substr(first.rfind('\n', first.size() - 2) + 1));
                // The line before the cut decides on the first ones behind it.
                EXPECT_EQ(Merge(low, order, DuplicateRule::Folded, runs.dir.File("low"), buffer) +
                              Merge(high, order, DuplicateRule::Folded, runs.dir.File("high"), buffer, &before),
                          deduplicated);
            }
        }
    }
}

TEST(RunMerger, FoldedDuplicatesAcrossRunsAndTheCut)
{
    Runs runs;
    runs.Add({"A@x", "B@y", "b@y", "c@z"});
    runs.Add({"a@x\r", "b@y", "C@z"});
    runs.Add({"A@x", "B@y\r", "c@z"});
    auto& inputs = runs.Inputs();
    // In sorted order "A@x A@x a@x\r B@y B@y\r b@y b@y C@z c@z c@z": equal emails are
    // neighbours, and the first of each stays.
    EXPECT_EQ(Merge(inputs, ListOrder::ByEmail, DuplicateRule::Folded, runs.dir.File("f"), 16), "A@x\nB@y\nC@z\n");
    EXPECT_EQ(Merge(inputs, ListOrder::ByEmail, DuplicateRule::Keep, runs.dir.File("k"), 16),
              "A@x\nA@x\na@x\r\nB@y\nB@y\r\nb@y\nb@y\nC@z\nc@z\nc@z\n");
    // Any cut with the line before it gives the same.
    std::vector<std::uint64_t> cuts;
    std::string before;
    ASSERT_TRUE(CMergeCut::Find(inputs, ListOrder::ByEmail, cuts, before));
    auto low = inputs, high = inputs;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        low[i].end = high[i].begin = cuts[i];
    EXPECT_EQ(Merge(low, ListOrder::ByEmail, DuplicateRule::Folded, runs.dir.File("l"), 16) +
                  Merge(high, ListOrder::ByEmail, DuplicateRule::Folded, runs.dir.File("h"), 16, &before),
              "A@x\nB@y\nC@z\n");
}

TEST(RunMerger, ShuffleTakesEachRunInProportionToWhatItHasLeft)
{
    // Runs of 1, 2 and 5 lines: the first output line comes from each with probability 1/8,
    // 2/8 and 5/8, and the last one too. A merge that picked a run with equal chances, or the
    // first run first, fails this by far.
    Runs runs;
    runs.Add({"a0"});
    runs.Add({"b0", "b1"});
    runs.Add({"c0", "c1", "c2", "c3", "c4"});
    auto& inputs = runs.Inputs();
    const int kTrials = 2000;
    std::map<char, int> first, last;
    for (int t = 0; t < kTrials; ++t) {
        CFile out;
        ASSERT_TRUE(out.CreateWrite(runs.dir.File("out")));
        CMergeOutput output(out, "out");
        CRunMerger merger(ListOrder::Random, 16, [] { return true; });
        CMergeRandom random(std::uint64_t(t) * 7919 + 1);
        auto result = merger.Shuffle(inputs, output, random);
        out.Close();
        ASSERT_EQ(result.lines, 8u);
        std::string text = test::ReadFile(runs.dir.File("out"));
        ASSERT_EQ(text.size(), 24u);
        ++first[text[0]];
        ++last[text[21]];
    }
    for (const auto* counts : {&first, &last}) {
        double chi2 = 0;
        for (auto [run, share] : std::map<char, double>{{'a', 1.0 / 8}, {'b', 2.0 / 8}, {'c', 5.0 / 8}}) {
            double expected = kTrials * share;
            double got = counts->count(run) ? counts->at(run) : 0;
            chi2 += (got - expected) * (got - expected) / expected;
        }
        // 2 degrees of freedom: 13.82 is the 0.1 % critical value.
        EXPECT_LT(chi2, 13.82);
    }
}

} // namespace
