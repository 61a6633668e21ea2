#pragma once

#include "platform/sql/recordset.h"
#include "platform/text/decimal.h"

#include <QString>
#include <optional>

// An account's debit and credit accumulated before the working month, from the month totals of its row of
// the chart of accounts: the opening balances that the mirror loaders, the statements and the posting use.
namespace tandoril::data {

using text::Decimal;

enum class Currency { Local, Dollars };

struct OpeningBalance {
    Decimal debe;
    Decimal haber;
    friend bool operator==(const OpeningBalance&, const OpeningBalance&) = default;
};

// The debit and credit of the months before `month` from the current row of `row`, which holds the month
// totals of a zep_plan row (debe00.., haber00.. in local currency; debed00.., haberd00.. in dollars):
// "00" gives 0 and 0, "01" the opening month alone, "02" to "13" the sum from "00" to the month before.
// A NULL or missing column counts 0; a row set at its end gives 0 and 0. Any other month: nullopt.
std::optional<OpeningBalance> openingBalance(const sql::RecordSet& row, const QString& month,
                                             Currency currency);

// A_DEBE and A_HABER := the opening balance of the current row of ODBF before W_MMES, in local currency
// (CALCULO) or in dollars (CALCULOD); a working month outside "00" to "13" leaves them as they were. Both
// answer 0.
int CALCULO();
int CALCULOD();

} // namespace tandoril::data
