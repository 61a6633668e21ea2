#include "output/paexcel.h"

#include "appstate/appstate.h"
#include "output/g_txt.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/waitmsg.h"
#include "platform/sheet/xlsxsheet.h"
#include "platform/shell/opener.h"
#include "platform/text/picture.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QDir>

#include <algorithm>

namespace tandoril::output {

namespace {

QString heading(const gui::GridColumn& column) {
    return column.heading2.isEmpty() ? column.heading : column.heading + QLatin1Char(' ') + column.heading2;
}

// The places a column's numbers are shown with: its picture's, else its field's, else two (an amount).
int shownPlaces(const text::Picture& picture, const std::optional<xbase::FieldSpec>& spec) {
    if (picture.hasDigitPlaces())
        return picture.decimals();
    return spec && spec->type == xbase::FieldType::Numeric ? spec->decimals : 2;
}

QString folderFile(const QString& folder, const QString& name) {
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

sheet::Cell sheetCell(const xbase::FieldValue& value) {
    return std::visit([](const auto& v) -> sheet::Cell { return v; }, value);
}

// The file is written; when the desktop cannot open it the user learns where it is.
void openOrSay(const QString& path) {
    if (!shell::opener().openDocument(path))
        gui::MsgAlert(
            QStringLiteral("Se grabó el archivo %1, pero no hay un programa para abrirlo.").arg(path),
            QStringLiteral("Atención"));
}

// Fills the line table with the CSV lines of the grid; false (reported) when it cannot be opened.
bool fillLineTable(gui::GridView& grid, xbase::Workspace& workspace, const QString& tablePath) {
    try {
        workspace.close(u"txt");
        xbase::WorkArea& txt =
            workspace.use(tablePath, QStringLiteral("txt"), xbase::OpenOptions(xbase::Share::Exclusive));
        txt.zap();
        const auto append = [&txt](const QString& line) {
            if (txt.tryAppend())
                txt.setText("ltxt", line); // cut at the field's 510 characters
        };
        append(csvHeading(grid));
        xbase::WorkArea* area = grid.area();
        for (area->goTop(); !area->eof(); area->skip(1))
            append(csvRow(grid));
        return true;
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message(), QStringLiteral("Atención"));
        return false;
    }
}

// A text as a CSV cell: one that holds the separator, a quote or a line break goes between quotes, its
// quotes doubled ("a;b" -> "\"a;b\""); one a spreadsheet would take as a formula ("=1+2", "+51 1",
// "-x", "@SUM(A1)") gets an apostrophe in front and quotes around it, so it opens as the text it is.
QString csvText(const QString& text) {
    static const QString formulaStart = QStringLiteral("=+-@");
    const bool formula = !text.isEmpty() && formulaStart.contains(text.front());
    const bool special = std::any_of(
        text.begin(), text.end(), [](QChar c) { return c == u';' || c == u'"' || c == u'\n' || c == u'\r'; });
    if (!formula && !special)
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return QLatin1Char('"') + (formula ? QStringLiteral("'") : QString()) + quoted + QLatin1Char('"');
}

} // namespace

QString csvHeading(const gui::GridView& grid) {
    QString line;
    for (const gui::GridColumn& column : grid.model().columns())
        line += csvText(heading(column)) + QLatin1Char(';');
    return line;
}

QString csvRow(const gui::GridView& grid) {
    const gui::GridModel& model = grid.model();
    const xbase::WorkArea* area = grid.area();
    QString line;
    for (int c = 0; area != nullptr && c < model.columnCount(); ++c) {
        const xbase::FieldValue value = model.currentValue(*area, c);
        const auto spec = model.fieldSpec(c);
        const auto* number = std::get_if<text::Decimal>(&value);
        if (number != nullptr && !spec) // a computed number: its own places, at least ten wide
            line += number->toString().rightJustified(10, QLatin1Char(' '));
        else if (const auto* text = std::get_if<QString>(&value))
            line += csvText(*text);
        else // no picture: numbers in their field's width, dates dd/mm/yyyy, logicals S or N, text as stored
            line += text::formatValue(
                value, {}, spec ? text::FieldShape{spec->width, spec->decimals} : text::FieldShape{});
        line += QLatin1Char(';');
    }
    return line;
}

std::optional<QString> writeGridXlsx(gui::GridView& grid, const QString& path) {
    const gui::GridModel& model = grid.model();
    xbase::WorkArea* area = grid.area();
    if (area == nullptr)
        return QStringLiteral("La tabla %1 no está abierta.").arg(grid.alias());
    std::vector<sheet::SheetColumn> columns;
    for (int c = 0; c < model.columnCount(); ++c) {
        const auto spec = model.fieldSpec(c);
        const gui::GridColumn& column = model.columns()[static_cast<std::size_t>(c)];
        const text::Picture picture = text::Picture::parse(column.picture);
        columns.push_back({heading(column), shownPlaces(picture, spec), grid.table().columnWidth(c) / 7.0,
                           picture.zeroBlank});
    }
    sheet::XlsxSheet book(path, std::move(columns), grid.window()->windowTitle());
    std::vector<sheet::Cell> cells(static_cast<std::size_t>(model.columnCount()));
    for (area->goTop(); !area->eof(); area->skip(1)) {
        for (int c = 0; c < model.columnCount(); ++c)
            cells[static_cast<std::size_t>(c)] = sheetCell(model.currentValue(*area, c));
        book.addRow(cells);
    }
    area->goTop();
    return book.finish();
}

void PAEXCEL(gui::GridView& grid) {
    AppState& state = appState();
    xbase::Workspace& workspace = grid.model().workspace();
    if (grid.area() == nullptr)
        return;
    const QString kept = grid.alias();
    std::optional<QString> failed;
    {
        gui::WaitCursor wait;
        workspace.select(kept);
        grid.area()->goTop();
        const QString book = folderFile(state.RUTA, QStringLiteral("reporte.xlsx"));
        failed = writeGridXlsx(grid, book);
        if (!failed) {
            grid.goTop();
            openOrSay(book);
            return;
        }
    }
    gui::MsgInfo(*failed + QLatin1Char('\n') +
                 QStringLiteral("El Archivo Excel se generará con extención CSV"));
    state.WNOM = QStringLiteral("reporte.csv");
    bool written = false;
    {
        gui::WaitCursor wait;
        if (fillLineTable(grid, workspace, folderFile(state.TMPRUTA, QStringLiteral("tmptxt")))) {
            workspace.select(kept);
            grid.goTop();
            written = G_TXT2(QStringLiteral("reporte.csv"), workspace);
        }
        workspace.select(kept);
        grid.goTop();
    }
    if (written)
        openOrSay(folderFile(state.RUTA, QStringLiteral("reporte.csv")));
}

} // namespace tandoril::output
