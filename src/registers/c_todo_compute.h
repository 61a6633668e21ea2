#pragma once

// The dashboard " Panel de Control ": its period rules, the week of a date, the colours of its cash-flow
// grid, the income and expense pies by concept, the monthly chart against the previous year and the tax
// figures of its "DATOS" panel. Everything here runs without widgets and without the application state:
// the window hands in what it read when it opened and the runners that read the books.

#include "masters/u_kvt_compute.h"
#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tandoril::registers {

using masters::OptionPeriod;
using text::Decimal;

// Writes a date as a condition literal of the company's kind (FECHASQL2).
using DateCondition = std::function<QString(const QDate&)>;

// FSEMANA: the Monday and the Sunday of the week (Monday to Sunday) that holds the date.
std::pair<QDate, QDate> FSEMANA(const QDate& date);

// The cash flow's kind of period (1 daily, 2 weekly, 3 monthly) and first day for the option's period:
// weekly starts on the Monday of the week of today - 7, the others today.
struct FlowStart {
    int kind = 1;
    QDate start;
    bool operator==(const FlowStart&) const = default;
};
FlowStart dashboardFlowStart(OptionPeriod period, const QDate& today);

// The dates a pie covers: every date of the book when `all`, else first..last.
struct PieRange {
    bool all = false;
    QDate first;
    QDate last;
    bool operator==(const PieRange&) const = default;
};
// The range of a pie's period letter and previous-period flag on `today` with the working month.
PieRange pieRange(OptionPeriod period, bool previous, const QDate& today, const QString& workingMonth);

// The text colour of a cash-flow row (Windows colour number): navy for the income total and accounts of
// classes 1 to 3, maroon for the expense total and the other accounts, black for other heading rows.
int cashFlowRowColor(const QString& cuenta, const QString& nombre);

// One concept of a pie: its code, its name and the amount (income: credit minus debit; expense: debit minus
// credit), added up line by line.
struct PieConcept {
    QString code;
    QString name;
    Decimal amount;
    bool operator==(const PieConcept&) const = default;
};

enum class PieSide { Income, Expense };

// The voucher lines of a pie: income (chart cru 'G') or expense ('P') accounts, rate not 0, in the range.
sql::Statement pieQuery(PieSide side, const PieRange& range, const DateCondition& dateCondition);
// Adds the lines of a chunk to the concepts in the order they first appear; dollar lines at the day's
// rate, each side rounded to the cent; zero amounts are skipped.
void addPieLines(std::vector<PieConcept>& concepts, const sql::RecordSet& lines, PieSide side,
                 const Decimal& rate);

// A pie as drawn: six slices, the largest five concepts and the rest under "OTRAS U.N." or "OTROS".
struct Pie {
    QStringList labels;
    QList<double> values;
    Decimal total;
    QString title; // "INGRESOS" or "GASTOS" and the total under "999,999,999"
    bool operator==(const Pie&) const = default;
};
Pie pieSlices(std::vector<PieConcept> concepts, PieSide side);

// The monthly chart: this year's lines of the accounts marked for it (ccdp not blank), by month at the
// line's own rate, against the previous year's amounts.
sql::Statement monthlyQuery();
using MonthAmounts = masters::MonthAmounts;
void addMonthlyLines(MonthAmounts& months, const sql::RecordSet& lines);
// The two series (previous year, this year), each made cumulative when asked.
struct MonthlySeries {
    QList<double> previous;
    QList<double> current;
    bool operator==(const MonthlySeries&) const = default;
};
MonthlySeries monthlySeries(const MonthAmounts& previous, const MonthAmounts& current, bool cumulative);

// The tax figures' inputs, as the company and the day give them.
struct TaxInputs {
    QString workingMonth;   // W_MMES
    QString purchaseVat;    // VALIVAC
    QString salesVat;       // VALIVAV
    Decimal prepayment = 2; // XPRENT, a percentage
    Decimal rate = 1;       // WX_TC
    QString regime;         // XRTRIB
    QString taxNumber;      // NOMCIA33
    QString year;           // NOMCIA4
    QString goodTaxpayer;   // WBUENO
    bool operator==(const TaxInputs&) const = default;
};

