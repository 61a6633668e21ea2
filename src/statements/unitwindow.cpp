#include "statements/unitwindow.h"

#include "appstate/appstate.h"
#include "platform/gui/gridview.h"
#include "platform/xbase/workarea.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace tandoril::statements {

data::WindowTable shownTable(const gui::GridView& grid, const QString& layout) {
    QString path = QDir(appState().TMPRUTA).filePath(grid.alias());
    if (const xbase::WorkArea* area = grid.area()) {
        const QFileInfo file(area->path());
        path = file.dir().filePath(file.completeBaseName());
    }
    return {grid.alias(), path, layout};
}

xbase::FieldValue dateCell(const xbase::WorkArea& row, const char* field) {
    // A date stays a date (the grid shows it dd/mm/yyyy, the spreadsheet export as a date); an empty one
    // shows blank.
    const QDate date = row.date(field);
    return date.isValid() ? xbase::FieldValue(date) : xbase::FieldValue(QString());
}

} // namespace tandoril::statements
