/*
 * Works out tax fields in place on the caller's TaxEntry, either forward from a base or back from
 * a total. The helpers share one rate choice, igvRate, except for non-taxed documents and kind 3.
 * Only TCAMBIO touches the application state.
 */
#include "posting/calculo.h"

#include "appstate/appstate.h"

namespace tandoril::posting {
namespace {

const Decimal kTenPercent = Decimal::fromString(QStringLiteral("0.1"));
const Decimal kWithholdingThreshold = 1501;

Decimal igvRate(const TaxEntry& entry) {
    return entry.CDATO01 ? kTenPercent : entry.WPIGV;
}

} // namespace

Decimal TCAMBIO(const QDate& date) {
    Q_UNUSED(date);
    AppState& state = appState();
    state.NTC = 1;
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
    // Clears what an earlier call for a non-taxed document may have left in the same entry.
    entry.W_MONTO4 = 0;
    entry.W_MONTO5 = 0;
    entry.W_AFECTO = amount;
    if (kind == 3) {
        const bool local = entry.WMONEDA == QLatin1String("S");
        const bool reaches =
            local ? amount >= kWithholdingThreshold : amount * entry.NTC > kWithholdingThreshold;
        entry.W_IGV = reaches ? (amount * entry.WPIMP4).amount() : Decimal();
        // Computed whether or not the threshold is reached, so it can be nonzero while W_IGV is 0.
        entry.W_MONTO4 = (amount * entry.WPIMP42).amount();
    } else {
        entry.W_IGV = (amount * igvRate(entry)).amount();
    }
    return true;
}

bool INAFECTO(TaxEntry& entry, const Decimal& total) {
    entry.W_AFECTOX = (total / (Decimal(1) + igvRate(entry))).amount();
    // Subtracted rather than multiplied, so base and tax add up to the total exactly: 100 at 0.18
    // gives 84.75 and 15.25.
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
