#include "sort/CSortAction.h"

#include "core/CEngineError.h"
#include "CFileSystem.h"
#include "CSystemError.h"
#include "list/CListReader.h"
#include "core/CActionResult.h"
#include "core/CRandomGenerator.h"
#include "core/CRunContext.h"
#include "core/CResultsText.h"
#include "sort/CRunMerger.h"
#include "sort/CSortKey.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Runs `mine` here and `other` on a second thread at the same time; the first error wins.
template <class Mine, class Other>
void OnBothCores(Mine&& mine, Other&& other)
{
    std::exception_ptr otherError;
    std::thread helper([&] {
        try {
            other();
        } catch (...) {
            otherError = std::current_exception();
        }
    });
    std::exception_ptr myError;
    try {
        mine();
    } catch (...) {
        myError = std::current_exception();
    }
    helper.join();
    if (myError)
        std::rethrow_exception(myError);
    if (otherError)
        std::rethrow_exception(otherError);
}

template <int Kind>
struct KeyLess {
    bool operator()(const SortKey& a, const SortKey& b) const
    {
        return (Kind == 1 ? sortkey::CompareDomain(a, b) : sortkey::CompareEmail(a, b)) < 0;
    }
};

// How many lines ahead a text is fetched into the cache while a run is written.
constexpr std::size_t kAhead = 12;

// Blocks of fewer lines are sorted and written by one core.
constexpr std::size_t kBothCoresLines = 4096;

// Bucket of a line by its first key bytes, in the order of the keys: a line in a lower bucket
// always sorts first. Entire email: the first two bytes. Domain: whether the domain part's first
// byte is below, equal to or above '@', then the two bytes after the '@' when it is one, else
// the first two bytes.
constexpr std::size_t kBuckets = 3 * 65536;

inline std::size_t Bucket(const LineEntry& e, int kind)
{
    const auto* t = reinterpret_cast<const unsigned char*>(e.text);
    std::size_t n = std::size_t(e.length);
    if (kind == 0)
        return (std::size_t(t[0]) << 8) | (n > 1 ? t[1] : 0);
    std::size_t split = std::size_t(e.key);
    const unsigned char* d = t + split;
    std::size_t dn = n - split;
    if (d[0] == '@')
        return 65536 + ((dn > 1 ? std::size_t(d[1]) << 8 : 0) | (dn > 2 ? d[2] : 0));
    std::size_t group = d[0] < '@' ? 0 : 2;
    return group * 65536 + ((std::size_t(d[0]) << 8) | (dn > 1 ? d[1] : 0));
}

// Keys entries [from, to) into keys[from, to) in order: one counting pass by bucket, keys
// built straight into their bucket's place, then each bucket sorted on its own (it is small
// and stays in the cache).
template <int Kind>
void SortRange(LineEntry* entries, std::size_t from, std::size_t to, SortKey* keys, const char* limit)
{
    std::vector<std::uint32_t> start(kBuckets + 1, 0);
    if (Kind == 1) {
        for (std::size_t i = from; i < to; ++i) {
            const void* at = std::memchr(entries[i].text, '@', std::size_t(entries[i].length));
            entries[i].key = at ? std::int32_t(static_cast<const char*>(at) - entries[i].text) : 0;
        }
    }
    for (std::size_t i = from; i < to; ++i)
        ++start[Bucket(entries[i], Kind) + 1];
    for (std::size_t b = 1; b <= kBuckets; ++b)
        start[b] += start[b - 1];
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    SortKey* out = keys + from;
    for (std::size_t i = from; i < to; ++i) {
        const LineEntry& e = entries[i];
        SortKey& k = out[next[Bucket(e, Kind)]++];
        if (Kind == 1)
            sortkey::MakeDomain(k, e.text, std::uint32_t(e.length), std::uint32_t(e.key), limit);
        else
            sortkey::Make(k, e.text, std::uint32_t(e.length), 0, limit);
    }
    for (std::size_t b = 0; b < kBuckets; ++b) {
        std::uint32_t lo = start[b], hi = start[b + 1];
        if (hi - lo > 1)
            std::sort(out + lo, out + hi, KeyLess<Kind>());
    }
}

