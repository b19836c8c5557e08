#include "sort/CMergeCut.h"

#include "core/CEngineError.h"
#include "sort/CSortKey.h"

#include "platform/CFile.h"
#include "platform/CSystemError.h"

#include <algorithm>

namespace {

// Reads single lines of a run's range at chosen byte offsets.
class CRunProbe {
public:
    explicit CRunProbe(const CMergeInput& input) : m_in(input) {}

    // The first line that starts at or after `pos` (a line starts at `begin` and after every
    // LF); false when none does before the range's end.
    bool LineFrom(std::uint64_t pos, std::uint64_t& start, std::string& line)
    {
        start = pos <= m_in.begin ? m_in.begin : Find(pos - 1) + 1;
        if (start >= m_in.end)
            return false;
        std::uint64_t lf = Find(start);
        line = Read(start, std::size_t(lf - start));
        return true;
    }
    // The line that ends right in front of the line start `pos` (> begin).
    std::string LineBefore(std::uint64_t pos)
    {
        std::uint64_t end = pos - 1; // its LF
        std::uint64_t begin = end;
        while (begin > m_in.begin) {
            std::size_t n = std::size_t(std::min<std::uint64_t>(begin - m_in.begin, kChunk));
            std::string chunk = Read(begin - n, n);
            std::size_t at = chunk.rfind('\n');
            if (at != std::string::npos) {
                begin = begin - n + at + 1;
                break;
            }
            begin -= n;
        }
        return Read(begin, std::size_t(end - begin));
    }

private:
    static constexpr std::size_t kChunk = 4096;

    // Position of the first LF at or after `pos`; the range's end when there is none.
    std::uint64_t Find(std::uint64_t pos)
    {
        while (pos < m_in.end) {
            std::string chunk = Read(pos, kChunk);
            std::size_t at = chunk.find('\n');
            if (at != std::string::npos)
                return pos + at;
            pos += chunk.size();
        }
        return m_in.end;
    }
    std::string Read(std::uint64_t at, std::size_t n)
    {
        n = std::size_t(std::min<std::uint64_t>(n, m_in.end - std::min(at, m_in.end)));
        std::string data(n, '\0');
        if (n > 0 && m_in.file->ReadAt(data.data(), n, at) != std::int64_t(n))
            throw CEngineError("failed to read file", *m_in.name, CSystemError::Last());
        return data;
    }

    const CMergeInput& m_in;
};

// Lines as read from a run, without their LF (a CR before it stays, and is read as the line end).
int CompareLines(const std::string& a, const std::string& b, ListOrder order)
{
    SortKey ka{}, kb{};
    sortkey::MakeLine(ka, a.data(), a.size(), order, a.data() + a.size());
    sortkey::MakeLine(kb, b.data(), b.size(), order, b.data() + b.size());
    return sortkey::Compare(ka, kb, order);
}

} // namespace

bool CMergeCut::Find(const std::vector<CMergeInput>& inputs, ListOrder order, std::vector<std::uint64_t>& cuts,
                     std::string& before)
{
    // Samples: a few lines spread over each run, each standing for the bytes around it.
    constexpr int kSamples = 8;
    struct Sample {
        std::string line;
        std::uint64_t weight;
    };
    std::vector<Sample> samples;
    std::uint64_t total = 0;
    for (const CMergeInput& in : inputs) {
        CRunProbe probe(in);
        const std::uint64_t size = in.end - in.begin;
        total += size;
        for (int j = 1; j <= kSamples; ++j) {
            std::uint64_t start;
            std::string line;
            if (probe.LineFrom(in.begin + size * std::uint64_t(j) / (kSamples + 1), start, line))
                samples.push_back({std::move(line), size / (kSamples + 1) + 1});
        }
    }
    if (samples.empty())
        return false;
    std::sort(samples.begin(), samples.end(),
              [order](const Sample& a, const Sample& b) { return CompareLines(a.line, b.line, order) < 0; });
    // The weighted median of the samples.
    std::uint64_t seen = 0, half = 0;
    for (const Sample& s : samples)
        half += s.weight;
    half /= 2;
    std::size_t pick = 0;
    while (pick + 1 < samples.size() && seen + samples[pick].weight <= half)
        seen += samples[pick++].weight;
    const std::string& splitter = samples[pick].line;

    // In each run, the first line that does not sort before the splitter.
    cuts.assign(inputs.size(), 0);
    std::uint64_t firstPart = 0;
    bool haveBefore = false;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const CMergeInput& in = inputs[i];
        CRunProbe probe(in);
        std::uint64_t lo = in.begin, hi = in.end, start;
        std::string line;
        while (lo < hi) {
            std::uint64_t mid = lo + (hi - lo) / 2;
            if (!probe.LineFrom(mid, start, line) || CompareLines(line, splitter, order) >= 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        cuts[i] = probe.LineFrom(lo, start, line) ? start : in.end;
        firstPart += cuts[i] - in.begin;
        if (cuts[i] > in.begin) {
            std::string last = probe.LineBefore(cuts[i]);
            if (!haveBefore || CompareLines(last, before, order) > 0)
                before = std::move(last);
            haveBefore = true;
        }
    }
    return firstPart > 0 && firstPart < total;
}
