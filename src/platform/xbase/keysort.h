#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tandoril::xbase::detail {

// An item to sort (a record or row number) with 16 of its key's bytes from some offset, as two numbers that
// order like the bytes.
struct KeyEntry {
    std::uint64_t high = 0, low = 0;
    std::uint32_t item = 0;
};

// Sorts on 16 key bytes at a time, items that tie on the whole key by their number: runs that tie on the
// bytes held are sorted again on the next 16, so that an item's key is read once a level, into a small entry,
// rather than at every comparison. `load(entry, offset)` puts the item's key bytes from `offset` in the
// entry; `more(offset)` tells whether the key has bytes from there on.
template <typename Load, typename More>
void sortKeyEntries(KeyEntry* begin, KeyEntry* end, int offset, const Load& load, const More& more) {
    std::sort(begin, end, [](const KeyEntry& a, const KeyEntry& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return a.item < b.item;
    });
    const int next = offset + 16;
    if (!more(next))
        return;
    for (KeyEntry* run = begin; run != end;) {
        KeyEntry* runEnd = run + 1;
        while (runEnd != end && runEnd->high == run->high && runEnd->low == run->low)
            ++runEnd;
        if (runEnd - run > 1) {
            for (KeyEntry* entry = run; entry != runEnd; ++entry)
                load(*entry, next);
            sortKeyEntries(run, runEnd, next, load, more);
        }
        run = runEnd;
    }
}

} // namespace tandoril::xbase::detail