// The constants of the income-tax projection by regime, kept together.
struct RegimeRates {
    Decimal rate = Decimal::fromString(QStringLiteral("0.295"));     // the income-tax rate
    Decimal smallShare = Decimal::fromString(QStringLiteral("0.1")); // RMT: the part taxed at the low rate
    Decimal smallRate = Decimal::fromString(QStringLiteral("0.1"));  // RMT: its rate
    Decimal threshold = 74250;                                       // RMT: the ceiling of that part
    Decimal thresholdTax = Decimal::fromString(QStringLiteral("7425.0"));
    Decimal largeShare = Decimal::fromString(QStringLiteral("0.9"));
};
const RegimeRates& regimeRates();

// XIGV's chart rows: the sales VAT account's prefixes; none when the month is not 01..12.
std::optional<sql::Statement> igvQuery(const TaxInputs& inputs);
// The working month's credit minus debit of the last row; 0 without rows.
Decimal XIGV(const sql::RecordSet* rows);
// The chart row '70'; none when the month is not 01..12.
std::optional<sql::Statement> rentaQuery(const TaxInputs& inputs);
// Its credit minus debit times the prepayment percentage.
Decimal rentaPorPagar(const sql::RecordSet* rows, const Decimal& prepayment);
// The lines of the year result T (accounts 60 to 78 but 69) and of the payments on account P (167).
sql::Statement resultLinesQuery();
sql::Statement paymentLinesQuery();
// Adds a chunk of lines: T credit minus debit, P debit minus credit; dollar lines at their own rate.
void addResultLines(Decimal& total, const sql::RecordSet& lines);
void addPaymentLines(Decimal& total, const sql::RecordSet& lines);
// The year's projected income tax by regime (RER gives 0).
Decimal projection(const QString& regime, const Decimal& result, const Decimal& payments);
// Whether the regime needs T and P.
bool regimeNeedsResult(const QString& regime);

// The due dates of the tax payments by year: for each month 01..12 the good taxpayer's date and the dates
// by the last digit of the tax number (0, 1, 2-3, 4-5, 6-7, 8-9).
using DueDateRow = std::array<QString, 7>;
using DueDateTable = QMap<QString, std::array<DueDateRow, 12>>;
// The data file's text: "year;month;good;d0;d1;d23;d45;d67;d89" lines; "#" begins a comment. A year
// with a month missing or a damaged line is left out whole.
DueDateTable parseDueDates(const QString& text);
// The name of the data file in the installation folder.
inline const QString kDueDateFile = QStringLiteral("vencimientos.txt");
// What the panel shows when the year has no dates in the file.
inline const QString kNoDueDates = QStringLiteral("Sin fechas");
// XFIGV: the due date of the working month, "Error" for a month outside 01..12 or a last digit that is
// none, kNoDueDates for a year the table lacks.
QString XFIGV(const DueDateTable& table, const TaxInputs& inputs);

// The "DATOS" panel as shown.
struct TaxPanel {
    Decimal igv;
    Decimal renta;
    Decimal rate;
    QString dueDate;
    Decimal projection;
    bool operator==(const TaxPanel&) const = default;
};
// The panel's figures under their pictures: IGV, renta, rate, due date, projection.
QStringList taxPanelTexts(const TaxPanel& panel);

// Everything the dashboard reads when it opens, besides the cash flow (which CALFC fills).
struct DashboardInputs {
    masters::DashboardOptions options;
    QDate today;
    Decimal rate = 1;
    TaxInputs tax;
    DueDateTable dueDates;
    bool operator==(const DashboardInputs&) const = default;
};

// What the dashboard draws and shows.
struct Dashboard {
    Pie income;
    Pie expense;
    MonthlySeries monthly;
    TaxPanel panel;
};

// The steps in the dashboard's order: income pie, monthly chart, expense pie, tax panel. `step` runs
// between them (the window keeps painting there). A failed query leaves its figure empty or zero.
Dashboard computeDashboard(const DashboardInputs& inputs, const sql::Query& query, const sql::Stream& stream,
                           const DateCondition& dateCondition, const std::function<void()>& step = {});

} // namespace tandoril::registers
