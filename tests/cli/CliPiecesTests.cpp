// tavro-cli's pieces on their own: the progress line and JSON quoting.

#include "CJsonReport.h"
#include "CProgressLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CliProgressLine, BarPercentageThroughputAndTimeLeft)
{
    struct Case {
        std::uint64_t done, total;
        std::uint32_t actionMs;
        std::size_t width;
        std::string line;
    };
    const std::vector<Case> cases = {
        // No figures from the engine (a pipe): the action and the status text only.
        {0, 0, 5000, 200, "00:01:05  Sorting list by email  Reading strings..."},
        // Before a second has passed: no rate yet.
        {25, 100, 500, 200, "00:01:05  Sorting list by email  [#####...............]  25%  Reading strings..."},
        // 100 MB of 400 MB in 2 s: 50 MB/s and 6 s left.
        {100000000, 400000000, 2000, 200,
         "00:01:05  Sorting list by email  [#####...............]  25%  50 MB/s  00:00:06 left  Reading strings..."},
        {7, 5, 3000, 200, "00:01:05  Sorting list by email  [####################] 100%  0 MB/s  00:00:00 left  Reading strings..."},
        // Cut to the terminal's width, one column spare.
        {0, 0, 0, 20, "00:01:05  Sorting l"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CProgressLine::Compose("Sorting list by email", "Reading strings...", c.done, c.total, c.actionMs,
                                         65000, c.width),
                  c.line);
}

TEST(CliJsonReport, QuotesAnyBytesIntoValidJson)
{
    EXPECT_EQ(CJsonReport::Quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(CJsonReport::Quote(std::string("t\tn\n\x01", 5)), "\"t\\u0009n\\u000a\\u0001\"");
    EXPECT_EQ(CJsonReport::Quote("caf\xC3\xA9 \xE2\x82\xAC"), "\"caf\xC3\xA9 \xE2\x82\xAC\"");
    // Stray and overlong bytes become U+FFFD, one each.
    EXPECT_EQ(CJsonReport::Quote("x\xFFy\xC0\xAFz"), "\"x\xEF\xBF\xBDy\xEF\xBF\xBD\xEF\xBF\xBDz\"");
    EXPECT_EQ(CJsonReport::Quote("\xE2\x82"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

} // namespace
