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

} // namespace tandoril::sql
