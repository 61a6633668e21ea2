#pragma once

#include "platform/xbase/keyexpression.h"
#include "platform/xbase/recordbuffer.h"

#include <cstdint>
#include <vector>

namespace tandoril::xbase::detail {

class Table;

using RecordList = std::vector<std::uint32_t, LargeAllocator<std::uint32_t>>;

// One index order over a table in memory: the record numbers sorted by key, ties by record number.
// Changes are kept current lazily: appended and re-keyed records wait in a pending list and are merged in
// before the next ordered operation (a few by binary insertion, many by a sort and a merge), so that bulk
// appends cost O(n log n) in all.
class OrderIndex {
public:
    OrderIndex(const Table& table, KeyExpression key);

    const KeyExpression& key() const { return m_key; }
    void redefine(KeyExpression key);

    void clear();                              // the table was emptied
    void rebuild();                            // the table's records were put in another order
    void appended(std::uint32_t recno);        // a new record
    void beforeKeyChange(std::uint32_t recno); // a record whose key bytes are about to change

    // Merges the pending records; afterwards entries() holds every record in key order.
    void ensureCurrent();
    const RecordList& entries() const { return m_sorted; }
    // Changes whenever entries() changes, so that a cached position can be trusted while it stays the same.
    std::uint64_t version() const { return m_version; }

    // Positions in entries(), which must be current.
    std::size_t positionOf(std::uint32_t recno) const; // entries().size() when absent
    std::size_t lowerBound(const Probe& probe) const;  // first key >= probe
    std::size_t upperBound(const Probe& probe) const;  // first key > probe
    int compare(std::uint32_t recno, const Probe& probe) const;

private:
    bool less(std::uint32_t a, std::uint32_t b) const;
    void sortRecords(RecordList& records) const;
    std::pair<std::size_t, std::size_t> searchRange(const Probe& probe, bool upper) const;
    void buildFences() const;
    void prefetchKeys(std::size_t first, std::size_t last) const;
    bool isPending(std::uint32_t recno) const;
    void markPending(std::uint32_t recno);
    void makeAllPending();

    const Table& m_table;
    KeyExpression m_key;
    RecordList m_sorted;
    RecordList m_pending;
    std::vector<std::uint64_t> m_pendingBits;
    std::uint64_t m_version = 0;

    // Fences: the comparable key of every kFenceStride-th entry, so that a seek in a large index reads only a
    // few records. Built once enough searches have been made on one version of the entries.
    mutable std::vector<unsigned char, LargeAllocator<unsigned char>> m_fences;
    mutable std::uint64_t m_fenceVersion = UINT64_MAX;
    mutable std::uint64_t m_searchVersion = UINT64_MAX;
    mutable std::size_t m_searches = 0;
};

} // namespace tandoril::xbase::detail
