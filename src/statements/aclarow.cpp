/*
 * Writes finished rows into the work table and gives the small calculations around them. Amounts
 * and month fields share one index, 0 for the opening and 1 to 12 for the months.
 */
#include "statements/aclarow.h"

#include "platform/xbase/workarea.h"

namespace tandoril::statements {

Decimal periodSum(const AclaAmounts& months) {
    Decimal sum;
    for (const Decimal& month : months)
        sum += month;
    return sum;
}

int monthNumber(const QString& mesv) {
    const QString code = mesv.trimmed();
    // "07" gives 7, while "7" and "14" give -1. "13" passes although AclaAmounts ends at index 12,
    // so a caller must check before indexing with it.
    if (code.size() != 2 || !code.at(0).isDigit() || !code.at(1).isDigit())
        return -1;
    const int month = code.toInt();
    return month <= 13 ? month : -1;
}

void writeAclaRows(xbase::WorkArea& table, const std::vector<AclaRow>& rows) {
    table.zap();
    for (const AclaRow& row : rows) {
        // A failed append ends the writing; the rows already written stay.
        if (!table.tryAppend())
            break;
        table.setText("cuenta", row.cuenta);
        table.setText("cuenta1", row.cuenta1);
        table.setText("ccosto", row.ccosto);
        table.setText("nombre", row.nombre);
        table.setText("rnf", row.rnf);
        for (int m = 0; m < kAclaPeriods; ++m)
            table.setNumber(kAclaMonthFields[m], row.months[m]);
        table.setNumber("tot", row.tot);
    }
    table.goTop();
}

QList<double> monthValues(const AclaRow& row) {
    QList<double> values;
    // Starts at 1 to leave out the opening.
    for (int m = 1; m < kAclaPeriods; ++m)
        values << row.months[m].toDouble();
    return values;
}

} // namespace tandoril::statements
