#pragma once

// A row of the work table tmpacla, which the balances per business unit and the balances per account
// both fill: a code, a name, the opening (month "00"), the twelve months and a total.

#include "platform/text/decimal.h"

#include <QList>
#include <QString>
#include <array>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::statements {

using text::Decimal;

// The local table whose layout the windows' tables of these rows take.
inline const QString kAclaLayout = QStringLiteral("tmpacla");

// The opening and the months January to December: [0] ape, [1] ene .. [12] dic.
inline constexpr int kAclaPeriods = 13;
using AclaAmounts = std::array<Decimal, kAclaPeriods>;
inline constexpr std::array<const char*, kAclaPeriods> kAclaMonthFields = {
    "ape", "ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "set", "oct", "nov", "dic"};
// The grid's headings of the twelve months.
inline constexpr std::array<const char*, 12> kMonthHeadings = {
    "Enero", "Febrero", "Marzo",     "Abril",   "Mayo",      "Junio",
    "Julio", "Agosto",  "Setiembre", "Octubre", "Noviembre", "Diciembre"};

struct AclaRow {
    QString cuenta;
    QString cuenta1;
    QString ccosto;
    QString nombre;
    QString rnf;
    AclaAmounts months{};
    Decimal tot;
    bool operator==(const AclaRow&) const = default;
};

// The sum of the opening and the twelve months.
Decimal periodSum(const AclaAmounts& months);

// The month code of a voucher line as a number, or -1 for anything but "00" to "13".
int monthNumber(const QString& mesv);

// Empties the open work table (it must be open exclusively) and writes the rows in order.
void writeAclaRows(xbase::WorkArea& table, const std::vector<AclaRow>& rows);

// A row's twelve months as the chart draws them.
QList<double> monthValues(const AclaRow& row);

} // namespace tandoril::statements
