#include "sort/CRunBuilder.h"

#include "core/CEngineError.h"
#include "list/EmailText.h"
#include "sort/BothCores.h"
#include "sort/CMergeOutput.h"
#include "sort/CMergeRandom.h"
#include "sort/CRunWriter.h"
#include "sort/CopyBytes.h"

#include "platform/CFile.h"
#include "platform/CSystemError.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// How many lines ahead a text is fetched into the cache while a run is written.
constexpr std::size_t kAhead = 12;

// The email of an entry: its line without the CR before the LF.
inline std::uint32_t EmailOf(const LineEntry& e)
{
    return std::uint32_t(emailtext::EmailLength(e.text, std::size_t(e.length)));
}

template <ListOrder Order>
inline std::size_t BucketOf(const LineEntry& e)
{
    // By email only the first two bytes count: a line of three bytes or more has an email of
    // two at least, and its end need not be read.
    const std::size_t email = Order == ListOrder::ByEmail && e.length > 2 ? std::size_t(e.length) : EmailOf(e);
    return sortkey::Bucket<Order>(e.text, email, std::size_t(e.at));
}

// Keys entries [from, to) into keys[from, to) in order: one counting pass by bucket, keys
// built straight into their bucket's place, then each bucket sorted on its own (it is small
// and stays in the cache). Entry i is line firstLine + i of the list (NumberedKey).
template <ListOrder Order, class Key>
void SortRange(LineEntry* entries, std::size_t from, std::size_t to, Key* keys, const char* limit,
               std::uint64_t firstLine)
{
    std::vector<std::uint32_t> start(sortkey::kBuckets + 1, 0);
    if (Order == ListOrder::ByDomain) {
        for (std::size_t i = from; i < to; ++i)
            entries[i].at = std::int32_t(sortkey::FindDomain(entries[i].text, EmailOf(entries[i]), limit));
    }
    for (std::size_t i = from; i < to; ++i)
        ++start[BucketOf<Order>(entries[i]) + 1];
    for (std::size_t b = 1; b <= sortkey::kBuckets; ++b)
        start[b] += start[b - 1];
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    Key* out = keys + from;
    for (std::size_t i = from; i < to; ++i) {
        const LineEntry& e = entries[i];
        const std::uint32_t email = EmailOf(e);
        const std::uint32_t crlf = email < std::uint32_t(e.length);
        SortKey key;
        if (Order == ListOrder::ByDomain)
            sortkey::MakeDomain(key, e.text, email, std::uint32_t(e.at), crlf, limit);
        else
            sortkey::MakeEmail(key, e.text, email, crlf, limit);
        Key& k = out[next[sortkey::Bucket<Order>(key)]++];
        static_cast<SortKey&>(k) = key;
        if constexpr (std::is_same_v<Key, NumberedKey>)
            k.number = firstLine + i;
    }
    for (std::size_t b = 0; b < sortkey::kBuckets; ++b) {
        std::uint32_t lo = start[b], hi = start[b + 1];
        if (hi - lo > 1)
            std::sort(out + lo, out + hi, sortkey::KeyLess<Order>());
    }
}

// Keys and sorts entries [0, n) into `keys`, each half on its own (on both cores for a large
// block); the halves are merged while the run is written.
template <class Key>
void OrderKeys(std::vector<Key>& keys, ListOrder order, LineEntry* entries, std::size_t n, const char* limit,
               std::uint64_t firstLine)
{
    if (keys.size() < n)
        keys.resize(n);
    Key* k = keys.data();
    auto half = [=](std::size_t from, std::size_t to) {
        // Numbered runs come in one order only: one more instantiation of the sort in this file
        // would cost the others their inlining.
        if constexpr (std::is_same_v<Key, NumberedKey>)
            SortRange<ListOrder::ByEmail>(entries, from, to, k, limit, firstLine);
        else if (order == ListOrder::ByDomain)
            SortRange<ListOrder::ByDomain>(entries, from, to, k, limit, firstLine);
        else
            SortRange<ListOrder::ByEmail>(entries, from, to, k, limit, firstLine);
    };
    const std::size_t mid = n / 2;
    if (n >= kBothCoresLines) {
        OnBothCores([&] { half(0, mid); }, [&] { half(mid, n); });
    } else {
        half(0, mid);
        half(mid, n);
    }
}

