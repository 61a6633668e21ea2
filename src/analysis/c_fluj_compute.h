#pragma once

// The cash flow in six periods: what the bank, cash and partner accounts have due to come in and go out
// over six consecutive days, weeks or calendar months, from the due dates of the posted voucher lines.
// Everything due up to the end of the first period falls in the first period ("S.Inicial"). The cash-flow
// window and the dashboard share this computation and the work table tmpfc. Everything here runs without
// widgets.

#include "appstate/cashflow.h"
#include "platform/sql/recordset.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::analysis {

using text::Decimal;

// Six single days from the start date.
CashFlowPeriods F_DIA(const QDate& start);
// Six blocks of seven days, the first beginning on the start date whatever its weekday.
CashFlowPeriods F_FECHA(const QDate& start);
// Six calendar months from the month `month` of `year`, continuing into the next year after December.
CashFlowPeriods F_MESES(int month, int year);
// The periods of a kind from a start date (monthly: the start date's month and year).
CashFlowPeriods cashFlowPeriods(int kind, const QDate& start);
// The first days of the periods as dd/mm/yyyy.
QStringList cashFlowPeriodTexts(const CashFlowPeriods& periods);

// The posting-level partner and bank accounts with their concepts, in code order.
QString cashFlowAccountQuery();
// The voucher lines due after the empty date (01/01/1970) and up to `last`, by account and due date.
QString cashFlowLineQuery(const QDate& last);

// The row list from the account query's record set (from its first row): the income heading, cash and
// bank, the income-side accounts (those read before the first code beginning with "4" or above), the
// income total, the expense heading, the remaining accounts, the expense total, the result and the
// running total, with their rules. No amounts.
std::vector<CashFlowRow> cashFlowRowList(const sql::RecordSet& accounts);

// LLENA_FLU1: adds each line of the line query's record set to its account's row and period and to the
// total of its account's side, then computes the result and the running total. Lines of accounts not in
// the list are skipped. A line not in local currency (moneda "S") is converted at `rate`, to the cent.
void LLENA_FLU1(std::vector<CashFlowRow>& rows, const sql::RecordSet& lines, const CashFlowPeriods& periods,
                const Decimal& rate);

// The rows tmpfc holds, in order: every row whose six amounts do not sum to zero; an account row joins the
// first earlier account row with the same icg (it then shows the last account joined), a total row
// never joins.
std::vector<CashFlowRow> cashFlowTableRows(const std::vector<CashFlowRow>& rows);

// Empties the open work table (open exclusively) and writes the rows.
void writeCashFlow(xbase::WorkArea& table, const std::vector<CashFlowRow>& tableRows);

// The six amounts of the running total ("Saldo Acumulado").
QList<double> cashFlowRunning(const std::vector<CashFlowRow>& rows);

// The chart title of a kind: "FLUJO CAJA DIARIO", "FLUJO CAJA SEMANAL", "FLUJO CAJA MENSUAL".
QString cashFlowChartTitle(int kind);

// Runs both queries on the company connection (CSQL shows a failure: a failed query gives no accounts or
// no lines) and computes the row list over the periods at the day's rate.
std::vector<CashFlowRow> computeCashFlow(const CashFlowPeriods& periods, const Decimal& rate);

} // namespace tandoril::analysis
