#include "posting/calculo.h"

#include "startup/appstate.h"

namespace tandoril::posting {
namespace {

const Decimal kTenPercent = Decimal::fromString(QStringLiteral("0.1"));
const Decimal kWithholdingThreshold = 1501;

// 0 to 13 for "00" to "13"; nullopt for anything else.
std::optional<int> monthNumber(const QString& month) {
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
    if (const auto balance = openingBalance(state.ODBF, state.W_MMES, currency)) {
        state.A_DEBE = balance->debe;
        state.A_HABER = balance->haber;
    }
    return 0;
}

Decimal igvRate(const TaxEntry& entry) {
    return entry.CDATO01 ? kTenPercent : entry.WPIGV;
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

Decimal TCAMBIO(const QDate& date) {
    Q_UNUSED(date);
    AppState& state = appState();
    state.MTC1 = 1;
    state.MTC2 = 1;
    return 1;
}

bool AFECTO(TaxEntry& entry, const Decimal& amount, int kind) {
    if (entry.WRCODDES == QLatin1String("2")) {
        entry.W_MONTO4 = amount;
        entry.W_AFECTO = 0;
        entry.W_MONTO5 = (amount * entry.WPIGV).amount();
        entry.W_IGV = 0;
        return true;
    }
    entry.W_MONTO4 = 0;
    entry.W_MONTO5 = 0;
    entry.W_AFECTO = amount;
    if (kind == 3) {
        const bool local = entry.WMONEDA == QLatin1String("S");
        const bool reaches =
            local ? amount >= kWithholdingThreshold : amount * entry.NTC > kWithholdingThreshold;
        entry.W_IGV = reaches ? (amount * entry.WPIMP4).amount() : Decimal();
        entry.W_MONTO4 = (amount * entry.WPIMP42).amount();
    } else {
        entry.W_IGV = (amount * igvRate(entry)).amount();
    }
    return true;
}

bool INAFECTO(TaxEntry& entry, const Decimal& total) {
    entry.W_AFECTOX = (total / (Decimal(1) + igvRate(entry))).amount();
    entry.W_IGV = total - entry.W_AFECTOX;
    entry.W_AFECTO = entry.W_AFECTOX;
    entry.W_MONTO1 = entry.W_AFECTOX;
    return true;
}

bool AFECTO3(TaxEntry& entry, const Decimal& amount) {
    entry.W_IGV = (amount * igvRate(entry)).amount();
    return true;
}

} // namespace tandoril::posting