struct MergeStats {
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
    std::uint64_t dropped = 0;
};

// Merges the sorted keys [i, iEnd) and [j, jEnd) in their order (equal keys: the first range's
// first) and hands each key to `out`. With `dedupe`, a line whose email equals, once folded, the
// one kept before it (`before` for the first) goes to `drop` instead.
template <class Key, class Out, class Drop>
void WriteMerged(const Key* k, std::size_t i, std::size_t iEnd, std::size_t j, std::size_t jEnd, ListOrder order,
                 bool dedupe, const std::type_identity_t<Key>* before, MergeStats& stats, Out&& out, Drop&& drop)
{
    const Key* last = before;
    auto emit = [&](const Key& key) {
        if (dedupe && last && sortkey::SameEmail(*last, key)) {
            ++stats.dropped;
            drop(key);
            return;
        }
        out(key);
        ++stats.lines;
        stats.bytes += sortkey::LineBytes(key);
        last = &key;
    };
    while (i < iEnd && j < jEnd) {
        // The texts are met in sorted order: ask for them ahead.
        if (i + kAhead < iEnd)
            __builtin_prefetch(k[i + kAhead].text);
        if (j + kAhead < jEnd)
            __builtin_prefetch(k[j + kAhead].text);
        if (sortkey::Compare(k[j], k[i], order) < 0)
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
void WriteInTwoParts(CRunWriter& writer, CFile& file, const std::string& name, std::vector<char>& spill,
                     std::size_t highBytes, Low&& low, High&& high)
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
        throw CEngineError("failed to write data", name, CSystemError::Last());
}

// Writes a run of `total` bytes in two parts at once, one a core, straight into their places in
// the file: `low` hands the first `lowBytes` bytes to its writer, `high` the rest to its own. The
// file's position ends behind the run.
template <class Low, class High>
void WriteTwoPartsAt(CFile& file, const std::string& name, std::uint64_t lowBytes, std::uint64_t total, Low&& low,
                     High&& high)
{
    const std::int64_t base = file.Size();
    if (base < 0)
        throw CEngineError("failed to write data", name, CSystemError::Last());
    OnBothCores(
        [&] {
            CRunWriter writer(file, name, base);
            low([&writer](const char* p, std::size_t size) { writer.Add(p, size); });
            writer.Flush();
        },
        [&] {
            CRunWriter writer(file, name, base + std::int64_t(lowBytes));
            high([&writer](const char* p, std::size_t size) { writer.Add(p, size); });
            writer.Flush();
        });
    if (!file.Seek(std::uint64_t(base) + total))
        throw CEngineError("failed to write data", name, CSystemError::Last());
}

} // namespace

CRunBuilder::CRunBuilder(ListOrder order, bool dropDuplicates) : m_order(order), m_dropDuplicates(dropDuplicates) {}

CRunBuilder::CRunBuilder(std::function<void(std::uint64_t)> droppedLine, bool dropDuplicates)
    : m_order(ListOrder::ByEmail), m_dropDuplicates(dropDuplicates), m_droppedLine(std::move(droppedLine))
{
}

