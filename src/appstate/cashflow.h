#pragma once

// The value types of the cash flow in six periods that the application state hands over from the cash-flow
// window to the dashboard, its drill-downs and the next print. The computation is in
// analysis/c_fluj_compute.

#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace tandoril {

using text::Decimal;

// One period: its first and last day, both inclusive.
struct CashFlowPeriod {
    QDate first;
    QDate last;
    bool operator==(const CashFlowPeriod&) const = default;
};
using CashFlowPeriods = std::array<CashFlowPeriod, 6>;
using CashFlowAmounts = std::array<Decimal, 6>;

// The kinds of period: 1 daily, 2 weekly, anything else monthly.
enum CashFlowKind { Daily = 1, Weekly = 2, Monthly = 3 };

// What a row of the row list is.
enum class CashFlowRole { Heading, Account, Rule, IncomeTotal, ExpenseTotal, Result, Running };

// A row of the row list: T_BCTACTE (code), T_NCTACTE (name), T_XCTACTE (icg), T_ZCTACTE (icg
// name) and its line of T_S1 (amounts).
struct CashFlowRow {
    CashFlowRole role = CashFlowRole::Heading;
    QString code;
    QString name;
    QString icg;
    QString icgName;
    CashFlowAmounts amounts{};
    bool operator==(const CashFlowRow&) const = default;
};

// What the shared table tmpfc holds since it was last filled or emptied: the start its six periods were
// counted from, the periods (none while it is empty) and their first days as text, the column headings.
// Every window that shows the table heads its columns and bounds its drill-downs with these, whichever
// window filled it; `fill` changes with every fill, so that a window learns that the rows it shows are
// another computation's.
struct CashFlowTableFill {
    QDate start;
    CashFlowPeriods periods{};
    QStringList periodTexts;
    std::uint64_t fill = 0;
};

} // namespace tandoril
