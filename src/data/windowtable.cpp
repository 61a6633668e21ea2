/*
 * Names, opens, empties and fills the work tables behind report windows. `freeWindowTable` picks a
 * name; then either `fillWindowTable` writes the table through an exclusive handle and reopens it
 * shared, or `fillWindowTableInPlace` writes it through a shared handle under a whole-table lock.
 * In both ways the index is created before `fill` runs and the returned area stands on its first
 * row. An xbase::Error that ends the work is shown by `showFailure` and turned into null;
 * exceptions of other types pass on to the caller.
 */
#include "data/windowtable.h"

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QFileInfo>

namespace tandoril::data {

namespace {

void showFailure(const WindowTable& table, const xbase::Error& error) {
    gui::MsgStop(
        QStringLiteral("No se pudo abrir la tabla de trabajo %1:\n%2").arg(table.path, error.message()),
        QStringLiteral("Atención"));
}

// Empties the table's file without reading its rows when no alias holds it: made again from its layout.
void emptyTable(xbase::Workspace& workspace, const WindowTable& table) {
    // A layout name that `localTable` does not know skips the re-creation and goes straight to the
    // exclusive open.
    if (const LocalTable* layout = localTable(table.layout)) {
        try {
            workspace.createTable(table.path, layout->fields);
            return;
        } catch (const xbase::Error&) {
            // Another alias holds it open: emptied through an exclusive open below, which says why it cannot.
        }
    }
    if (!workspace.tableExists(table.path))
        throw xbase::Error(QStringLiteral("No hay tabla de trabajo %1").arg(table.layout));
    // The exclusive handle is closed again at once, since `fillWindowTableInPlace` opens the table
    // anew under the same alias.
    workspace.use(table.path, table.alias, xbase::OpenOptions(xbase::Share::Exclusive)).zap();
    workspace.close(table.alias);
}

} // namespace

WindowTable freeWindowTable(const QString& layout, const QString& alias, const QString& folder) {
    // The number goes on both alias and file: none at first, then 2, 3 and so on. Nothing is
    // reserved here: a second call made before the first alias is in use gives the same table.
    for (int n = 1;; ++n) {
        const QString suffix = n == 1 ? QString() : QString::number(n);
        if (!gui::aliasInUse(alias + suffix, nullptr))
            return {alias + suffix, QDir(folder).filePath(layout + suffix), layout};
    }
}

WindowTable shownWindowTable(const gui::GridView& grid, const QString& layout) {
    QString path = QDir(appState().TMPRUTA).filePath(grid.alias().toLower());
    if (const xbase::WorkArea* area = grid.area()) {
        // The file that is really open wins over the path built from the alias. `completeBaseName`
        // takes off the last extension alone, so "tmpsbco2.dbf" gives "tmpsbco2".
        const QFileInfo file(area->path());
        path = file.dir().filePath(file.completeBaseName());
    }
    return {grid.alias(), path, layout};
}

xbase::WorkArea* openEmptied(xbase::Workspace& workspace, const WindowTable& table) {
    try {
        // Closed first so that this alias's own earlier handle does not stand in the way of the
        // exclusive open.
        workspace.close(table.alias);
        if (!workspace.tableExists(table.path)) {
            const LocalTable* layout = localTable(table.layout);
            if (layout == nullptr)
                throw xbase::Error(QStringLiteral("No hay tabla de trabajo %1").arg(table.layout));
            workspace.createTable(table.path, layout->fields);
        }
        xbase::WorkArea& area =
            workspace.use(table.path, table.alias, xbase::OpenOptions(xbase::Share::Exclusive));
        area.zap();
        return &area;
    } catch (const xbase::Error& error) {
        showFailure(table, error);
        return nullptr;
    }
}

xbase::WorkArea* fillWindowTable(xbase::Workspace& workspace, const WindowTable& table,
                                 const std::function<void(xbase::WorkArea&)>& fill, const QString& orderKey) {
    return fillWindowTableWithIndexes(workspace, table, fill, orderKey,
                                      orderKey.isEmpty() ? QStringList() : QStringList{table.indexPath()});
}

xbase::WorkArea* fillWindowTableWithIndexes(xbase::Workspace& workspace, const WindowTable& table,
                                            const std::function<void(xbase::WorkArea&)>& fill,
                                            const QString& orderKey, const QStringList& indexFiles) {
    xbase::WorkArea* area = openEmptied(workspace, table);
    // `openEmptied` has shown its message by now, so no second one is given.
    if (area == nullptr)
        return nullptr;
    try {
        // Made while the table is still empty, so that the rows `fill` appends enter the order as
        // they come.
        if (!orderKey.isEmpty())
            area->createIndex(table.indexPath(), orderKey);
        if (fill)
            fill(*area);
        // Written out and held shared from the rows in memory: the file is not read back, nor its orders
        // built again.
        area = &workspace.reopenShared(table.alias, xbase::OpenOptions::withIndexes(indexFiles));
        area->goTop();
        return area;
    } catch (const xbase::Error& error) {
        showFailure(table, error);
        return nullptr;
    }
}

xbase::WorkArea* fillWindowTableInPlace(xbase::Workspace& workspace, const WindowTable& table,
                                        const std::function<void(xbase::WorkArea&)>& fill,
                                        const QString& orderKey) {
    try {
        workspace.close(table.alias);
        emptyTable(workspace, table);
        xbase::WorkArea& area = workspace.use(table.path, table.alias);
        if (!orderKey.isEmpty())
            area.createIndex(table.indexPath(), orderKey);
        // Without the whole-table lock every append would take and give back the append and row locks.
        const bool locked = area.tryLockTable();
        // Whatever `fill` throws, the lock is given back before the exception goes on to the outer
        // handler. When the lock was not granted `fill` still runs, and there is nothing to give
        // back.
        try {
            if (fill)
                fill(area);
        } catch (...) {
            if (locked)
                area.unlockAll();
            throw;
        }
        if (locked)
            area.unlockAll();
        area.goTop();
        return &area;
    } catch (const xbase::Error& error) {
        showFailure(table, error);
        return nullptr;
    }
}

} // namespace tandoril::data
