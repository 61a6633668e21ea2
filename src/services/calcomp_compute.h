#pragma once

// The purchase register of the working month without a window: the purchase lines (register type 'C') of
// the month whose account is under the purchase VAT account, signed, each with its partner's tax number
// and its document number split into series and number, for the local table TMPLC.

#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::services {

using text::Decimal;

struct PurchaseMonthOptions {
    QString month;      // the working month mesv, "01" to "12"
    QString taxAccount; // VALIVAC
};

struct PurchaseMonthRow {
    QDate fechad;
    QString doc, serie, numero, rut;
    std::array<Decimal, 9> neto{}; // neto1 .. neto9
    Decimal iva1, total;
    bool operator==(const PurchaseMonthRow&) const = default;
};

// The month's purchase lines left-joined to their partners; nullopt when the tax account is blank (the
// query would take every purchase line of the month).
std::optional<sql::Statement> purchaseMonthQuery(const PurchaseMonthOptions& options);

// One line as a row: credit notes ("NC", "07", "87", "97") negative, the amounts as stored, the whole tax in
// iva1, the total the sum of the nine bases and the tax.
PurchaseMonthRow purchaseMonthRow(const sql::RecordSet& lines, qsizetype row);

// Every line of the query, or nullopt when it failed or the tax account is blank.
std::optional<std::vector<PurchaseMonthRow>> computePurchaseMonth(const PurchaseMonthOptions& options,
                                                                  const sql::Query& query);

// The order of TMPLC: type, document date as yyyymmdd, series and number.
QString purchaseMonthOrderKey();

// Appends the rows to an open TMPLC; each row is written under its record lock. False when a row could not
// be appended or locked (the rows before it stay).
bool writePurchaseMonthRows(xbase::WorkArea& table, const std::vector<PurchaseMonthRow>& rows);

} // namespace tandoril::services
