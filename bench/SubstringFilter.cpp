// tavro-substring-filter FILTER LIST: writes the lines of LIST that contain no line of FILTER,
// by the filter rule and nothing cleverer, to check tavro-cli --filter on filters too big for
// grep -F. A filter line loses one trailing CR and the spaces at both ends, blank ones take no
// part; a list line loses one trailing CR for the comparison and is kept whole; ASCII letters
// compare without case; empty lines are dropped. Every substring of a list line whose length
// some filter line has is looked up in a set of 64-bit hashes of the filter lines (a false hit
// is as likely as two lines sharing a 64-bit hash). Kept lines end with LF.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kSeed = 1469598103934665603ull;

std::uint64_t Step(std::uint64_t h, unsigned char c)
{
    return (h ^ c) * 1099511628211ull;
}

std::uint64_t Final(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h | 1; // never 0, the free slot
}

unsigned char Upper(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavro-substring-filter FILTER LIST\n");
        return 2;
    }
    std::vector<std::uint64_t> hashes;
    std::vector<bool> lengths;
    {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::perror(argv[1]);
            return 1;
        }
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::size_t b = line.find_first_not_of(' ');
            if (b == std::string::npos)
                continue;
            std::size_t e = line.find_last_not_of(' ');
            std::uint64_t h = kSeed;
            for (std::size_t i = b; i <= e; ++i)
                h = Step(h, Upper(static_cast<unsigned char>(line[i])));
            hashes.push_back(Final(h));
            std::size_t n = e - b + 1;
            if (lengths.size() <= n)
                lengths.resize(n + 1);
            lengths[n] = true;
        }
    }
    std::size_t slots = 16;
    while (slots < 2 * hashes.size())
        slots *= 2;
    std::vector<std::uint64_t> set(slots, 0);
    for (std::uint64_t h : hashes) {
        std::size_t s = h & (slots - 1);
        while (set[s] != 0 && set[s] != h)
            s = (s + 1) & (slots - 1);
        set[s] = h;
    }
    hashes = {};
    auto contains = [&](std::uint64_t h) {
        for (std::size_t s = h & (slots - 1);; s = (s + 1) & (slots - 1)) {
            if (set[s] == h)
                return true;
            if (set[s] == 0)
                return false;
        }
    };

    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::perror(argv[2]);
        return 1;
    }
    std::string line, out;
    while (std::getline(in, line)) {
        std::size_t n = line.size();
        if (n > 0 && line[n - 1] == '\r')
            --n;
        if (n == 0)
            continue;
        bool denied = false;
        for (std::size_t i = 0; i < n && !denied; ++i) {
            std::uint64_t h = kSeed;
            for (std::size_t j = i; j < n && j - i + 1 < lengths.size(); ++j) {
                h = Step(h, Upper(static_cast<unsigned char>(line[j])));
                if (lengths[j - i + 1] && contains(Final(h))) {
                    denied = true;
                    break;
                }
            }
        }
        if (!denied) {
            out += line;
            out += '\n';
            if (out.size() > (1 << 20)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
