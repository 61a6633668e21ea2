#pragma once

// The dashboard's options and the previous year's monthly amounts, as the settings rows of zep_af keep
// them. The option text XPGRAF holds one character per position; this file is the one place that reads and
// writes it, so that the dashboard and the options dialog always agree on what a text means.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QString>
#include <array>
#include <vector>

namespace tandoril::masters {

// A period letter of the option text: "D" daily, "S" weekly, "M" monthly, "A" every date of the book.
enum class OptionPeriod { Daily, Weekly, Monthly, All };

// The option text read position by position (1-based positions in the comments). A text shorter than a
// position reads a blank there.
struct DashboardOptions {
    bool incomeLegend = false;                         // 1
    bool incomeValues = false;                         // 2
    bool expenseLegend = false;                        // 3
    bool expenseValues = false;                        // 4
    bool monthlyLegend = false;                        // 5
    bool monthlyValues = false;                        // 6
    bool monthlyLines = false;                         // 7: "L" lines, anything else bars
    OptionPeriod cashFlowPeriod = OptionPeriod::Daily; // 8: "S", "M", anything else daily
    OptionPeriod monthlyPeriod = OptionPeriod::Daily;  // 9: read as 8; nobody uses it
    bool cumulative = false;                           // 10
    OptionPeriod incomePeriod = OptionPeriod::All;     // 11: "D", "S", "M", anything else every date
    bool incomePrevious = false;                       // 12
    OptionPeriod expensePeriod = OptionPeriod::All;    // 13: as 11
    bool expensePrevious = false;                      // 14
    bool flag15 = false;                               // 15 to 17: kept, nobody uses them
    bool flag16 = false;
    bool flag17 = false;
    bool operator==(const DashboardOptions&) const = default;
};

// The length of a saved option text; its last position is a blank.
constexpr int kOptionTextLength = 18;
// The widths of the settings texts (zep_af.adescri).
constexpr int kSettingWidth = 40;

// The option text as the dashboard reads it.
DashboardOptions readDashboardOptions(const QString& text);
// The 18 characters saved for the options: flags "S"/"N", position 7 "L"/"B", the period letters, a blank.
QString dashboardOptionText(const DashboardOptions& options);

// The text the title field offers: the title without the blanks that pad it, upper case, cut to 40
// characters. The field takes at most 40, so blanks offered after the title would take the room of what
// is typed, or come between the title and it.
QString titleFieldText(const QString& title);

// The two updates that save the options and the title.
std::vector<sql::Statement> optionUpdates(const QString& optionText, const QString& title);

// The twelve amounts of the previous year, January first.
using MonthAmounts = std::array<text::Decimal, 12>;

// The previous-period row.
sql::Statement previousPeriodQuery();
// Its amounts from the query's rows: a missing row or a null amount is 0; none (a failed query) gives zeros.
MonthAmounts previousPeriodAmounts(const sql::RecordSet* rows);
// The one update that saves the twelve amounts (a missing row: nothing changes).
sql::Statement previousPeriodUpdate(const MonthAmounts& amounts);

} // namespace tandoril::masters
