#pragma once

#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <optional>

// Small computations of the posting side: the exchange rate of a new petty-cash entry and the split of an
// amount into taxable base, IGV and withholdings.
namespace tandoril::posting {

using text::Decimal;

// The rate of a new petty-cash entry: NTC, MTC1 and MTC2 := 1 whatever the date; the answer is 1.
Decimal TCAMBIO(const QDate& date);

// The values of an entry dialog that the tax helpers read and write.
struct TaxEntry {
    // Read
    Decimal WPIGV;         // IGV rate as a fraction (0.18)
    Decimal WPIMP4;        // withholding rate of fee receipts
    Decimal WPIMP42;       // rate of the second deduction
    QString WRCODDES;      // document code: "2" a non-taxed document
    QString WMONEDA = "S"; // "S" local currency, anything else dollars
    Decimal NTC = 1;       // the entry's rate
    bool CDATO01 = false;  // the document is taxed at 10 %
    // Written
    Decimal W_AFECTO;  // taxable base
    Decimal W_IGV;     // tax
    Decimal W_MONTO1;  // first expense amount
    Decimal W_MONTO4;  // non-taxed part, or first fee-receipt deduction
    Decimal W_MONTO5;  // fee-receipt withholding
    Decimal W_AFECTOX; // base worked back from a total
};

// An amount typed into an expense field of document kind `kind` (3: a receipt subject to withholding).
// A non-taxed document (WRCODDES "2") puts the amount in W_MONTO4 and its IGV in W_MONTO5. Otherwise the
// amount is the base; W_IGV is, for kind 3, the withholding at WPIMP4 from 1501 in local currency (a dollar
// amount counts when amount x NTC passes 1501) with W_MONTO4 at WPIMP42, and for any other kind the IGV at
// 10 % (CDATO01) or WPIGV. Every result is rounded to cents, half away from zero. True.
bool AFECTO(TaxEntry& entry, const Decimal& amount, int kind);
// A total that includes the IGV: W_AFECTOX, W_AFECTO and W_MONTO1 := total / (1 + rate), W_IGV := the
// rest; the rate is 10 % (CDATO01) or WPIGV. True.
bool INAFECTO(TaxEntry& entry, const Decimal& total);
// The IGV of a base: W_IGV := amount x (10 % or WPIGV). True.
bool AFECTO3(TaxEntry& entry, const Decimal& amount);

} // namespace tandoril::posting
