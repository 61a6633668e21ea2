/*
 * Keeps an array of record numbers in key order and finds keys in it by binary search. Appended
 * and re-keyed records first wait in m_pending; ensureCurrent moves them into m_sorted, and until
 * it has run, searches see only the entries already there. Comparisons read the key bytes straight
 * from the table, so a listed record's key may change only after beforeKeyChange has taken the
 * record out. A change to m_sorted raises m_version, which also makes fences built for an older
 * version stale.
 */
#include "platform/xbase/orderindex.h"

#include "platform/xbase/keysort.h"
#include "platform/xbase/table.h"

#include <algorithm>

namespace tandoril::xbase::detail {

namespace {

constexpr std::size_t kInsertLimit = 32; // pending records merged by binary insertion, one by one
constexpr std::size_t kFenceStride = 16;
constexpr std::size_t kFenceMinimum = 8192; // smaller indexes are searched directly

} // namespace

OrderIndex::OrderIndex(const Table& table, KeyExpression key) : m_table(table), m_key(std::move(key)) {
    makeAllPending();
}

void OrderIndex::redefine(KeyExpression key) {
    m_key = std::move(key);
    makeAllPending();
}

// Marks records 1 to count() as waiting instead of sorting here, so that the sort is done once, in
// the next ensureCurrent.
void OrderIndex::makeAllPending() {
    m_sorted.clear();
    m_pending.clear();
    m_pendingBits.clear();
    for (std::uint32_t recno = 1; recno <= m_table.count(); ++recno)
        markPending(recno);
    ++m_version;
}

void OrderIndex::rebuild() {
    makeAllPending();
}

// Unlike rebuild, marks nothing as pending: an entry kept here would name a record that is gone.
void OrderIndex::clear() {
    m_sorted.clear();
    m_sorted.shrink_to_fit();
    m_pending.clear();
    m_pendingBits.clear();
    ++m_version;
}

// One bit a record: 130 is bit 2 of word 2. A number beyond the words held has not been marked
// since the bits were last cleared.
bool OrderIndex::isPending(std::uint32_t recno) const {
    const std::size_t word = recno / 64;
    return word < m_pendingBits.size() && (m_pendingBits[word] >> (recno % 64) & 1u) != 0;
}

// Does not look for duplicates: a number marked twice would be merged in twice, which is why
// beforeKeyChange asks isPending first.
void OrderIndex::markPending(std::uint32_t recno) {
    const std::size_t word = recno / 64;
    if (word >= m_pendingBits.size())
        m_pendingBits.resize(std::max<std::size_t>(word + 1, m_pendingBits.size() * 2), 0);
    m_pendingBits[word] |= std::uint64_t(1) << (recno % 64);
    m_pending.push_back(recno);
}

void OrderIndex::appended(std::uint32_t recno) {
    markPending(recno);
}

// Has to run while the record still holds its old bytes: positionOf finds the entry by that key. A
// record already pending has no entry to take out, and its new key is read when it is merged.
void OrderIndex::beforeKeyChange(std::uint32_t recno) {
    if (isPending(recno))
        return;
    const std::size_t position = positionOf(recno);
    if (position < m_sorted.size()) {
        m_sorted.erase(m_sorted.begin() + static_cast<std::ptrdiff_t>(position));
        ++m_version;
    }
    markPending(recno);
}

// Record numbers break ties, so two different records never compare equal and each has exactly one
// place. sortRecords must give this same order, since the merge and the binary searches rely on
// it.
bool OrderIndex::less(std::uint32_t a, std::uint32_t b) const {
    const int c = m_key.compare(m_table.record(a), m_table.record(b));
    return c < 0 || (c == 0 && a < b);
}

void OrderIndex::sortRecords(RecordList& records) const {
    std::vector<KeyEntry, LargeAllocator<KeyEntry>> entries(records.size());
    const auto load = [this](KeyEntry& entry, int offset) {
        m_key.sortPrefix(m_table.record(entry.item), offset, entry.high, entry.low);
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        entries[i].item = records[i];
        load(entries[i], 0);
    }
    sortKeyEntries(entries.data(), entries.data() + entries.size(), 0, load,
                   [this](int offset) { return m_key.hasKeyBytesFrom(offset); });
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = entries[i].item;
}

// The keys are read here, not when a record was marked, so several changes to one pending record
// cost a single merge.
void OrderIndex::ensureCurrent() {
    if (m_pending.empty())
        return;
    for (std::uint32_t recno : m_pending)
        m_pendingBits[recno / 64] &= ~(std::uint64_t(1) << (recno % 64));
    auto byKey = [this](std::uint32_t a, std::uint32_t b) { return less(a, b); };
    // Each insertion shifts the tail of m_sorted, which is cheap only for a few records. An empty
    // m_sorted goes to the full sort below, even for one record.
    if (m_pending.size() <= kInsertLimit && !m_sorted.empty()) {
        for (std::uint32_t recno : m_pending)
            m_sorted.insert(std::upper_bound(m_sorted.begin(), m_sorted.end(), recno, byKey), recno);
    } else if (m_sorted.size() < m_pending.size() * 4) {
        // With 1000 sorted and 300 pending, 1000 < 1200, so all 1300 are sorted together; with
        // 10000 sorted, only the 300 are sorted and then merged.
        m_sorted.insert(m_sorted.end(), m_pending.begin(), m_pending.end());
        sortRecords(m_sorted);
    } else {
        sortRecords(m_pending);
        RecordList merged(m_sorted.size() + m_pending.size());
        std::merge(m_sorted.begin(), m_sorted.end(), m_pending.begin(), m_pending.end(), merged.begin(),
                   byKey);
        m_sorted.swap(merged);
    }
    m_pending.clear();
    m_pending.shrink_to_fit();
    ++m_version;
}

// Works only while every listed record still has the key it was placed by; a pending record is
// reported as absent.
std::size_t OrderIndex::positionOf(std::uint32_t recno) const {
    const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), recno,
                                     [this](std::uint32_t a, std::uint32_t b) { return less(a, b); });
    if (it != m_sorted.end() && *it == recno)
        return static_cast<std::size_t>(it - m_sorted.begin());
    return m_sorted.size();
}

