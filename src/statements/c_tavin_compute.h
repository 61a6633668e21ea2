#pragma once

// The monthly operating result of a business unit: the rows of the yearly statement (c_bal_compute.h)
// with one column per month of the working year up to the working month and their year total. Lines of
// the opening month "00" and of the closing month "13" go to December with the lines of December. No
// widgets, no application state.

#include "statements/c_bal_compute.h"

namespace tandoril::statements {

// What one computation works with: the unit (W_CC) and the working month (W_MMES) as the window opened.
struct MonthlyResultOptions {
    QString unit = QString(10, u' ');
    QString workingMonth = QStringLiteral("12");
};

// The month a line's mesv goes to (0 = January): "01" to "11" their own, anything else December.
int resultMonth(const QString& mesv);

// The lines of the unit and its sub-units up to the working month (both values bound).
sql::Statement monthlyResultQuery(const MonthlyResultOptions& options);

// The statement by month. A blank unit, a working month other than "00" to "13" (nothing is read) or a
// failed query gives the fixed rows at zero.
UnitResult computeMonthlyResult(const MonthlyResultOptions& options, const sql::Stream& stream);

// Writes the rows into the open table (exclusively open): monto01 .. monto12 and montoTT their sum.
void writeMonthlyResult(xbase::WorkArea& table, const UnitResult& result);

// The bar chart: the result row's twelve months.
QList<double> monthlyResultValues(const UnitResult& result);

// The detail of a concept: every line of its accounts for the unit and its sub-units up to the working
// month, in date order with one running balance across the accounts; codigo is the concept, nombre the
// account's name.
sql::Statement monthlyConceptLinesQuery(const MonthlyResultOptions& options, const QString& item);
std::vector<ConceptLine> monthlyConceptLines(const sql::RecordSet& lines);
std::vector<ConceptLine> computeMonthlyConceptLines(const MonthlyResultOptions& options, const QString& item,
                                                    const sql::Query& query);

} // namespace tandoril::statements
