// libFuzzer target: the list reader against a plain model of its rules, for any bytes and any
// block size. The first input byte picks the block size (1 to 64), the rest is the file.

#include "core/CEngineError.h"
#include "list/CListReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Blocks = std::vector<std::vector<std::string>>;

// The detail of the first bad line: a CR followed by anything but a LF within the first
// blockSize - 1 bytes of a line, else a line longer than the block.
std::string BadLine(const std::string& file, std::size_t blockSize)
{
    std::size_t line = 1;
    for (std::size_t start = 0; start < file.size(); ++line) {
        std::size_t lf = file.find('\n', start);
        const std::size_t end = lf == std::string::npos ? file.size() : lf;
        auto where = [&](std::size_t at) {
            return "line " + std::to_string(line) + ", byte " + std::to_string(at + 1);
        };
        for (std::size_t i = start; i + 1 < end && i + 1 - start < blockSize; ++i)
            if (file[i] == '\r')
                return where(i);
        if (end - start > blockSize)
            return where(start);
        start = end + 1;
    }
    return {};
}

Blocks Model(const std::string& file, std::size_t blockSize)
{
    Blocks blocks;
    std::size_t pos = 0;
    std::string carry;
    bool styleKnown = false, crlf = false;
    for (;;) {
        // A carried line that fills the block: only the byte that may end it is read.
        std::string chunk = file.substr(pos, carry.size() < blockSize ? blockSize - carry.size() : 1);
        pos += chunk.size();
        if (chunk.empty() && carry.empty())
            break;
        std::string data = carry + chunk;
        if (!styleKnown) {
            std::size_t d = data.find_first_of("\r\n");
            crlf = d != std::string::npos && data[d] == '\r';
            styleKnown = true;
        }
        if (chunk.empty())
            data += data.back() == '\r' || !crlf ? "\n" : "\r\n";
        std::vector<std::string> entries;
        std::size_t start = 0;
        // Empty lines, a lone CR too, are no entries.
        for (std::size_t lf; (lf = data.find('\n', start)) != std::string::npos; start = lf + 1)
            if (lf > start && data.substr(start, lf - start) != "\r")
                entries.push_back(data.substr(start, lf - start));
        carry = data.substr(start);
        blocks.push_back(entries);
    }
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::size_t blockSize = 1 + data[0] % 64;
    std::string file(reinterpret_cast<const char*>(data + 1), size - 1);

    char name[] = "/tmp/tavro-fuzz-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return 0;
    if (write(fd, file.data(), file.size()) != ssize_t(file.size()))
        std::abort();
    close(fd);

    Blocks got;
    std::string error;
    try {
        CListReader reader;
        reader.Open(name, blockSize);
        while (reader.NextBlock()) {
            std::vector<std::string> entries;
            for (const LineEntry& e : reader.Lines()) {
                if (e.length <= 0 || e.text[e.length] != '\n')
                    std::abort();
                entries.emplace_back(e.text, std::size_t(e.length));
            }
            got.push_back(entries);
        }
    } catch (const CEngineError& e) {
        error = e.Error().reason;
    }
    unlink(name);
    const std::string expectedError = BadLine(file, blockSize);
    if (error != expectedError || (error.empty() && got != Model(file, blockSize)))
        std::abort();
    return 0;
}
