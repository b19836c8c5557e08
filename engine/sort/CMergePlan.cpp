#include "sort/CMergePlan.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

std::vector<CMergePlan::Step> CMergePlan::Plan(const std::vector<std::uint64_t>& runBytes, std::size_t fanIn)
{
    std::vector<Step> steps;
    const std::size_t n = runBytes.size();
    if (n < 2)
        return steps;
    fanIn = std::max<std::size_t>(fanIn, 2);
    if (n <= fanIn) {
        Step all;
        for (std::size_t i = 0; i < n; ++i) {
            all.inputs.push_back(i);
            all.bytes += runBytes[i];
        }
        steps.push_back(std::move(all));
        return steps;
    }
    // Smallest first; equal sizes in node order, so that neighbouring runs merge together.
    using Node = std::pair<std::uint64_t, std::size_t>;
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
    for (std::size_t i = 0; i < n; ++i)
        queue.push({runBytes[i], i});
    // Every merge but the first takes fanIn files; the first takes what makes the rest come out
    // even, so that the last merge is a full one (the largest files are rewritten only there).
    std::size_t first = (n - 1) % (fanIn - 1);
    std::size_t take = first == 0 ? fanIn : first + 1;
    while (queue.size() > 1) {
        Step step;
        for (std::size_t i = 0; i < take && !queue.empty(); ++i) {
            step.inputs.push_back(queue.top().second);
            step.bytes += queue.top().first;
            queue.pop();
        }
        std::sort(step.inputs.begin(), step.inputs.end());
        queue.push({step.bytes, n + steps.size()});
        steps.push_back(std::move(step));
        take = fanIn;
    }
    return steps;
}

std::uint64_t CMergePlan::BytesWritten(const std::vector<Step>& steps)
{
    std::uint64_t bytes = 0;
    for (const Step& s : steps)
        bytes += s.bytes;
    return bytes;
}