namespace {

// Fisher-Yates over entries [0, n) from `random`. The partners are drawn a few steps ahead (in
// the same order) so that their entries are fetched meanwhile.
void FisherYates(LineEntry* entries, std::size_t n, CMergeRandom& random)
{
    constexpr std::size_t kDraws = 16;
    std::size_t partner[kDraws];
    for (std::size_t i = n > 0 ? n - 1 : 0; i > 0;) {
        std::size_t steps = std::min(kDraws, i);
        for (std::size_t s = 0; s < steps; ++s) {
            partner[s] = std::size_t(random.Below(i - s + 1));
            __builtin_prefetch(&entries[partner[s]]);
        }
        for (std::size_t s = 0; s < steps; ++s, --i)
            std::swap(entries[i], entries[partner[s]]);
    }
}

// Hands `count` lines to `out`, each from the shuffled half a (entries a..) or b (entries b..)
// with probability remaining_a / (remaining_a + remaining_b), drawn from `random`.
template <class Out>
void Interleave(const LineEntry* a, std::uint64_t remA, const LineEntry* b, std::uint64_t remB, std::uint64_t count,
                CMergeRandom& random, Out&& out)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        const LineEntry* e;
        if (random.Below(remA + remB) < remA) {
            e = a++;
            --remA;
        } else {
            e = b++;
            --remB;
        }
        // The texts are met in shuffled order: asked for ahead.
        if (remA > kAhead / 2)
            __builtin_prefetch(a[kAhead / 2].text);
        if (remB > kAhead / 2)
            __builtin_prefetch(b[kAhead / 2].text);
        out(e->text, std::size_t(e->length) + 1);
    }
}

} // namespace

CRunBuilder::Written CRunBuilder::Shuffle(LineEntry* entries, std::size_t n, std::uint64_t seed, CFile& file,
                                          const std::string& name)
{
    Written run;
    run.lines = n;
    for (std::size_t i = 0; i < n; ++i)
        run.bytes += std::uint64_t(entries[i].length) + 1;
    CMergeRandom random(seed);
    if (n < kBothCoresLines) {
        FisherYates(entries, n, random);
        CRunWriter writer(file, name);
        for (std::size_t i = 0; i < n; ++i)
            writer.Add(entries[i].text, std::size_t(entries[i].length) + 1);
        writer.Flush();
        return run;
    }
    // Each core shuffles one half; the halves are then interleaved at random, which gives a
    // uniformly shuffled block. The interleave is cut in two as well: the draws for its first
    // half are made ahead to know where each half of the entries stands at the cut and how many
    // bytes the first half of the run takes, then each core writes one half of the run into its
    // place in the file.
    const std::size_t mid = n / 2;
    CMergeRandom low(random.Next()), high(random.Next());
    OnBothCores([&] { FisherYates(entries, mid, low); }, [&] { FisherYates(entries + mid, n - mid, high); });
    const CMergeRandom start(random.Next());
    CMergeRandom ahead = start;
    const std::uint64_t first = n / 2;
    std::uint64_t takenA = 0;
    {
        std::uint64_t remA = mid, remB = n - mid;
        for (std::uint64_t i = 0; i < first; ++i) {
            if (ahead.Below(remA + remB) < remA) {
                ++takenA;
                --remA;
            } else {
                --remB;
            }
        }
    }
    const std::uint64_t takenB = first - takenA;
    std::uint64_t firstBytes = 0;
    for (std::size_t i = 0; i < std::size_t(takenA); ++i)
        firstBytes += std::uint64_t(entries[i].length) + 1;
    for (std::size_t i = mid; i < mid + std::size_t(takenB); ++i)
        firstBytes += std::uint64_t(entries[i].length) + 1;
    WriteTwoPartsAt(file, name, firstBytes, run.bytes,
                    [&](auto&& out) {
                        CMergeRandom replay = start;
                        Interleave(entries, mid, entries + mid, n - mid, first, replay, out);
                    },
                    [&](auto&& out) {
                        CMergeRandom rest = ahead;
                        Interleave(entries + takenA, mid - takenA, entries + mid + takenB, n - mid - takenB, n - first,
                                   rest, out);
                    });
    return run;
}

void CRunBuilder::Release()
{
    std::vector<SortKey>().swap(m_keys);
    std::vector<NumberedKey>().swap(m_numbered);
    std::vector<char>().swap(m_spill);
}

void CRunBuilder::Order(LineEntry* entries, std::size_t n, const char* limit, std::uint64_t firstLine)
{
    if (n == 0)
        return;
    if (m_droppedLine)
        OrderKeys(m_numbered, m_order, entries, n, limit, firstLine);
    else
        OrderKeys(m_keys, m_order, entries, n, limit, firstLine);
}

