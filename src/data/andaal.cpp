/*
 * Finds a row by scanning the shared ODBF cursor and leaves it on the match.
 */
#include "data/andaal.h"

#include "appstate/appstate.h"
#include "platform/text/collation.h"

namespace tandoril::data {

void ANDAAL(const QString& key) {
    sql::RecordSet& rows = appState().ODBF;
    const int column = rows.columnIndex(u"mtv");
    rows.MoveFirst();
    // Without the column the cursor still runs to the end, so callers see an ordinary miss.
    if (column < 0) {
        while (!rows.Eof())
            rows.MoveNext();
        return;
    }
    while (!rows.Eof()) {
        const sql::Value mtv = rows.value(rows.cursor(), column);
        if (!mtv.isNull() && text::textEquals(mtv.toString(), key))
            return;
        rows.MoveNext();
    }
}

} // namespace tandoril::data