struct MergeStats {
    std::uint64_t lines = 0;
    std::uint64_t dropped = 0;
    bool caseNeighbours = false; // neighbours that differ in letter case only
};

// Merges the sorted keys [i, iEnd) and [j, jEnd) and hands each line with its LF to `out`.
// With `dedupe`, a line identical to the one before (`before` for the first) is dropped.
template <class Out>
void WriteMerged(const SortKey* k, std::size_t i, std::size_t iEnd, std::size_t j, std::size_t jEnd, int kind,
                 bool dedupe, const SortKey* before, MergeStats& stats, Out&& out)
{
    const SortKey* last = before;
    auto emit = [&](const SortKey& key) {
        if (dedupe && last && last->length == key.length) {
            if (sortkey::SameText(*last, key)) {
                ++stats.dropped;
                return;
            }
            if (sortkey::EqualFolded(last->text, key.text, key.length))
                stats.caseNeighbours = true;
        }
        out(key.text, std::size_t(key.length) + 1);
        ++stats.lines;
        last = &key;
    };
    while (i < iEnd && j < jEnd) {
        // The texts are met in sorted order: ask for them ahead.
        if (i + kAhead < iEnd)
            __builtin_prefetch(k[i + kAhead].text);
        if (j + kAhead < jEnd)
            __builtin_prefetch(k[j + kAhead].text);
        if (sortkey::Compare(k[j], k[i], kind) < 0)
            emit(k[j++]);
        else
            emit(k[i++]);
    }
    while (i < iEnd)
        emit(k[i++]);
    while (j < jEnd)
        emit(k[j++]);
}

// Writes a run in two parts on both cores: `low` hands its lines to the writer while `high`
// hands the lines behind them into memory (`highBytes` in all); that part follows.
template <class Low, class High>
void WriteInTwoParts(CRunWriter& writer, CFile& file, std::vector<char>& spill, std::size_t highBytes, Low&& low,
                     High&& high)
{
    if (spill.size() < highBytes)
        spill.resize(highBytes);
    char* to = spill.data();
    OnBothCores([&] { low([&writer](const char* p, std::size_t size) { writer.Add(p, size); }); },
                [&] {
                    high([&to](const char* p, std::size_t size) {
                        CopyBytes(to, p, size);
                        to += size;
                    });
                });
    writer.Flush();
    if (!file.Write(spill.data(), std::size_t(to - spill.data())))
        throw CEngineError("failed to write data", {}, CSystemError::Last());
}

// Appends the whole of `from` (written, still open) to `to`, inside the kernel where it can.
void AppendFile(CFile& to, CFile& from, const std::string& name)
{
    std::int64_t size = from.Size();
    if (size < 0)
        throw CEngineError("failed to write data", name, CSystemError::Last());
    bool unsupported = false;
    std::int64_t copied = from.CopyRangeTo(to, 0, std::uint64_t(size), unsupported);
    if (copied < 0)
        throw CEngineError("failed to write data", name, CSystemError::Last());
    // No copy inside the kernel here: the rest through a buffer.
    std::vector<char> buffer(1 << 20);
    for (auto offset = std::uint64_t(copied); offset < std::uint64_t(size);) {
        std::int64_t got = from.ReadAt(buffer.data(), buffer.size(), offset);
        if (got <= 0 || !to.Write(buffer.data(), std::size_t(got)))
            throw CEngineError("failed to write data", name, CSystemError::Last());
        offset += std::uint64_t(got);
    }
}

void CloseRun(CFile& file, const std::string& name)
{
    if (!file.Close())
        throw CEngineError("failed to write data", name, CSystemError::Last());
}

} // namespace

CSortAction::CSortAction(CRunContext& context, ListOrder order)
    : m_context(context), m_order(order), m_kind(order == ListOrder::ByEmail ? 0 : order == ListOrder::ByDomain ? 1 : 2)
{
}

