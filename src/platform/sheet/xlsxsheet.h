#pragma once

#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tandoril::sheet {

// A cell value: empty, text, number, date (null = empty) or logical.
using Cell = std::variant<std::monostate, QString, text::Decimal, QDate, bool>;

struct SheetColumn {
    QString heading;
    int decimals = 2; // places the column's numbers are shown with (amounts: two); the cells hold them whole
    double width = 0;       // in characters; 0 leaves the spreadsheet's default
    bool zeroBlank = false; // a zero shows blank (its cell still holds 0), as under an "@Z" picture
};

// The name a worksheet can take for a title: at most 31 characters, none of []:*?/\ (each becomes a
// blank), no blanks or apostrophes at either end; "Hoja1" when nothing is left.
QString sheetName(const QString& title);

// One worksheet written as an .xlsx file: a bold heading row (headings without surrounding blanks), then a
// row per call of addRow. Numbers are numbers as they are given, to 15 significant digits, shown with their
// column's places and group separators (the file holds "674097.31", never a double's noise, also under a
// column shown in whole units), dates are dates shown dd/mm/yyyy,
// text is always a text cell (a value beginning with "=" is never a formula) without its trailing blanks.
// Rows are streamed to the file, so memory stays flat for large tables. The sheet is named sheetName(title).
class XlsxSheet {
public:
    XlsxSheet(const QString& path, std::vector<SheetColumn> columns, const QString& title = {});
    XlsxSheet(const XlsxSheet&) = delete;
    XlsxSheet& operator=(const XlsxSheet&) = delete;
    ~XlsxSheet(); // discards an unfinished file

    void addRow(const std::vector<Cell>& cells);
    // Writes the file. Gives the reason in Spanish, naming the file, when it could not be written (a folder
    // that cannot be written, a full disk, too many rows); nothing is then left behind nor held open (the
    // library's scratch files included), and a file of an earlier export under the same name is replaced
    // only by a finished workbook.
    std::optional<QString> finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tandoril::sheet
