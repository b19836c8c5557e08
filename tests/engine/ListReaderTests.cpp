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
        {"empty lines: CR LF style keeps a lone CR", "\r\n\r\njkl\r\n", 1024, {{"\r", "\r", "jkl\r"}}},
        {"style from the first delimiter: LF", "a\nb\r\nc", 1024, {{"a", "b\r"}, {"c"}}},
        // A block without any LF yields no entry; its bytes come back completed by the next call.
        {"no LF at all: pieces of a block", "abcdefghij", 4, {{}, {"abcd"}, {}, {"efgh"}, {}, {"ij"}}},
        {"no LF, smaller than a block", "abc", 16, {{}, {"abc"}}},
        {"line carried across blocks", "ab\ncdef\ngh\n", 6, {{"ab"}, {"cdef"}, {"gh"}}},
        {"line longer than the block comes in pieces", "abcdefghij\nk\n", 4, {{}, {"abcd"}, {}, {"efgh"}, {"ij"}, {"k"}}},
        {"CR-only file is one line", "a\rb\rc\r", 64, {{}, {"a\rb\rc\r\r"}}},
    };
    for (const auto& c : cases) {
        auto blocks = ReadAll(c.bytes, c.blockSize);
        std::vector<std::vector<std::string>> got;
        for (const auto& b : blocks)
            got.push_back(b.entries);
        EXPECT_EQ(got, c.blocks) << c.name;
    }
}

TEST(ListReader, EntriesCoverTheFileWhateverTheBlockSize)
{
    // Random bytes rich in delimiters: joined with their LF, the entries give back the file
    // without its empty LF lines, a last line completed by the end mark.
    // Lines of up to 20 bytes and blocks of at least 25, so the first block decides the style.
    std::mt19937 rng(7);
    const char alphabet[] = {'a', 'b', '@', ' ', '\r'};
    for (int round = 0; round < 300; ++round) {
        bool crlfFile = rng() % 2;
        std::string bytes;
        std::size_t lines = rng() % 30;
        for (std::size_t i = 0; i < lines; ++i) {
            std::size_t n = rng() % 21;
            for (std::size_t j = 0; j < n; ++j)
                bytes += alphabet[rng() % sizeof alphabet];
            if (i + 1 < lines || rng() % 2)
                bytes += crlfFile ? "\r\n" : "\n";
        }
        std::size_t blockSize = 25 + rng() % 60;

        // Joined, the entries are the file without its LF bytes, a last line without LF
        // completed by a CR in CR LF style; no entry is empty or longer than a block.
        std::string expected;
        for (char c : bytes)
            if (c != '\n')
                expected += c;
        std::size_t firstDelim = bytes.find_first_of("\r\n");
        bool crlf = firstDelim != std::string::npos && bytes[firstDelim] == '\r';
        if (crlf && bytes.back() != '\n')
            expected += '\r';
        std::string got;
        for (const auto& b : ReadAll(bytes, blockSize))
            for (const auto& e : b.entries) {
                EXPECT_FALSE(e.empty());
                EXPECT_LE(e.size(), blockSize + 1);
                got += e;
            }
        EXPECT_EQ(got, expected) << "round " << round << " block " << blockSize;
    }
}

TEST(ListReader, RawReadKeepsTheCarriedLineAndReopenRestarts)
{
    test::TempDir dir;
    test::WriteFile(dir.File("l"), "abc\ndefgh");
    CListReader reader;
    reader.Open(dir.File("l"), 6);
    ASSERT_TRUE(reader.NextBlock());
    ASSERT_EQ(reader.Lines().Count(), 1u);
    ASSERT_TRUE(reader.RawRead());
    EXPECT_EQ(std::string(reader.Data(), reader.Filled()), "defgh");
    EXPECT_FALSE(reader.RawRead());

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
