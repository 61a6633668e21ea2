#pragma once

// A report window's own work table: one table of the work folder per open window, made from a layout of
// the local tables, so that two windows of one kind never refill or close each other's rows.

#include <QString>
#include <QStringList>
#include <functional>

namespace tandoril::gui {
class GridView;
}
namespace tandoril::xbase {
class WorkArea;
class Workspace;
} // namespace tandoril::xbase

namespace tandoril::data {

struct WindowTable {
    QString alias;  // "TMPsbco", "TMPsbco2"...
    QString path;   // its file in the work folder, without extension: ".../tmpsbco2"
    QString layout; // the local table it is made from: "tmpsbco"
    // The table's index file, when it has an order.
    QString indexPath() const { return path; }
};

// The first table of the layout that no open window shows: the layout's own name under `alias` ("tmpsbco"
// under "TMPsbco"), then "tmpsbco2" under "TMPsbco2", and so on, in the folder (the work folder TMPRUTA).
WindowTable freeWindowTable(const QString& layout, const QString& alias, const QString& folder);

// The table of the layout that the grid shows, as its window made it (its file without extension); while the
// grid shows none, the file its alias names in the work folder ("TMPsbco2": "tmpsbco2").
WindowTable shownWindowTable(const gui::GridView& grid, const QString& layout);

// Opens the table exclusively under its alias (closing the alias first), made from its layout when it is
// missing, and empties it. Null when that failed; the message has been shown.
xbase::WorkArea* openEmptied(xbase::Workspace& workspace, const WindowTable& table);

// The table filled for its window: opened emptied, given the order on `orderKey` (an index at
// indexPath(); none when empty), written by `fill` on the exclusive handle, then reopened shared with its
// order and put on its first row. Null when a step failed; its message has been shown, once.
xbase::WorkArea* fillWindowTable(xbase::Workspace& workspace, const WindowTable& table,
                                 const std::function<void(xbase::WorkArea&)>& fill,
                                 const QString& orderKey = {});

// fillWindowTable whose shared handle opens the index files `indexFiles` (made by `fill` or by the order on
// `orderKey`) with their orders, the first one current, as an open of the table with those files does.
xbase::WorkArea* fillWindowTableWithIndexes(xbase::Workspace& workspace, const WindowTable& table,
                                            const std::function<void(xbase::WorkArea&)>& fill,
                                            const QString& orderKey, const QStringList& indexFiles);

// The table filled in place, for a window that shows its rows while they are written: emptied (a table no
// alias holds is made again from its layout rather than read and emptied), given the order on `orderKey`,
// opened shared under its alias with that order as fillWindowTable leaves it, and locked whole while `fill`
// writes, so that rows are appended without a lock each; then put on its first row. The rows are not written
// out and read back: they reach the file when the table closes. Null when a step failed; its message has
// been shown, once.
xbase::WorkArea* fillWindowTableInPlace(xbase::Workspace& workspace, const WindowTable& table,
                                        const std::function<void(xbase::WorkArea&)>& fill,
                                        const QString& orderKey = {});

} // namespace tandoril::data
