#include "list/CListReader.h"
#include "core/CEngineError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <random>

namespace {

struct Block {
    std::vector<std::string> entries;
};

// Every block the reader gives for `bytes` with the given block size.
std::vector<Block> ReadAll(const std::string& bytes, std::size_t blockSize)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), bytes);
    CListReader reader;
    reader.Open(dir.File("list"), blockSize);
    std::vector<Block> blocks;
    while (reader.NextBlock()) {
        Block b;
        for (const LineEntry& e : reader.Lines()) {
            // Every entry is followed by its LF in the buffer.
            EXPECT_EQ(e.text[e.length], '\n');
            b.entries.emplace_back(e.text, std::size_t(e.length));
        }
        blocks.push_back(b);
    }
    return blocks;
}

struct ReaderCase {
    const char* name;
    std::string bytes;
    std::size_t blockSize;
    std::vector<std::vector<std::string>> blocks;
};

TEST(ListReader, CutsBlocksIntoEntriesAsTheRulesSay)
{
    const std::vector<ReaderCase> cases = {
        {"empty file", "", 1024, {}},
        {"two LF lines", "jkl\nmno\n", 1024, {{"jkl", "mno"}}},
        {"CR LF then a last line without delimiter", "jkl\r\nmno", 1024, {{"jkl\r"}, {"mno\r"}}},
        {"empty lines: LF style skips them", "\n\njkl\n", 1024, {{"jkl"}}},
        {"empty lines: a lone CR is one too", "\r\n\r\njkl\r\n\r", 1024, {{"jkl\r"}, {}}},
        {"style from the first delimiter: LF", "a\nb\r\nc", 1024, {{"a", "b\r"}, {"c"}}},
        {"no LF, smaller than a block", "abc", 16, {{}, {"abc"}}},
        {"line carried across blocks", "ab\ncdef\ngh\n", 6, {{"ab"}, {"cdef"}, {"gh"}}},
        // A line as long as the block: its LF is read into the room behind the block.
        {"line exactly a block long", "abcd\nef\n", 4, {{}, {"abcd"}, {"ef"}}},
        {"last line exactly a block long", "ab\ncdef", 4, {{"ab"}, {}, {"cdef"}}},
        // A CR that ends the file is the end mark's own: it gets only the LF.
        {"CR at the very end, CR LF style", "a\r\nb\r", 64, {{"a\r"}, {"b\r"}}},
        {"CR at the very end, LF style", "a\nb\r", 64, {{"a"}, {"b\r"}}},
        {"CR LF split between two blocks", "abc\r\nde\r\n", 4, {{}, {"abc\r"}, {"de\r"}}},
    };
    for (const auto& c : cases) {
        auto blocks = ReadAll(c.bytes, c.blockSize);
        std::vector<std::vector<std::string>> got;
        for (const auto& b : blocks)
            got.push_back(b.entries);
        EXPECT_EQ(got, c.blocks) << c.name;
    }
}

// The detail of the error NextBlock raises for `bytes`, or empty when the whole file reads.
std::string ReadError(const std::string& bytes, std::size_t blockSize)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list"), bytes);
    CListReader reader;
    reader.Open(dir.File("list"), blockSize);
    try {
        while (reader.NextBlock()) {
        }
    } catch (const CEngineError& e) {
        EXPECT_EQ(e.Error().text, "line too long or not ended by a line feed");
        EXPECT_EQ(e.Error().file, dir.File("list"));
        return e.Error().reason;
    }
    return {};
}