void CSortAction::Run(CActionResult& result)
{
    std::uint64_t count = SortOrRandomizeList();
    result.emails = count;
    result.count = m_duplicates;
    result.duplicatesCounted = m_order != ListOrder::Random && m_context.Options().removeDuplicates;
    result.target = m_replaced;
    // A cancelled sort still reports, with the count it reached (0).
    result.completed = true;
}

void CSortAction::RemoveRunFiles()
{
    while (!m_runFiles.empty()) {
        CFileSystem::RemoveFile(m_runFiles.front());
        m_runFiles.pop_front();
    }
    m_runs.clear();
}

std::uint64_t CSortAction::SortOrRandomizeList()
{
    CRunContext& job = m_context;
    auto progress = [&](std::uint64_t parts) {
        return CResultsText::Format("%s emails list by parts of %zu bytes, %" PRIu64 " part(s) done",
                                    Word("Sorting", "Randomizing"), job.Tuning().listBlockSize, parts);
    };
    job.Info2(progress(0));
    m_runFiles.clear();
    m_replaced.clear();
    m_runs.clear();
    m_duplicates = 0;

    std::uint64_t total = 0;
    try {
        {
            CListReader reader;
            reader.Open(job.InputFile(), job.Tuning().listBlockSize);
            job.Info("Reading strings...");
            std::vector<SortKey> keys;
            std::vector<char> spill;
            while (reader.NextBlock()) {
                if (!job.KeepRunning())
                    break;
                CLineArray& lines = reader.Lines();
                LineEntry* entries = lines.Entries();
                const std::size_t n = lines.Count();
                if (n == 0)
                    continue;
                total += n;
                job.Info2(progress(m_runs.size()));
                job.Info(CResultsText::Format("%zu strings were read, %s...", n,
                                                  Word("sorting", "randomizing")));

                OrderBlock(entries, n, reader.Data() + reader.BlockSize() + 2, keys);
                job.Info(Word("Saving sorted strings into temp file...",
                                  "Saving randomized strings into temp file..."));
                m_runs.push_back(WriteRun(entries, keys.data(), n, spill));
            }
        }
        if (job.KeepRunning())
            MergeRuns();
        if (!job.KeepRunning()) {
            RemoveRunFiles();
            return 0;
        }
    } catch (...) {
        RemoveRunFiles();
        throw;
    }
    job.Info(Word("Sort complete!", "Randomize complete!"));
    return total;
}

void CSortAction::OrderBlock(LineEntry* entries, std::size_t n, const char* limit, std::vector<SortKey>& keys)
{
    if (m_kind == 2) {
        // Fisher-Yates from the job's generator. The partners are drawn a few steps ahead (in
        // the same order) so that their entries are fetched meanwhile.
        constexpr std::size_t kDraws = 16;
        std::size_t partner[kDraws];
        for (std::size_t i = n - 1; i > 0;) {
            std::size_t steps = std::min(kDraws, i);
            for (std::size_t s = 0; s < steps; ++s) {
                partner[s] = std::size_t(m_context.Random().Below(i - s + 1));
                __builtin_prefetch(&entries[partner[s]]);
            }
            for (std::size_t s = 0; s < steps; ++s, --i)
                std::swap(entries[i], entries[partner[s]]);
        }
        return;
    }
    if (keys.size() < n)
        keys.resize(n);
    const int kind = m_kind;
    SortKey* k = keys.data();
    // Each core keys and sorts one half; the halves are merged while the run is written.
    auto half = [=](std::size_t from, std::size_t to) {
        if (kind == 1)
            SortRange<1>(entries, from, to, k, limit);
        else
            SortRange<0>(entries, from, to, k, limit);
    };
    const std::size_t mid = n / 2;
    if (n >= kBothCoresLines) {
        OnBothCores([&] { half(0, mid); }, [&] { half(mid, n); });
    } else {
        half(0, mid);
        half(mid, n);
    }
}