int OrderIndex::compare(std::uint32_t recno, const Probe& probe) const {
    return m_key.compare(m_table.record(recno), probe);
}

// Fence f is the key of entry f * 16. The count is rounded up, so 8200 entries give 513 fences,
// the last one standing for a group of 8.
void OrderIndex::buildFences() const {
    const std::size_t width = static_cast<std::size_t>(m_key.comparableLength());
    const std::size_t count = (m_sorted.size() + kFenceStride - 1) / kFenceStride;
    m_fences.assign(count * width, 0);
    for (std::size_t f = 0; f < count; ++f)
        m_key.comparable(m_table.record(m_sorted[f * kFenceStride]), m_fences.data() + f * width);
    m_fenceVersion = m_version;
}

// Positions between which the first key >= probe (or > probe when `upper`) must lie.
std::pair<std::size_t, std::size_t> OrderIndex::searchRange(const Probe& probe, bool upper) const {
    const std::size_t n = m_sorted.size();
    if (n < kFenceMinimum)
        return {0, n};
    if (m_fenceVersion != m_version) {
        // Building costs n / kFenceStride record reads: worth it once as many searches have been made.
        if (m_searchVersion != m_version) {
            m_searchVersion = m_version;
            m_searches = 0;
        }
        // With 8192 entries there would be 512 fences: 21 searches give 504 and still use the
        // whole range, the 22nd gives 528 and builds them. Any change of version starts the count
        // again.
        if (++m_searches * 24 < n / kFenceStride)
            return {0, n};
        buildFences();
    }
    const QByteArray key = m_key.comparable(probe);
    const std::size_t width = static_cast<std::size_t>(m_key.comparableLength());
    const std::size_t count = m_fences.size() / width;
    std::size_t low = 0;
    std::size_t high = count; // first fence on or after the answer
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        const int c = m_key.compareComparable(m_fences.data() + middle * width, key);
        if (upper ? c <= 0 : c < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // The fence before `low` lies before the answer and fence `low` is on or after it. For low = 3
    // the range is 33 to 48: entries 33 to 47 are tested, and 48 is the answer if none of them
    // fits. For low = 0 the range is empty and the answer is 0.
    const std::size_t first = low == 0 ? 0 : (low - 1) * kFenceStride + 1;
    const std::size_t last = low == count ? n : low * kFenceStride;
    return {first, last};
}

// Asks for the keys of a short run of entries at once, so that their reads overlap instead of following one
// another through the binary search.
void OrderIndex::prefetchKeys(std::size_t first, std::size_t last) const {
    // A longer range means the fences were not used; fetching all its keys would cost far more
    // than the few reads of a binary search.
    if (last - first > 2 * kFenceStride)
        return;
    const int keyStart = m_key.firstByteOffset();
    const int keyEnd = m_key.lastByteOffset();
    for (std::size_t position = first; position < last; ++position) {
        const char* record = m_table.record(m_sorted[position]);
        __builtin_prefetch(record + keyStart);
        __builtin_prefetch(record + keyEnd);
    }
}

// Gives entries().size() when all keys are below the probe. Entries equal to the probe run from
// here up to, but not including, upperBound.
std::size_t OrderIndex::lowerBound(const Probe& probe) const {
    const auto [first, last] = searchRange(probe, false);
    prefetchKeys(first, last);
    const auto it = std::partition_point(m_sorted.begin() + static_cast<std::ptrdiff_t>(first),
                                         m_sorted.begin() + static_cast<std::ptrdiff_t>(last),
                                         [&](std::uint32_t recno) { return compare(recno, probe) < 0; });
    return static_cast<std::size_t>(it - m_sorted.begin());
}

std::size_t OrderIndex::upperBound(const Probe& probe) const {
    const auto [first, last] = searchRange(probe, true);
    prefetchKeys(first, last);
    const auto it = std::partition_point(m_sorted.begin() + static_cast<std::ptrdiff_t>(first),
                                         m_sorted.begin() + static_cast<std::ptrdiff_t>(last),
                                         [&](std::uint32_t recno) { return compare(recno, probe) <= 0; });
    return static_cast<std::size_t>(it - m_sorted.begin());
}

} // namespace tandoril::xbase::detail
