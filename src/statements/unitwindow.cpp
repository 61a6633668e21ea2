#include "statements/unitwindow.h"

#include "platform/xbase/workarea.h"

#include <QDate>

namespace tandoril::statements {

xbase::FieldValue dateCell(const xbase::WorkArea& row, const char* field) {
    // A date stays a date (the grid shows it dd/mm/yyyy, the spreadsheet export as a date); an empty one
    // shows blank.
    const QDate date = row.date(field);
    return date.isValid() ? xbase::FieldValue(date) : xbase::FieldValue(QString());
}

} // namespace tandoril::statements
