#pragma once

// The petty-cash entry's computation: the amounts of a cash expense by document kind, the whole voucher
// it posts, and the rules that keep the entry to petty-cash vouchers of an open month.

#include "posting/iv.h"
#include "posting/p_cajae_compute.h"

#include <array>

namespace tandoril::posting {

enum class DocumentKind { Invoice = 1, FeeReceipt = 2, Other = 3 }; // "Fac/Ticket", "Rec. x Honorario", ...

struct ExpenseLine {
    QString cuenta, cc, pre;
    Decimal amount;
    bool operator==(const ExpenseLine&) const = default;
};

// The values of one entry.
struct PettyCashEntry {
    DocumentKind kind = DocumentKind::Invoice;
    QDate fecha; // the voucher date
    QString doc, numero;
    QDate fechad;
    QString rut, glosa, fe, tbien = QStringLiteral(" ");
    std::array<ExpenseLine, 3> expenses;
    Decimal afecto, igv, monto4, monto5, monto6, monto7; // base, IGV, register amounts
    bool tenPercent = false;                             // taxed at 10 %
    Decimal rate = 1;                                    // the voucher's exchange rate
    QString moneda = QStringLiteral("S");
    bool operator==(const PettyCashEntry&) const = default;
};

// The accounts of the voucher besides the expenses.
struct EntryAccounts {
    QString cash;        // the book's cash account
    QString tax;         // VALIVAC
    QString withholding; // VALIH
    QString deduction;   // cta15
    QString bag;         // CTABOLC
};

// The amounts from the sum T of the three expenses: an invoice has base T and IGV at 10 % or the company's
// rate; a fee receipt the second deduction at its rate, the withholding from 1501 and the rest as base; other
// receipts keep their values. Rounded to cents, half away from zero.
void AFECTO2(PettyCashEntry& entry, const PettyCashSettings& settings);

// The cash line's amount: an invoice's base, non-taxed part, register amounts and IGV; a fee receipt's base;
// other receipts the sum of the expenses.
Decimal entryTotal(const PettyCashEntry& entry);

// The voucher an entry posts, or why it cannot: a voucher whose debits and credits differ is refused.
struct BuiltVoucher {
    std::optional<Voucher> voucher;
    QString refusal;
};
BuiltVoucher pettyCashVoucher(const PettyCashEntry& entry, const EntryAccounts& accounts,
                              const QString& origin, int number);

// Why a row of the book may not be changed or deleted from the entry (empty when it may): the month is
// closed, the row is the opening row or an income, or its voucher is not of the petty-cash origin.
QString entryRefusal(const QString& rowOrigin, int vou, const Decimal& debe, const QString& pettyCashOrigin,
                     bool monthClosed);

// What the entry dialog shows of the register amounts by document kind: the labels beside the base, tax and
// non-taxed fields (an invoice: "B.I.A.G.E.", the tax's name, "Ad.no Grav."; a fee receipt: "AFECTO", none,
// the second deduction's name; other receipts none) and whether each field may be typed into.
struct RegisterFields {
    QString baseLabel, taxLabel, nonTaxedLabel;
    bool base = false, tax = false, nonTaxed = false;
    bool operator==(const RegisterFields&) const = default;
};
RegisterFields registerFields(DocumentKind kind, const PettyCashSettings& settings);

// The register lines already in the books for the entry's document (an invoice's tax account or a fee
// receipt's withholding account, its partner, type and number, a register kind given), apart from the lines
// of the voucher `number` of `origin` in `month` itself when it is changed (number not 0); none for other
// receipts. Any row means the document is posted already.
std::optional<sql::Statement> duplicateDocumentQuery(const PettyCashEntry& entry,
                                                     const EntryAccounts& accounts, const QString& origin,
                                                     int number, const QString& month);

// The lines of the voucher `number` of `origin` in the month, as the entry loads them.
sql::Statement pettyCashVoucherQuery(const QString& month, const QString& origin, int number);

// The entry a posted voucher gives back: its expenses (every line of an account other than the cash, tax,
// withholding, deduction and bag-tax accounts; a fourth and later one adds to the third), the register
// amounts of its tax or withholding line, its document from the register line or else the cash line, the
// kind from the register kind ("C" invoice, "H" fee receipt, else other) and the 10 % flag when the tax
// fits 10 % of the base within 0.02.
PettyCashEntry pettyCashEntryFromLines(const sql::RecordSet& lines, const EntryAccounts& accounts);

} // namespace tandoril::posting
