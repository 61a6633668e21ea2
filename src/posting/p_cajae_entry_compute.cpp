#include "posting/p_cajae_entry_compute.h"

namespace tandoril::posting {

namespace {

const Decimal kWithholdingFloor = 1501;

Decimal expenseSum(const PettyCashEntry& entry) {
    Decimal sum;
    for (const ExpenseLine& line : entry.expenses)
        sum += line.amount;
    return sum;
}

VoucherLine baseLine(const PettyCashEntry& entry, const QString& cuenta) {
    VoucherLine line;
    line.cuenta = cuenta;
    line.moneda = entry.moneda;
    line.tc = entry.rate;
    line.numero = entry.numero;
    line.doc = entry.doc;
    line.fechad = entry.fechad;
    line.fechav = entry.fechad; // the due date is the document date
    line.rut = entry.rut;
    line.glosa = entry.glosa;
    line.tl = QStringLiteral("C");
    return line;
}

// A debit, or a credit for a credit note ("07"), and the other way round.
void side(VoucherLine& line, const Decimal& amount, bool debit, bool creditNote) {
    if (debit != creditNote)
        line.debe = amount;
    else
        line.haber = amount;
}

} // namespace

void AFECTO2(PettyCashEntry& entry, const PettyCashSettings& settings) {
    const Decimal total = expenseSum(entry);
    switch (entry.kind) {
    case DocumentKind::Invoice:
        entry.afecto = total;
        entry.igv =
            (total * (entry.tenPercent ? Decimal::fromString(QStringLiteral("0.1")) : settings.taxRate))
                .amount();
        break;
    case DocumentKind::FeeReceipt:
        entry.monto4 = (total * settings.deductionRate).amount();
        entry.monto5 = total >= kWithholdingFloor ? (total * settings.withholdingRate).amount() : Decimal();
        entry.afecto = (total - entry.monto4 - entry.monto5).amount();
        break;
    case DocumentKind::Other:
        break;
    }
}

Decimal entryTotal(const PettyCashEntry& entry) {
    switch (entry.kind) {
    case DocumentKind::Invoice:
        return entry.afecto + entry.monto4 + entry.monto5 + entry.monto6 + entry.igv + entry.monto7;
    case DocumentKind::FeeReceipt:
        return entry.afecto;
    case DocumentKind::Other:
        break;
    }
    return expenseSum(entry);
}

BuiltVoucher pettyCashVoucher(const PettyCashEntry& entry, const EntryAccounts& accounts,
                              const QString& origin, int number) {
    Voucher voucher;
    voucher.origin = origin;
    voucher.number = number;
    voucher.fecha = entry.fecha;
    const bool creditNote = entry.kind == DocumentKind::Invoice && entry.doc.trimmed() == QLatin1String("07");
    const Decimal total = entryTotal(entry);

    const auto registerAmounts = [&entry](VoucherLine& line) {
        line.neto[0] = entry.afecto;
        line.neto[1] = entry.monto4;
        line.neto[2] = entry.monto5;
        line.neto[3] = entry.monto6;
        line.igv = entry.igv;
    };
    for (const ExpenseLine& expense : entry.expenses) {
        if (expense.cuenta.trimmed().isEmpty())
            continue;
        VoucherLine line = baseLine(entry, expense.cuenta);
        side(line, expense.amount, true, creditNote);
        registerAmounts(line);
        line.cc = expense.cc;
        line.pre = expense.pre;
        voucher.lines.push_back(line);
    }
    // The register side of the cash and tax lines: neto base, neto4 .. neto6 and neto9 the other amounts.
    const auto cashRegister = [&entry](VoucherLine& line) {
        line.neto[0] = entry.afecto;
        line.neto[3] = entry.monto6;
        line.neto[4] = entry.monto5;
        line.neto[5] = entry.monto4;
        line.igv = entry.igv;
    };
    switch (entry.kind) {
    case DocumentKind::Invoice: {
        if (entry.monto7 > Decimal()) {
            VoucherLine bag = baseLine(entry, accounts.bag);
            side(bag, entry.monto7, true, creditNote);
            registerAmounts(bag);
            bag.cc = entry.expenses[2].cc;
            bag.pre = entry.expenses[2].pre;
            voucher.lines.push_back(bag);
        }
        VoucherLine tax = baseLine(entry, accounts.tax);
        side(tax, entry.igv, true, creditNote);
        cashRegister(tax);
        tax.neto[8] = entry.monto7;
        tax.tbien = entry.tbien;
        voucher.lines.push_back(tax);
        break;
    }
    case DocumentKind::FeeReceipt: {
        VoucherLine withholding = baseLine(entry, accounts.withholding);
        withholding.haber = entry.monto5;
        withholding.neto[0] = total;
        withholding.neto[1] = entry.monto4;
        withholding.neto[2] = entry.monto5;
        withholding.tl = QStringLiteral("H");
        voucher.lines.push_back(withholding);
        if (!entry.monto4.isZero()) {
            VoucherLine deduction = baseLine(entry, accounts.deduction);
            deduction.haber = entry.monto4;
            registerAmounts(deduction);
            voucher.lines.push_back(deduction);
        }
        break;
    }
    case DocumentKind::Other:
        break;
    }
    VoucherLine cash = baseLine(entry, accounts.cash);
    side(cash, total, false, creditNote);
    if (entry.kind == DocumentKind::Invoice)
        cashRegister(cash);
    else
        registerAmounts(cash);
    cash.fe = entry.fe;
    cash.mpago = QStringLiteral("008");
    voucher.lines.push_back(cash);

    Decimal debits, credits;
    for (const VoucherLine& line : voucher.lines) {
        debits += line.debe;
        credits += line.haber;
    }
    if (debits != credits)
        return {std::nullopt,
                QStringLiteral("El voucher no cuadra: el debe suma %1 y el haber %2. No se graba.")
                    .arg(debits.toString(2), credits.toString(2))};
    if (total.isZero())
        return {std::nullopt, QStringLiteral("El voucher no tiene importe. No se graba.")};
    return {std::move(voucher), {}};
}

QString entryRefusal(const QString& rowOrigin, int vou, const Decimal& debe, const QString& pettyCashOrigin,
                     bool monthClosed) {
    if (monthClosed)
        return QStringLiteral("El mes de trabajo está cerrado: no se puede modificar ni borrar.");
    if (vou == 0 || debe > Decimal())
        return QStringLiteral("Solo se modifican o borran los gastos de caja chica.");
    if (rowOrigin.trimmed() != pettyCashOrigin.trimmed())
        return QStringLiteral(
                   "El voucher no es de caja chica (origen %1): no se modifica ni borra desde aquí.")
            .arg(pettyCashOrigin.trimmed());
    return {};
}

} // namespace tandoril::posting
