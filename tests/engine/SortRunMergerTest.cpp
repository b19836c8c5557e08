// The randomized merge of two runs cut in two halves gives the bytes of the whole merge.

#include "sort/CRunMerger.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SortRunMerger, ShuffleCutGivesTheBytesOfTheWholeMerge)
{
    test::TempDir dir;
    for (std::uint64_t sizeA : {1u, 7u, 300u}) {
        for (std::uint64_t sizeB : {1u, 2u, 500u}) {
            std::string a, b;
            for (std::uint64_t i = 0; i < sizeA; ++i)
                a += "a" + std::to_string(i) + "\n";
            for (std::uint64_t i = 0; i < sizeB; ++i)
                b += "b" + std::to_string(i) + "\n";
            test::WriteFile(dir.File("a"), a);
            test::WriteFile(dir.File("b"), b);
            for (std::uint64_t seed = 1; seed <= 20; ++seed) {
                SCOPED_TRACE(std::to_string(sizeA) + " " + std::to_string(sizeB) + " seed " + std::to_string(seed));
                CRunMerger merger(ListOrder::Random, 16, [] { return true; });
                CRunMerger::Input first{dir.File("a"), sizeA}, second{dir.File("b"), sizeB};
                CMergeRandom random(seed);
                CMergeRandom copy = random;
                {
                    CFile whole;
                    ASSERT_TRUE(whole.CreateWrite(dir.File("whole")));
                    merger.Merge(first, second, whole, CRunMerger::Dedupe::None, &copy);
                }
                CMergeRandom high;
                std::uint64_t takenA, takenB, cutA, cutB;
                merger.FindShuffleCut(first, second, random, high, takenA, takenB, cutA, cutB);
                CRunMerger::Input firstHigh = first, secondHigh = second;
                first.end = firstHigh.begin = cutA;
                second.end = secondHigh.begin = cutB;
                firstHigh.lines -= takenA;
                secondHigh.lines -= takenB;
                {
                    CFile low, rest;
                    ASSERT_TRUE(low.CreateWrite(dir.File("low")));
                    ASSERT_TRUE(rest.CreateWrite(dir.File("high")));
                    merger.Merge(first, second, low, CRunMerger::Dedupe::None, &random);
                    merger.Merge(firstHigh, secondHigh, rest, CRunMerger::Dedupe::None, &high);
                }
                std::string whole = test::ReadFile(dir.File("whole"));
                EXPECT_EQ(test::ReadFile(dir.File("low")) + test::ReadFile(dir.File("high")), whole);
                EXPECT_EQ(whole.size(), a.size() + b.size());
            }
        }
    }
}

} // namespace
