// libFuzzer target: the list reader against a plain model of its rules, for any bytes and any
// block size. The first input byte picks the block size (1 to 64), the rest is the file.

#include "list/CListReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Blocks = std::vector<std::vector<std::string>>;

Blocks Model(const std::string& file, std::size_t blockSize)
{
    Blocks blocks;
    std::size_t pos = 0;
    std::string carry;
    bool styleKnown = false, crlf = false;
    for (;;) {
        std::string chunk;
        if (carry.size() < blockSize) {
            chunk = file.substr(pos, blockSize - carry.size());
            pos += chunk.size();
        }
        if (chunk.empty() && carry.empty())
            break;
        std::string data = carry + chunk;
        if (!styleKnown) {
            std::size_t d = data.find_first_of("\r\n");
            crlf = d != std::string::npos && data[d] == '\r';
            styleKnown = true;
        }
        if (chunk.empty())
            data += crlf ? "\r\n" : "\n";
        std::vector<std::string> entries;
        std::size_t start = 0;
        for (std::size_t lf; (lf = data.find('\n', start)) != std::string::npos; start = lf + 1)
            if (lf > start)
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
    {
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
    }
    unlink(name);
    if (got != Model(file, blockSize))
        std::abort();
    return 0;
}