TEST(ListReader, RefusesAStrayCrAndALineLongerThanTheBlock)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t blockSize;
        const char* detail;
    };
    const std::vector<Case> cases = {
        {"CR-only list", "a\rb\rc\r", 64, "line 1, byte 2"},
        {"CR inside a line", "a@x\n\nb@x\nc\rd@x\n", 64, "line 4, byte 11"},
        {"CR before a CR LF", "a@x\r\r\n", 64, "line 1, byte 4"},
        // The CR is the block's last byte: what follows it makes the line too long first.
        {"CR at the end of a block-long line", "abc\rdef\n", 4, "line 1, byte 1"},
        {"CR in a later block", "abcdefgh\nij\rk\n", 9, "line 2, byte 12"},
        {"CR in the 64-byte chunk's last place", std::string(63, 'x') + "\ry\n", 1024, "line 1, byte 64"},
        {"line one byte longer than the block", "ab\ncdefg\nh\n", 4, "line 2, byte 4"},
        {"no LF at all", "abcdefghij", 4, "line 1, byte 1"},
        {"long line after empty lines", "\n\n\nab\nabcdefghijk\n", 8, "line 5, byte 7"},
        {"a block's worth of NUL bytes", std::string(100, '\0'), 16, "line 1, byte 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadError(c.bytes, c.blockSize), c.detail) << c.name;
}

// The reader's rules written plainly: the detail of the first bad line, else empty; the
// entries joined (each without its LF) when the file is good.
std::string Model(const std::string& bytes, std::size_t blockSize, std::string& joined)
{
    const std::size_t d = bytes.find_first_of("\r\n");
    const bool crlf = d != std::string::npos && bytes[d] == '\r';
    joined.clear();
    std::size_t line = 1;
    for (std::size_t start = 0; start < bytes.size(); ++line) {
        std::size_t lf = bytes.find('\n', start);
        const bool last = lf == std::string::npos;
        const std::string text = bytes.substr(start, (last ? bytes.size() : lf) - start);
        auto where = [&](std::size_t at) {
            return "line " + std::to_string(line) + ", byte " + std::to_string(start + at + 1);
        };
        for (std::size_t i = 0; i + 1 < text.size() && i + 1 < blockSize; ++i)
            if (text[i] == '\r')
                return where(i);
        if (text.size() > blockSize)
            return where(0);
        // A lone CR is an empty line, no entry.
        if (text != "\r") {
            joined += text;
            if (last && crlf && text.back() != '\r')
                joined += '\r';
        }
        start = last ? bytes.size() : lf + 1;
    }
    return {};
}

TEST(ListReader, EntriesCoverTheFileOrTheFirstBadLineIsNamed)
{
    // Random bytes rich in delimiters: joined, the entries give back the file without its LF
    // bytes, a last line completed by the end mark; or the error names the first line that
    // breaks the rules, as a plain model of them finds it.
    std::mt19937 rng(7);
    const char alphabet[] = {'a', 'b', '@', ' ', '\r'};
    int good = 0;
    for (int round = 0; round < 2000; ++round) {
        const bool crlfFile = rng() % 2;
        // Most rounds keep their CRs before a LF, so that good files are common too.
        const bool strayCrs = rng() % 4 == 0;
        std::string bytes;
        const std::size_t lines = rng() % 30;
        for (std::size_t i = 0; i < lines; ++i) {
            const std::size_t n = rng() % 21;
            for (std::size_t j = 0; j < n; ++j) {
                char c = alphabet[rng() % sizeof alphabet];
                bytes += c == '\r' && !strayCrs ? 'a' : c;
            }
            if (i + 1 < lines || rng() % 2)
                bytes += crlfFile ? "\r\n" : "\n";
        }
        const std::size_t blockSize = 16 + rng() % 60;
        std::string expected;
        const std::string expectedError = Model(bytes, blockSize, expected);
        SCOPED_TRACE("round " + std::to_string(round) + " block " + std::to_string(blockSize));
        ASSERT_EQ(ReadError(bytes, blockSize), expectedError);
        if (!expectedError.empty())
            continue;
        ++good;
        std::string got;
        for (const auto& b : ReadAll(bytes, blockSize))
            for (const auto& e : b.entries) {
                EXPECT_FALSE(e.empty());
                EXPECT_LE(e.size(), blockSize);
                got += e;
            }
        EXPECT_EQ(got, expected);
    }
    EXPECT_GT(good, 1000);
}

TEST(ListReader, LinesEndAndEndMarkGiveTheFileBackAndReopenRestarts)
{
    // The complete lines' bytes of every block, less the end mark, are the file.
    test::TempDir dir;
    const std::string bytes = "abc\n\n\ndefgh\r\nij\r";
    test::WriteFile(dir.File("l"), bytes);
    CListReader reader;
    reader.Open(dir.File("l"), 6);
    std::string got;
    while (reader.NextBlock())
        got.append(reader.Data(), reader.LinesEnd() - reader.EndMark());
    EXPECT_EQ(got, bytes);
    EXPECT_TRUE(reader.CrLf() == false);

    reader.Close();
    reader.Open(dir.File("l"), 6);
    ASSERT_TRUE(reader.NextBlock());
    EXPECT_EQ(std::string(reader.Lines()[0].text, 3), "abc");
}

TEST(ListReader, MissingFileAndDirectoryCannotBeOpened)
{
    test::TempDir dir;
    CListReader reader;
    EXPECT_THROW(reader.Open(dir.File("missing"), 64), CEngineError);
    EXPECT_THROW(reader.Open(dir.Path().string(), 64), CEngineError);
    EXPECT_THROW(reader.Open("", 64), CEngineError);
}

} // namespace
