#pragma once

#include "platform/sql/recordset.h"

#include <QString>
#include <QVariantList>
#include <functional>

namespace tandoril::sql {

// A statement as a computation composes it: the SQL text with its "?" placeholders and the values bound to
// them, in order.
struct Statement {
    QString text;
    QVariantList params;
    bool operator==(const Statement&) const = default;
};

// How a computation reads the books without knowing the connection: runs the statement and gives its rows
// on their first row, or null when it failed (the runner has then told the user). The rows stay valid
// until the runner's next statement.
using Query = std::function<const RecordSet*(const Statement&)>;

// Where a long result goes while it is read: its rows a chunk at a time, each chunk a record set on its first
// row that is valid during the call only. Answering false stops the reading (the rest is not read).
using ChunkSink = std::function<bool(const RecordSet& chunk)>;

// How a computation reads a long result without holding it whole: runs the statement and hands its rows to
// the sink in chunks, in the order of the result; false when the statement failed (the runner has then told
// the user). A result without rows reaches the sink not at all.
using Stream = std::function<bool(const Statement&, const ChunkSink&)>;

} // namespace tandoril::sql