CSortAction::RunFile CSortAction::WriteRun(const LineEntry* entries, const SortKey* k, std::size_t n,
                                           std::vector<char>& spill)
{
    CRunContext& job = m_context;
    const bool dedupe = job.Options().removeDuplicates && m_kind != 2;
    RunFile run{{}, 0, false};
    CFile file;
    MakeRunFile(run.name, file);
    m_runFiles.push_back(run.name);
    CRunWriter writer(file);
    auto toWriter = [&writer](const char* p, std::size_t size) { writer.Add(p, size); };
    const std::size_t mid = n / 2;
    if (m_kind == 2) {
        // The texts are met in shuffled order: asked for ahead.
        auto copy = [entries](std::size_t from, std::size_t to, auto&& out) {
            for (std::size_t i = from; i < to; ++i) {
                if (i + kAhead < to)
                    __builtin_prefetch(entries[i + kAhead].text);
                out(entries[i].text, std::size_t(entries[i].length) + 1);
            }
        };
        if (n >= kBothCoresLines) {
            std::size_t bytes = 0;
            for (std::size_t i = mid; i < n; ++i)
                bytes += std::size_t(entries[i].length) + 1;
            WriteInTwoParts(writer, file, spill, bytes, [&](auto&& out) { copy(0, mid, out); },
                            [&](auto&& out) { copy(mid, n, out); });
        } else {
            copy(0, n, toWriter);
        }
        run.lines = n;
    } else {
        MergeStats low, high;
        if (n >= kBothCoresLines) {
            // The merged order is cut at a line of the first half; lines equal to it all go
            // behind the cut, and the line before the cut decides on the first one behind it.
            const std::size_t cut = mid / 2;
            const int kind = m_kind;
            const SortKey* cut2 = std::lower_bound(k + mid, k + n, k[cut], [kind](const SortKey& x, const SortKey& y) {
                return sortkey::Compare(x, y, kind) < 0;
            });
            const std::size_t cutSecond = std::size_t(cut2 - k);
            const SortKey* before = cut > 0 ? &k[cut - 1] : nullptr;
            if (cutSecond > mid && (!before || sortkey::Compare(k[cutSecond - 1], *before, kind) > 0))
                before = &k[cutSecond - 1];
            std::size_t bytes = 0;
            for (std::size_t i = cut; i < mid; ++i)
                bytes += std::size_t(k[i].length) + 1;
            for (std::size_t i = cutSecond; i < n; ++i)
                bytes += std::size_t(k[i].length) + 1;
            WriteInTwoParts(
                writer, file, spill, bytes,
                [&](auto&& out) { WriteMerged(k, 0, cut, mid, cutSecond, kind, dedupe, nullptr, low, out); },
                [&](auto&& out) { WriteMerged(k, cut, mid, cutSecond, n, kind, dedupe, before, high, out); });
        } else {
            WriteMerged(k, 0, mid, mid, n, m_kind, dedupe, nullptr, low, toWriter);
        }
        run.lines = low.lines + high.lines;
        run.caseNeighbours = low.caseNeighbours || high.caseNeighbours;
        m_duplicates += low.dropped + high.dropped;
    }
    writer.Flush();
    CloseRun(file, run.name);
    return run;
}

