#pragma once

#include "platform/xbase/field.h"

#include <QString>
#include <functional>
#include <optional>

// The operations the windows share on their local tables: closing by alias, locking the current row or the
// whole table and appending a row with a bounded or unbounded retry, a duplicate-key check and two small
// lookups. Except where an alias is passed they act on the current table of the workspace.
namespace tandoril::data {

// The outcome of one try at a lock.
enum class LockTry {
    Granted,
    Busy,    // another program holds it: waiting may help
    Hopeless // this program holds it itself, or there is nothing to lock: waiting cannot help
};

enum class RetryOrder {
    TryThenWait, // REC_LOCK, ADD_REC: a first try, then (try, wait) while time is left
    WaitThenTry, // F_LFOCK: a first try, then (wait, try) while time is left
};

// The retry rule. `seconds` is the time to keep trying (0: without limit; nullopt: the first try only;
// negative: one try); each wait takes half a second off it. With a limit of n seconds there are 2n + 1
// tries. A hopeless try ends an unlimited retry at once; a limited one keeps to its count. The answer is
// Granted, or what the last try gave. From the first retry until the answer the wait cursor shows (the
// window is held meanwhile); a message about the answer comes after it.
LockTry retryLock(std::optional<double> seconds, RetryOrder order, const std::function<LockTry()>& attempt,
                  const std::function<void()>& wait);

// Locks the current row of the current table, trying again for `seconds` (0: until granted). A row that this
// program holds itself (another window's lock, which cannot be released while this one waits) ends even an
// unlimited wait at once, with a message; so does, silently, the blank row past the end. The caller unlocks.
bool REC_LOCK(std::optional<double> seconds = std::nullopt);
// Appends a blank row to the current table, which becomes the current row, by the same rule and with the
// same message when this program holds the table's lock. A failed append leaves the table on the blank row
// past the end, so that the field writes of a caller that ignores the answer change nothing.
bool ADD_REC(std::optional<double> seconds = std::nullopt);
// Locks the whole current table: a first try, then (wait, try) for `seconds` (0: until granted); a lock of
// this program's own ends the wait at once, with a message.
bool F_LFOCK(std::optional<double> seconds = std::nullopt);

// Closes the table open under `alias`; the current table stays current unless it was that one (then no table
// is current). An alias that is not open changes nothing.
void CERRAR(const QString& alias);

// Seeks `key` in the table of `alias` on the index order `order`: a key already there shows "Cuenta Repetida"
// and gives false (the key is not free); otherwise true. The table current before comes back on its order
// and row; the table of the alias, when another one, is left on the given order at the found row or at its
// end.
bool F_BUSCACTA(const QString& alias, int order, const QString& key);

// The field `field` of the row with `key` in the mirror that `mirror` names by its beginning ("zep_plan",
// "zep_pre", "zep_cc", "zep_fe", "zep_to", tested in that order; "zep_plan3" reads zep_plan), found on the
// mirror's first tag: the value when found, a single blank when not, false for any other name. The mirror is
// opened from the work folder under the alias "tmpd" for the search and closed after. A mirror without its
// index file (zep_to, zep_fe) cannot be searched: a message says so and the answer is false.
xbase::FieldValue F_BUSCAD(const QString& mirror, const QString& ignored, const QString& key,
                           const QString& field);

// The table of the alias "vou" on its first order, without filter.
void NOFILTRO(const QString& ignored = {});

// Nothing: the first function of the module.
void OPTIMA();

} // namespace tandoril::data
