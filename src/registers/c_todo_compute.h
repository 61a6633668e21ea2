#pragma once

// The dashboard " Panel de Control ": its period rules, the week of a date, the colours of its cash-flow
// grid, the income and expense pies by concept, the monthly chart against the previous year and the tax
// figures of its "DATOS" panel. Everything here runs without widgets and without the application state:
// the window hands in what it read when it opened and the runners that read the books.

#include "analysis/c_fluj_compute.h"
#include "masters/u_kvt_compute.h"
#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QHash>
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

// A pie as drawn: six slices, the largest five concepts and the rest under "OTRAS U.N." or "OTROS".
struct Pie {
    QStringList labels;
    QList<double> values;
    Decimal total;
    QString title; // "INGRESOS" or "GASTOS" and the total under "999,999,999", at least a blank apart
    bool operator==(const Pie&) const = default;
};
Pie pieSlices(std::vector<PieConcept> concepts, PieSide side);

// The monthly chart's amounts of this year, January to December.
using MonthAmounts = masters::MonthAmounts;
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

// The chart's rows the dashboard's sums need: every account with its pie side (cru), its concept (icg) and
// the concept's name, and its mark for the monthly chart (ccdp).
sql::Statement dashboardAccountQuery();
// Every voucher line, unsorted, with the columns of the dashboard's sums. The cash flow, both pies, the
// monthly chart and the year result with the payments on account are summed from this one read: each
// selects its lines from it by the conditions its own query would have, compared as the database
// compares texts (without regard to case or trailing blanks).
sql::Statement dashboardLineQuery();

// The dashboard's sums while the lines are read, each exact, so neither the order of the lines nor the
// chunks they come in change them:
//  - the pies: lines of income (cru 'G') or expense ('P') accounts with a rate above 0, dated (fecha) in the
//    pie's range, by concept in the order the concepts first appear; income credit minus debit, expense
//    debit minus credit, a dollar line at the day's rate (each side to the cent); zero amounts skipped;
//  - the monthly chart: lines of accounts marked for it (ccdp not blank) with a rate above 0, by the month
//    mesv 01..12 at the line's own rate (credit minus debit, debit minus credit for a mark beginning with
//    'D');
//  - when the regime needs them, the year result T (accounts whose first two characters lie between 60
//    and 78 but 69) credit minus debit and the payments on account P (codes from 167 to before 168) debit
//    minus credit, dollar lines at their own rate, each to the cent.
// Given the cash flow's sums, it adds the same lines to them as they are read (the line query's columns
// are among its own), so that each line's account is found and its values are read once for both.
class DashboardSums {
public:
    // `accounts`: the record set of dashboardAccountQuery (none: no line has an account). `flow`, when
    // given, must outlive these sums.
    DashboardSums(const DashboardInputs& inputs, const sql::RecordSet* accounts,
                  analysis::CashFlowSums* flow = nullptr);
    void add(const sql::RecordSet& lines);

    std::vector<PieConcept> income, expense;
    MonthAmounts months{};
    Decimal result, payments;

private:
    struct Account {
        bool income = false, expense = false; // cru 'G' or 'P'
        bool monthly = false;                 // ccdp not blank
        bool debitMonthly = false;            // ccdp begins with 'D'
        QString icg, icgName;
        std::size_t conceptId = 0; // the icg's place among the distinct icg of the chart
    };
    struct Target {
        const Account* account = nullptr; // null: not in the chart
        bool result = false, payment = false;
        analysis::CashFlowSums::Target flow; // its place in the cash flow's sums
    };
    Target targetOf(std::string_view cuenta);

    PieRange m_incomeRange, m_expenseRange;
    Decimal m_rate;
    bool m_needsResult;
    QHash<QString, Account> m_accounts; // by the code as the database compares it
    // Where each concept (by Account::conceptId) is in the income and the expense pie; npos: not yet.
    std::vector<std::size_t> m_incomeAt, m_expenseAt;
    analysis::CodeTable<Target> m_targets; // by the code as the lines give it
    analysis::CashFlowSums* m_flow = nullptr;
    std::string m_code, m_text, m_currency; // the texts of a column of mixed kinds
};

// What the dashboard draws and shows, and the cash flow its grid shows (tmpfc).
struct Dashboard {
    Pie income;
    Pie expense;
    MonthlySeries monthly;
    TaxPanel panel;
    analysis::CashFlow flow;
};

// The cash flow of the dashboard: local currency, the kind and start of its option, the day's rate.
analysis::CashFlowOptions dashboardFlowOptions(const DashboardInputs& inputs);

// Every figure of the dashboard: the cash flow's accounts and the chart's accounts, the lines read once for
// the cash flow, the pies, the monthly chart and the year result, then the previous year's amounts and the
// tax panel's chart rows. `step` runs after each chunk of lines and between the steps (the window keeps
// painting there). A failed query leaves its figures empty or zero.
Dashboard computeDashboard(const DashboardInputs& inputs, const sql::Query& query, const sql::Stream& stream,
                           const std::function<void()>& step = {});

} // namespace tandoril::registers
