#include "sort/CRunMerger.h"

#include "core/CEngineError.h"
#include "core/IRemovedLines.h"
#include "list/EmailText.h"
#include "sort/CMergeOutput.h"
#include "sort/CMergeRandom.h"


namespace {

// Tells the progress callback what `out` has taken since the last report.
struct ProgressTicker {
    const std::function<void(std::uint64_t)>& report;
    const CMergeOutput& out;
    std::uint64_t reported = 0;
    void Tick()
    {
        if (!report)
            return;
        std::uint64_t now = out.BytesWritten();
        report(now - reported);
        reported = now;
    }
};

} // namespace

CRunMerger::CRunMerger(ListOrder order, std::size_t bufferSize, std::function<bool()> keepRunning,
                       std::function<void(std::uint64_t)> progress)
    : m_order(order), m_bufferSize(bufferSize), m_keepRunning(std::move(keepRunning)), m_progress(std::move(progress))
{
}

CRunMerger::Result CRunMerger::Merge(const std::vector<CMergeInput>& inputs, CMergeOutput& out, DuplicateRule rule,
                                     const std::string* before, IRemovedLines* removed)
{
    return m_order == ListOrder::ByDomain ? MergeIn<ListOrder::ByDomain>(inputs, out, rule, before, removed)
                                          : MergeIn<ListOrder::ByEmail>(inputs, out, rule, before, removed);
}

std::vector<std::unique_ptr<CRunCursor>> CRunMerger::OpenCursors(const std::vector<CMergeInput>& inputs,
                                                                  ListOrder order, bool numbered) const
{
    std::vector<std::unique_ptr<CRunCursor>> cursors;
    cursors.reserve(inputs.size());
    for (const CMergeInput& in : inputs) {
        cursors.push_back(std::make_unique<CRunCursor>(order, m_bufferSize, numbered));
        cursors.back()->Open(*in.file, *in.name, in.begin, in.end);
    }
    return cursors;
}

template <ListOrder Order>
CRunMerger::Result CRunMerger::MergeIn(const std::vector<CMergeInput>& inputs, CMergeOutput& out, DuplicateRule rule,
                                       const std::string* before, IRemovedLines* removed)
{
    Result result;
    ProgressTicker ticker{m_progress, out};
    // The last line written, its text in the output's buffer (valid until the next Add).
    SortKey last{};
    bool haveLast = false;
    if (before) {
        sortkey::MakeLine(last, before->data(), before->size(), Order, before->data() + before->size());
        haveLast = true;
    }
    auto take = [&](const SortKey& line) {
        if (rule == DuplicateRule::Folded && haveLast && sortkey::SameEmail(line, last)) {
            ++result.dropped;
            if (removed)
                removed->Removed("duplicate", {last.text, last.length}, {line.text, line.length});
            return;
        }
        const char* at = out.Add(line.text, sortkey::LineBytes(line));
        last = line;
        last.text = at;
        haveLast = true;
        ++result.lines;
    };
    result.cancelled = !ForEachInOrder<Order, SortKey>(inputs, take, [&ticker] { ticker.Tick(); });
    if (result.cancelled)
        return result;
    out.Flush();
    ticker.Tick();
    return result;
}

CRunMerger::Result CRunMerger::Shuffle(const std::vector<CMergeInput>& inputs, CMergeOutput& out, CMergeRandom& random)
{
    Result result;
    ProgressTicker ticker{m_progress, out};
    auto cursors = OpenCursors(inputs, ListOrder::Random, false);
    const std::size_t k = cursors.size();

    // Remaining lines per input in a complete binary tree of sums (leaves at size .. 2 size - 1),
    // so that the input holding the r-th remaining line is found in log k steps. Both walks
    // take the same number of steps every time and the descent has no branch: which way it
    // goes is a coin toss the processor could not predict.
    std::size_t size = 1;
    unsigned levels = 0;
    while (size < k) {
        size <<= 1;
        ++levels;
    }
    std::vector<std::uint64_t> tree(2 * size, 0);
    for (std::size_t i = 0; i < k; ++i)
        tree[size + i] = inputs[i].lines;
    for (std::size_t n = size - 1; n >= 1; --n)
        tree[n] = tree[2 * n] + tree[2 * n + 1];
    std::uint64_t remaining = tree[1];
    while (remaining > 0) {
        std::uint64_t r = random.Below(remaining);
        std::size_t node = 1;
        for (unsigned level = 0; level < levels; ++level) {
            const std::uint64_t left = tree[2 * node];
            const std::uint64_t right = -std::uint64_t(left <= r);
            r -= left & right;
            node = 2 * node + (right & 1);
        }
        for (std::size_t n = node; n >= 1; n >>= 1)
            --tree[n];
        --remaining;
        const std::size_t i = node - size; // input i holds the drawn line
        CRunCursor& c = *cursors[i];
        while (!c.HasLine()) {
            if (!c.NeedsRefill())
                throw CEngineError("failed to read file", *inputs[i].name);
            if (!m_keepRunning()) {
                result.cancelled = true;
                return result;
            }
            ticker.Tick();
            c.Refill();
        }
        out.Add(c.Key().text, sortkey::LineBytes(c.Key()));
        ++result.lines;
        c.Advance();
    }
    out.Flush();
    ticker.Tick();
    return result;
}
