/*
 * Sums the month columns of an account row up to the working month, in local currency or in
 * dollars. `CALCULO` and `CALCULOD` choose the currency; `storeOpeningBalance` passes the row and
 * month held in the shared state to `openingBalance` and writes the two sums back to that state.
 */
#include "data/openingbalance.h"

#include "appstate/appstate.h"

namespace tandoril::data {
namespace {

// 0 to 13 for "00" to "13"; nullopt for anything else.
std::optional<int> monthNumber(const QString& month) {
    // The length and digit tests come first because `toInt` alone would also accept texts such as
    // "+5" or "7".
    if (month.size() != 2 || !month.at(0).isDigit() || !month.at(1).isDigit())
        return std::nullopt;
    const int number = month.toInt();
    return number <= 13 ? std::optional<int>(number) : std::nullopt;
}

Decimal column(const sql::RecordSet& row, const QString& name) {
    if (row.Eof())
        return 0;
    const int index = row.columnIndex(name);
    return index < 0 ? Decimal() : row.value(row.cursor(), index).numberOr(0);
}

int storeOpeningBalance(Currency currency) {
    AppState& state = appState();
    // Both totals are written together or not at all, so a bad month keeps the earlier pair.
    if (const auto balance = openingBalance(state.ODBF, state.W_MMES, currency)) {
        state.A_DEBE = balance->debe;
        state.A_HABER = balance->haber;
    }
    return 0;
}

} // namespace

std::optional<OpeningBalance> openingBalance(const sql::RecordSet& row, const QString& month,
                                             Currency currency) {
    const std::optional<int> number = monthNumber(month);
    if (!number)
        return std::nullopt;
    const QString debit = currency == Currency::Local ? QStringLiteral("debe") : QStringLiteral("debed");
    const QString credit = currency == Currency::Local ? QStringLiteral("haber") : QStringLiteral("haberd");
    OpeningBalance balance;
    // For "03" this adds columns 00, 01 and 02; for "00" the loop does not run.
    for (int before = 0; before < *number; ++before) {
        const QString suffix = QStringLiteral("%1").arg(before, 2, 10, QLatin1Char('0'));
        balance.debe += column(row, debit + suffix);
        balance.haber += column(row, credit + suffix);
    }
    return balance;
}

int CALCULO() {
    return storeOpeningBalance(Currency::Local);
}

int CALCULOD() {
    return storeOpeningBalance(Currency::Dollars);
}

} // namespace tandoril::data
