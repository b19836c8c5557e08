// tavro-genlist: writes a deterministic, realistic email list (or a domain filter) to stdout.
//
//   tavro-genlist --lines N [--seed S] [--crlf] [--domains D]
//   tavro-genlist --filter-domains K [--seed S] [--domains D]
//
// A list draws its domains from a pool of D (default 40000) with a skewed, Zipf-like frequency,
// user names of random letters, digits, dots and dashes, about 2% repeats of earlier lines and
// 1% case variants of them. A filter holds K domain lines: half from the pool's tail, half that
// occur nowhere in any list.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string RandomWord(std::mt19937_64& rng, int minLen, int maxLen, const char* alphabet)
{
    std::size_t n = std::strlen(alphabet);
    int len = minLen + int(rng() % std::uint64_t(maxLen - minLen + 1));
    std::string s;
    for (int i = 0; i < len; ++i)
        s += alphabet[rng() % n];
    return s;
}

std::vector<std::string> MakeDomains(std::uint64_t seed, std::size_t count)
{
    static const char* tlds[] = {"com", "net", "org", "de", "co.uk", "fr", "io", "info", "ru", "com.br"};
    std::mt19937_64 rng(seed ^ 0x9E3779B97F4A7C15ull);
    std::vector<std::string> domains;
    domains.reserve(count);
    domains.push_back("gmail.com");
    domains.push_back("yahoo.com");
    domains.push_back("hotmail.com");
    while (domains.size() < count) {
        std::string d = RandomWord(rng, 4, 12, "abcdefghijklmnopqrstuvwxyz0123456789");
        if (rng() % 5 == 0)
            d += "-" + RandomWord(rng, 2, 6, "abcdefghijklmnopqrstuvwxyz");
        d += ".";
        d += tlds[rng() % 10];
        domains.push_back(d);
    }
    return domains;
}

void Usage()
{
    std::fprintf(stderr, "usage: tavro-genlist --lines N [--seed S] [--crlf] [--domains D]\n"
                         "       tavro-genlist --filter-domains K [--seed S] [--domains D]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    std::uint64_t lines = 0, filterDomains = 0, seed = 1, domainCount = 40000;
    bool crlf = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::uint64_t {
            if (i + 1 >= argc)
                Usage();
            return std::strtoull(argv[++i], nullptr, 10);
        };
        if (a == "--lines")
            lines = value();
        else if (a == "--filter-domains")
            filterDomains = value();
        else if (a == "--seed")
            seed = value();
        else if (a == "--domains")
            domainCount = value();
        else if (a == "--crlf")
            crlf = true;
        else
            Usage();
    }
    if ((lines == 0) == (filterDomains == 0) || domainCount < 4)
        Usage();

    // The pool depends on the domain count only, so lists of any seed share it with a filter.
    std::vector<std::string> domains = MakeDomains(7, domainCount);
    std::mt19937_64 rng(seed);
    std::string out;
    out.reserve(1 << 20);
    auto flush = [&out] {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };

    if (filterDomains) {
        for (std::uint64_t i = 0; i < filterDomains; ++i) {
            if (i % 2 == 0) {
                // From the less frequent half of the pool.
                out += domains[domainCount / 2 + rng() % (domainCount / 2)];
            } else {
                out += RandomWord(rng, 6, 14, "abcdefghijklmnopqrstuvwxyz0123456789") + ".example";
            }
            out += '\n';
            if (out.size() > (1 << 20))
                flush();
        }
        flush();
        return 0;
    }

    // Zipf-like ranks: rank = floor(D^u) - 1 for uniform u gives a heavy head and a long tail.
    const double logD = std::log(double(domainCount));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::string> recent(4096);
    const char* eol = crlf ? "\r\n" : "\n";
    for (std::uint64_t i = 0; i < lines; ++i) {
        std::string line;
        std::uint64_t roll = rng() % 100;
        if (i > 4096 && roll < 2) {
            line = recent[rng() % recent.size()];
        } else if (i > 4096 && roll < 3) {
            line = recent[rng() % recent.size()];
            for (char& c : line)
                if (c >= 'a' && c <= 'z' && rng() % 3 == 0)
                    c = char(c - 32);
        } else {
            auto rank = std::size_t(std::exp(unit(rng) * logD)) - 1;
            if (rank >= domainCount)
                rank = domainCount - 1;
            line = RandomWord(rng, 3, 14, "abcdefghijklmnopqrstuvwxyz0123456789");
            if (rng() % 4 == 0)
                line += (rng() % 2 ? "." : "_") + RandomWord(rng, 2, 8, "abcdefghijklmnopqrstuvwxyz");
            line += "@" + domains[rank];
        }
        recent[i % recent.size()] = line;
        out += line;
        out += eol;
        if (out.size() > (1 << 20))
            flush();
    }
    flush();
    return 0;
}
