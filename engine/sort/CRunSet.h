#pragma once

#include "core/CJobOptions.h"
#include "sort/CMergeInput.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLineArray;
class CListReader;
class CListSource;
class CRunBuilder;
class CRunContext;
class CTempFile;
class IListObserver;

// The runs of one external sort (sort, randomize, the duplicate search) and the files merged
// from them, with the sort's status texts and progress: reads the list in blocks, has a
// CRunBuilder turn each into a run, then merges the runs in the cascade CMergePlan gives, one
// step at a time through the caller's merge. Belongs to the worker thread; AddProgress may be
// called from the second core too.
class CRunSet {
public:
    // A run, or the output of a merge: a byte range of a temporary file. Several runs may share
    // a file when open files are scarce; the file goes when the last of them is merged.
    struct Node {
        std::shared_ptr<CTempFile> file;
        std::string name; // the directory it lives in, for errors
        std::uint64_t begin = 0;
        std::uint64_t bytes = 0;
        std::uint64_t lines = 0;
    };
    // Merges nodes `inputs` into `out` (the cascade's last merge when `isFinal`); false after a
    // cancel.
    using MergeStep = std::function<bool(const std::vector<std::size_t>& inputs, bool isFinal, Node& out)>;

    // order Random: runs shuffled; ByEmail, ByDomain: sorted.
    CRunSet(CRunContext& context, ListOrder order);
    ~CRunSet();

    // "Sorting emails list by parts of N bytes, K part(s) done" (or randomizing).
    std::string PartsText(std::uint64_t done) const;
    // Reads the input into runs through `builder`, `prepare` (when given) seeing each block
    // first. Progress counts the list's bytes `passes` times until the merges are known. False
    // after a cancel.
    bool MakeRuns(CListSource& source, CRunBuilder& builder, std::uint64_t passes,
                  const std::function<void(CLineArray&, const CListReader&)>& prepare = {});
    // Merges the runs in the plan's cascade (at most the fan-in at once, smallest first) through
    // `step`; every step's output becomes a node, the inputs' files go. Progress then counts the
    // merges' bytes and `afterwards` more. Fewer than two runs: nothing to do. False after a
    // cancel.
    bool Cascade(std::uint64_t afterwards, const MergeStep& step);
    // "Merge previously sorted parts" (or randomized), the heading of the merges.
    std::string MergeHeading() const;

    std::size_t Count() const { return m_nodes.size(); }
    const Node& operator[](std::size_t i) const { return m_nodes[i]; }
    const Node& Last() const { return m_nodes.back(); }
    // Nodes `inputs` as the merger reads them.
    std::vector<CMergeInput> Inputs(const std::vector<std::size_t>& inputs) const;
    // The files of nodes `inputs` go once no other node holds them.
    void Release(const std::vector<std::size_t>& inputs);
    // Every file goes.
    void ReleaseAll() { m_nodes.clear(); }

    // Lines read into runs, and lines the runs left out as duplicates.
    // Hands each run, once written, to `observer` (IListObserver::Written): the runs together
    // hold the list the merges will make when they drop no line.
    void CountRunsInto(IListObserver* observer) { m_countRuns = observer; }
    std::uint64_t Lines() const { return m_lines; }
    std::uint64_t Dropped() const { return m_dropped; }

    // Progress: `bytes` more done; Progress also tells the context (this thread only).
    void AddProgress(std::uint64_t bytes) { m_done += bytes; }
    void Progress(std::uint64_t bytes);
    void AddTotal(std::uint64_t bytes) { m_total += bytes; }

private:
    // A new run file, or the last one again when open files run short.
    Node NewRun();

    // Hands a run just written to m_countRuns.
    void CountRun(const Node& run);

    CRunContext& m_context;
    ListOrder m_order;
    std::vector<Node> m_nodes; // runs first, then merge outputs
    std::uint64_t m_maxFiles = 0;
    std::uint64_t m_files = 0;
    std::uint64_t m_lines = 0;
    std::uint64_t m_dropped = 0;
    IListObserver* m_countRuns = nullptr;
    // Bytes read while making runs and merged since, of the whole action's bytes.
    std::atomic<std::uint64_t> m_done{0};
    std::uint64_t m_total = 0;
};
