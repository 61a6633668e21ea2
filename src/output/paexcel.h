#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tandoril::gui {
class GridView;
}

namespace tandoril::output {

// The "Excel" button of every grid window: the grid's rows, from the table's first row to its last in its
// current order, written as the .xlsx workbook `RUTA` "/reporte.xlsx" and handed to the desktop to open;
// when the desktop cannot open it, a message names the file written.
// When the workbook cannot be written the user is told why and that a CSV file follows, and "reporte.csv"
// is written through the line table `tmptxt` (alias `txt`) and G_TXT2 beside it and opened. A file that
// cannot be written is reported and nothing is opened. The grid's table is current and on its first row
// afterwards.
void PAEXCEL(gui::GridView& grid);

// The grid's spreadsheet export: headings without surrounding blanks and the cells' values with their
// types (amounts as numbers holding the value as the table holds it, shown with the places the grid shows
// them with, its picture's or else its field's, a zero blank where the picture blanks it; dates as dates,
// text as text), on a sheet named after the grid's window. The reason when it could not be written.
std::optional<QString> writeGridXlsx(gui::GridView& grid, const QString& path);

// The lines of the CSV form of the grid: the headings, then one line per row, each value followed by ";".
// The values through the grid's formatter without the grid's pictures: numbers as the table engine writes
// them (the field's width), dates dd/mm/yyyy, logicals "S" or "N", text as it is stored. A text (a heading
// too) that holds ";", a quote or a line break is quoted, its quotes doubled; one that starts with "=",
// "+", "-" or "@" is quoted with an apostrophe in front, so that a spreadsheet takes it as text.
QString csvHeading(const gui::GridView& grid);
QString csvRow(const gui::GridView& grid); // the table's current row

} // namespace tandoril::output