void CSortAction::MergeRuns()
{
    CRunContext& job = m_context;
    job.Info2(Word("Merge previously sorted parts", "Merge previously randomized parts"));
    const bool dedupe = job.Options().removeDuplicates && m_kind != 2;

    if (m_runs.empty()) {
        // No entries at all: the target becomes an empty list.
        std::string name;
        CFile file;
        MakeRunFile(name, file);
        m_runFiles.push_back(name);
        CloseRun(file, name);
        m_replaced = job.ReplaceTargetWith(name);
        m_runFiles.clear();
        return;
    }

    // The pairs, in the order a first-in first-out queue of runs gives them: the two oldest are
    // merged and the result joins the back. Node i is run i, then the result of merge i - runs.
    struct Merge {
        std::size_t first, second, out;
        std::size_t left; // runs still queued behind the pair when it is taken
        std::uint64_t seed;
    };
    struct Node {
        std::string name;
        std::uint64_t lines = 0;
        bool ready = false;
    };
    std::vector<Node> nodes;
    for (const RunFile& run : m_runs)
        nodes.push_back({run.name, run.lines, true});
    std::vector<Merge> merges;
    {
        std::deque<std::size_t> queue;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            queue.push_back(i);
        while (queue.size() >= 2) {
            Merge m{};
            m.first = queue.front();
            queue.pop_front();
            m.second = queue.front();
            queue.pop_front();
            m.left = queue.size();
            m.out = nodes.size() + merges.size();
            queue.push_back(m.out);
            merges.push_back(m);
        }
    }
    // Each merge draws from its own generator, seeded in merge order: the output does not
    // depend on which core ran which merge.
    if (m_kind == 2)
        for (Merge& m : merges)
            m.seed = job.Random().Next64();
    nodes.resize(nodes.size() + merges.size());

    // A single run is already in order; only the final duplicate rule may still apply to it.
    if (merges.empty() && dedupe && m_runs.front().caseNeighbours) {
        Merge m{0, std::size_t(-1), 1, 0, 0};
        merges.push_back(m);
        nodes.resize(2);
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::exception_ptr error;
    bool cancelled = false;
    auto keepRunning = [&job] { return job.KeepRunning(); };

    // Takes a temporary file for a merge output; its name joins runFiles at once, so that a
    // failure or a cancel removes it.
    auto newFile = [&](CFile& file) {
        std::string name;
        MakeRunFile(name, file);
        std::lock_guard<std::mutex> lock(mutex);
        m_runFiles.push_back(name);
        return name;
    };
    auto removeFile = [&](const std::string& name) {
        CFileSystem::RemoveFile(name);
        std::lock_guard<std::mutex> lock(mutex);
        auto it = std::find(m_runFiles.begin(), m_runFiles.end(), name);
        if (it != m_runFiles.end())
            m_runFiles.erase(it);
    };

    // Runs merge m into the file already created for it; the inputs go once it is complete.
    // With `split`, a merge of two sorted runs is cut into two halves merged on both cores at
    // once; the second half's file is then appended to the first.
    bool helperBusy = false;
    auto execute = [&](const Merge& m, CFile& out, bool isFinal, bool split, bool onHelper) {
        CRunMerger::Result result;
        try {
            CMergeRandom random(m.seed);
            CRunMerger merger(m_order, job.Tuning().runBlockSize, keepRunning);
            bool single = m.second == std::size_t(-1);
            CRunMerger::Dedupe rule = !dedupe ? CRunMerger::Dedupe::None
                                      : isFinal ? CRunMerger::Dedupe::Folded
                                                : CRunMerger::Dedupe::Identical;
            CRunMerger::Input first{nodes[m.first].name, nodes[m.first].lines};
            CRunMerger::Input second;
            if (!single)
                second = {nodes[m.second].name, nodes[m.second].lines};
            std::uint64_t cutFirst = 0, cutSecond = 0;
            std::string before;
            CMergeRandom randomHigh;
            std::uint64_t takenFirst = 0, takenSecond = 0;
            bool cut = split && !single;
            if (cut && m_kind == 2)
                merger.FindShuffleCut(first, second, random, randomHigh, takenFirst, takenSecond, cutFirst, cutSecond);
            else if (cut)
                cut = merger.FindCut(first.name, second.name, cutFirst, cutSecond, before);
            if (cut) {
                CFile secondOut;
                std::string secondName = newFile(secondOut);
                CRunMerger::Input firstHigh = first, secondHigh = second;
                first.end = firstHigh.begin = cutFirst;
                second.end = secondHigh.begin = cutSecond;
                // Randomize: the first half draws with the whole runs' counts, as the whole
                // merge would; the second half goes on from there.
                firstHigh.lines -= takenFirst;
                secondHigh.lines -= takenSecond;
                CRunMerger::Result high;
                CRunMerger otherMerger(m_order, job.Tuning().runBlockSize, keepRunning);
                OnBothCores([&] { result = merger.Merge(first, second, out, rule, &random); },
                            [&] {
                                high = otherMerger.Merge(firstHigh, secondHigh, secondOut, rule, &randomHigh,
                                                         m_kind != 2 && cutFirst + cutSecond > 0 ? &before : nullptr);
                            });
                result.dropped += high.dropped;
                result.cancelled = result.cancelled || high.cancelled;
                if (!result.cancelled)
                    AppendFile(out, secondOut, secondName);
                secondOut.Close();
                removeFile(secondName);
            } else {
                result = merger.Merge(first, second, out, rule, &random);
            }
            result.lines = nodes[m.first].lines + (single ? 0 : nodes[m.second].lines) - result.dropped;
            CloseRun(out, nodes[m.out].name);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!error)
                error = std::current_exception();
            if (onHelper)
                helperBusy = false;
            changed.notify_all();
            return;
        }
        if (!result.cancelled) {
            for (std::size_t input : {m.first, m.second})
                if (input != std::size_t(-1))
                    removeFile(nodes[input].name);
        }
        std::lock_guard<std::mutex> lock(mutex);
        m_duplicates += result.dropped;
        if (result.cancelled) {
            cancelled = true;
        } else {
            nodes[m.out].lines = result.lines;
            nodes[m.out].ready = true;
        }
        if (onHelper)
            helperBusy = false;
        changed.notify_all();
    };

    // This thread takes the merges in order. A merge goes to the second core when that one is
    // free and the next merge does not wait for this one; a merge that nothing else can run
    // beside is cut in two halves for both cores; otherwise this thread runs it.
    std::thread helper;
    CFile helperOut;
    for (std::size_t index = 0; index < merges.size(); ++index) {
        const Merge& m = merges[index];
        bool isFinal = index + 1 == merges.size();
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] {
                return error || cancelled ||
                       (nodes[m.first].ready && (m.second == std::size_t(-1) || nodes[m.second].ready));
            });
            if (error || cancelled)
                break;
        }
        if (!job.KeepRunning())
            break;
        if (m.second != std::size_t(-1))
            job.Info(CResultsText::Format("Merging 2 temp files, %zu file(s) left...", m.left));
        CFile out;
        try {
            nodes[m.out].name = newFile(out);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            error = std::current_exception();
            break;
        }
        bool nextWaits = isFinal || merges[index + 1].first == m.out || merges[index + 1].second == m.out;
        bool helperFree;
        {
            std::lock_guard<std::mutex> lock(mutex);
            helperFree = !helperBusy;
            if (helperFree && !nextWaits)
                helperBusy = true;
        }
        if (helperFree && helper.joinable())
            helper.join();
        if (helperFree && !nextWaits) {
            helperOut = std::move(out);
            helper = std::thread([&, index] { execute(merges[index], helperOut, false, false, true); });
        } else {
            execute(m, out, isFinal, helperFree, false);
        }
    }
    if (helper.joinable())
        helper.join();
    if (error)
        std::rethrow_exception(error);
    if (cancelled || !job.KeepRunning())
        return;

    const std::string& result = nodes.back().ready ? nodes.back().name : nodes.front().name;
    m_replaced = job.ReplaceTargetWith(result);
    // The moved file is the target now.
    auto it = std::find(m_runFiles.begin(), m_runFiles.end(), result);
    if (it != m_runFiles.end())
        m_runFiles.erase(it);
}

void CSortAction::MakeRunFile(std::string& name, CFile& file)
{
    const std::string& directory = m_context.RunDirectory();
    if (!CFileSystem::CreateTempFile(directory, "tvr", name, &file))
        throw CEngineError("failed to get temp file name", directory, CSystemError::Last());
}
