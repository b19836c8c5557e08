// The engine's one letter-case rule (filter, sort, duplicate removal), over every byte.

#include "core/AsciiCase.h"

#include <gtest/gtest.h>

#include <cstdint>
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

    // Eight bytes at once: every byte in every place, beside neighbours that could carry.
    int wrongWord = 0;
    for (int c = 0; c < 256; ++c)
        for (int place = 0; place < 8; ++place)
            for (std::uint64_t around : {0x0000000000000000ull, 0xffffffffffffffffull, 0x7a7a7a7a7a7a7a7aull, 0x6160616061606160ull}) {
                const std::uint64_t word = (around & ~(0xffull << (8 * place))) | (std::uint64_t(c) << (8 * place));
                std::uint64_t expected = 0;
                for (int i = 0; i < 8; ++i)
                    expected |= std::uint64_t(PlainUpper(int(word >> (8 * i)) & 0xff)) << (8 * i);
                wrongWord += ascii::UpperWord(word) != expected;
            }
    EXPECT_EQ(wrongWord, 0);
    EXPECT_TRUE(ascii::EqualFolded("a.Long.Address@Example.ORG", "A.lONG.aDDRESS@eXAMPLE.org", 26));
    EXPECT_FALSE(ascii::EqualFolded("a.Long.Address@Example.ORG", "A.lONG.aDDRESS@eXAMPLE.orh", 26));
    EXPECT_FALSE(ascii::EqualFolded("a.long.address_example.org", "A.LONG.ADDRESS\x7f", 15));

    std::string text = "Mixed@Case.COM \xC3\xA9\xE4 @[\\]^_`{|}~z";
    ascii::ToUpper(text.data(), text.size());
    EXPECT_EQ(text, "MIXED@CASE.COM \xC3\xA9\xE4 @[\\]^_`{|}~Z");
    EXPECT_TRUE(ascii::EqualFolded("User@Example.ORG", "uSER@eXAMPLE.org", 16));
    EXPECT_FALSE(ascii::EqualFolded("a@x_", "A@X\x7F", 4));
}

} // namespace