CRunBuilder::Written CRunBuilder::WriteNumbered(std::size_t n, CFile& file, const std::string& name)
{
    // Lines may drop anywhere and a record's number lies nowhere in the block: the halves are
    // merged on this core into a buffer that copies each record.
    CMergeOutput out(file, name);
    MergeStats stats;
    const std::size_t mid = n / 2;
    WriteMerged(
        m_numbered.data(), 0, mid, mid, n, m_order, m_dropDuplicates, nullptr, stats,
        [&out](const NumberedKey& k) { out.AddNumbered(k.text, k.length, k.number); },
        [this](const NumberedKey& k) { m_droppedLine(k.number); });
    out.Flush();
    Written run;
    run.bytes = out.BytesWritten();
    run.lines = stats.lines;
    run.dropped = stats.dropped;
    return run;
}

CRunBuilder::Written CRunBuilder::Write(std::size_t n, CFile& file, const std::string& name)
{
    if (m_droppedLine)
        return WriteNumbered(n, file, name);
    Written run;
    CRunWriter writer(file, name);
    const std::size_t mid = n / 2;
    const SortKey* k = m_keys.data();
    const ListOrder order = m_order;
    const bool dedupe = m_dropDuplicates;
    auto noDrop = [](const SortKey&) {};
    MergeStats low, high;
    if (n >= kBothCoresLines) {
        // The merged order is cut at a line of the first half; lines equal to it all go behind
        // the cut, and the line before the cut decides on the first one behind it.
        const std::size_t cut = mid / 2;
        const SortKey* cut2 = std::lower_bound(k + mid, k + n, k[cut], [order](const SortKey& x, const SortKey& y) {
            return sortkey::Compare(x, y, order) < 0;
        });
        const std::size_t cutSecond = std::size_t(cut2 - k);
        const SortKey* before = cut > 0 ? &k[cut - 1] : nullptr;
        if (cutSecond > mid && (!before || sortkey::Compare(k[cutSecond - 1], *before, order) > 0))
            before = &k[cutSecond - 1];
        std::size_t lowBytes = 0, highBytes = 0;
        for (std::size_t i = 0; i < cut; ++i)
            lowBytes += sortkey::LineBytes(k[i]);
        for (std::size_t i = mid; i < cutSecond; ++i)
            lowBytes += sortkey::LineBytes(k[i]);
        for (std::size_t i = cut; i < mid; ++i)
            highBytes += sortkey::LineBytes(k[i]);
        for (std::size_t i = cutSecond; i < n; ++i)
            highBytes += sortkey::LineBytes(k[i]);
        // Each part hands its lines, with their LFs, to the writer `out` it is given.
        auto lines = [](auto& out) {
            return [&out](const SortKey& key) { out(key.text, sortkey::LineBytes(key)); };
        };
        auto lowPart = [&](auto&& out) {
            WriteMerged(k, 0, cut, mid, cutSecond, order, dedupe, nullptr, low, lines(out), noDrop);
        };
        auto highPart = [&](auto&& out) {
            WriteMerged(k, cut, mid, cutSecond, n, order, dedupe, before, high, lines(out), noDrop);
        };
        if (dedupe) {
            // Lines may drop from the first part: the second waits in memory and follows.
            WriteInTwoParts(writer, file, name, m_spill, highBytes, lowPart, highPart);
        } else {
            // Nothing drops: each part goes straight to its place.
            WriteTwoPartsAt(file, name, lowBytes, lowBytes + highBytes, lowPart, highPart);
        }
    } else {
        auto toWriter = [&writer](const SortKey& key) { writer.Add(key.text, sortkey::LineBytes(key)); };
        WriteMerged(k, 0, mid, mid, n, order, dedupe, nullptr, low, toWriter, noDrop);
    }
    writer.Flush();
    run.lines = low.lines + high.lines;
    run.bytes = low.bytes + high.bytes;
    run.dropped = low.dropped + high.dropped;
    return run;
}
