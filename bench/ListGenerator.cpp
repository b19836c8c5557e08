// tavro-genlist: writes a deterministic, realistic email list (or a domain filter) to stdout.
//
//   tavro-genlist --lines N [--seed S] [--crlf] [--domains D]
//   tavro-genlist --filter-domains K [--seed S] [--domains D]
//   tavro-genlist --suppression K [--seed S] [--domains D] [--from-lines N]
//
// A list draws its domains from a pool of D (default 40000) with a skewed, Zipf-like frequency,
// user names of random letters, digits, dots and dashes, about 2% repeats of earlier lines and
// 1% case variants of them. A filter holds K domain lines: half from the pool's tail, half that
// occur nowhere in any list. A suppression list holds K addresses made like a list's (seed S,
// default 2), with every tenth line of the list `--lines N --seed 1` (N default 1000000) spread
// evenly among them, so that it denies about a tenth of that list.

#include <algorithm>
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
                         "       tavro-genlist --filter-domains K [--seed S] [--domains D]\n"
                         "       tavro-genlist --suppression K [--seed S] [--domains D] [--from-lines N]\n");
    std::exit(2);
}

// The lines of a list, one at a time (without delimiter), as `--lines` writes them.
class ListLines {
public:
    ListLines(const std::vector<std::string>& domains, std::uint64_t seed)
        : m_domains(domains), m_rng(seed), m_logD(std::log(double(domains.size()))), m_recent(4096)
    {
    }

    const std::string& Next()
    {
        const std::size_t domainCount = m_domains.size();
        std::uint64_t roll = m_rng() % 100;
        if (m_count > 4096 && roll < 2) {
            m_line = m_recent[m_rng() % m_recent.size()];
        } else if (m_count > 4096 && roll < 3) {
            m_line = m_recent[m_rng() % m_recent.size()];
            for (char& c : m_line)
                if (c >= 'a' && c <= 'z' && m_rng() % 3 == 0)
                    c = char(c - 32);
        } else {
            // Zipf-like ranks: rank = floor(D^u) - 1 for uniform u gives a heavy head and a long tail.
            auto rank = std::size_t(std::exp(m_unit(m_rng) * m_logD)) - 1;
            if (rank >= domainCount)
                rank = domainCount - 1;
            m_line = RandomWord(m_rng, 3, 14, "abcdefghijklmnopqrstuvwxyz0123456789");
            if (m_rng() % 4 == 0)
                m_line += (m_rng() % 2 ? "." : "_") + RandomWord(m_rng, 2, 8, "abcdefghijklmnopqrstuvwxyz");
            m_line += "@" + m_domains[rank];
        }
        m_recent[m_count % m_recent.size()] = m_line;
        ++m_count;
        return m_line;
    }

private:
    const std::vector<std::string>& m_domains;
    std::mt19937_64 m_rng;
    double m_logD;
    std::uniform_real_distribution<double> m_unit{0.0, 1.0};
    std::vector<std::string> m_recent;
    std::string m_line;
    std::uint64_t m_count = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::uint64_t lines = 0, filterDomains = 0, suppression = 0, fromLines = 1000000, domainCount = 40000;
    std::uint64_t seed = 0; // 0: the mode's default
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
        else if (a == "--suppression")
            suppression = value();
        else if (a == "--from-lines")
            fromLines = value();
        else if (a == "--seed")
            seed = value();
        else if (a == "--domains")
            domainCount = value();
        else if (a == "--crlf")
            crlf = true;
        else
            Usage();
    }
    if ((lines != 0) + (filterDomains != 0) + (suppression != 0) != 1 || domainCount < 4)
        Usage();
    if (seed == 0)
        seed = suppression ? 2 : 1;

    // The pool depends on the domain count only, so lists of any seed share it with a filter.
    std::vector<std::string> domains = MakeDomains(7, domainCount);
    std::string out;
    out.reserve(1 << 20);
    auto flush = [&out] {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };
    auto put = [&](const std::string& line, const char* eol) {
        out += line;
        out += eol;
        if (out.size() > (1 << 20))
            flush();
    };

    if (filterDomains) {
        std::mt19937_64 rng(seed);
        for (std::uint64_t i = 0; i < filterDomains; ++i) {
            if (i % 2 == 0) {
                // From the less frequent half of the pool.
                put(domains[domainCount / 2 + rng() % (domainCount / 2)], "\n");
            } else {
                put(RandomWord(rng, 6, 14, "abcdefghijklmnopqrstuvwxyz0123456789") + ".example", "\n");
            }
        }
    } else if (suppression) {
        // Every tenth line of the list that `--lines fromLines --seed 1` writes.
        std::vector<std::string> picks;
        ListLines listed(domains, 1);
        for (std::uint64_t i = 0; i < fromLines; ++i) {
            const std::string& line = listed.Next();
            if (i % 10 == 0)
                picks.push_back(line);
        }
        const std::uint64_t step = std::max<std::uint64_t>(1, suppression / std::max<std::uint64_t>(1, picks.size()));
        ListLines made(domains, seed);
        std::size_t picked = 0;
        for (std::uint64_t i = 0; i < suppression; ++i)
            put(i % step == 0 && picked < picks.size() ? picks[picked++] : made.Next(), crlf ? "\r\n" : "\n");
    } else {
        ListLines listed(domains, seed);
        for (std::uint64_t i = 0; i < lines; ++i)
            put(listed.Next(), crlf ? "\r\n" : "\n");
    }
    flush();
    return 0;
}
