// The engine's one letter-case rule (filter, sort, duplicate removal), over every byte.

#include "core/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

unsigned char PlainUpper(int c)
{
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

TEST(AsciiCase, OnlyAsciiLettersFold)
{
    int wrongUpper = 0, wrongEqual = 0;
    for (int c = 0; c < 256; ++c) {
        wrongUpper += ascii::Upper(static_cast<unsigned char>(c)) != PlainUpper(c);
        for (int d = 0; d < 256; ++d) {
            const char x = char(c), y = char(d);
            wrongEqual += ascii::EqualFolded(&x, &y, 1) != (PlainUpper(c) == PlainUpper(d));
        }
    }
    EXPECT_EQ(wrongUpper, 0);
    EXPECT_EQ(wrongEqual, 0);

    std::string text = "Mixed@Case.COM \xC3\xA9\xE4 @[\\]^_`{|}~z";
    ascii::ToUpper(text.data(), text.size());
    EXPECT_EQ(text, "MIXED@CASE.COM \xC3\xA9\xE4 @[\\]^_`{|}~Z");
    EXPECT_TRUE(ascii::EqualFolded("User@Example.ORG", "uSER@eXAMPLE.org", 16));
    EXPECT_FALSE(ascii::EqualFolded("a@x_", "A@X\x7F", 4));
}

} // namespace
