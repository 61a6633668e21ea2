/*
 * Turns a petty-cash entry into the voucher it posts, and a stored voucher back into an entry.
 * AFECTO2 derives the amounts from the expenses, entryTotal the cash amount from those, and
 * pettyCashVoucher spreads them over expense, register and cash lines and refuses a result that
 * does not balance. pettyCashEntryFromLines goes the other way over the rows pettyCashVoucherQuery
 * selects, so the column an amount is written to must match the one it is read from. Nothing here
 * keeps state or runs SQL: the queries are handed to the caller.
 */
#include "posting/p_cajae_entry_compute.h"

namespace tandoril::posting {

namespace {

// The floor is inclusive and applies to the whole sum: 1500.99 has no withholding, 1501.00 is
// withheld on all of it and not on the excess.
const Decimal kWithholdingFloor = 1501;

// Adds all three slots, even one with a blank account. pettyCashVoucher posts no line for such a
// slot, so an amount left in it ends in the unbalanced refusal when the cash amount was derived
// from this sum.
Decimal expenseSum(const PettyCashEntry& entry) {
    Decimal sum;
    for (const ExpenseLine& line : entry.expenses)
        sum += line.amount;
    return sum;
}

// Both sides stay unset until the caller fills one. The register kind "C" holds for each line
// except the withholding one, which changes it to "H"; pettyCashEntryFromLines tells the two
// document kinds apart by that.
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
    // An expense (debit true) goes to debe on a plain invoice, but to haber on a credit note,
    // where both flags are true and so equal. The cash line (debit false) mirrors it.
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
        // monto4 to monto7 are left as they were, and entryTotal adds them on top of this base.
        entry.afecto = total;
        entry.igv =
            (total * (entry.tenPercent ? Decimal::fromString(QStringLiteral("0.1")) : settings.taxRate))
                .amount();
        break;
    case DocumentKind::FeeReceipt:
        entry.monto4 = (total * settings.deductionRate).amount();
        entry.monto5 = total >= kWithholdingFloor ? (total * settings.withholdingRate).amount() : Decimal();
        // The base is what remains after the two rounded parts, so the three add up to the total
        // again and the voucher balances. With rates of 0 and 0.08, a total of 2000.00 gives 0.00,
        // 160.00 and a base of 1840.00.
        entry.afecto = (total - entry.monto4 - entry.monto5).amount();
        break;
    case DocumentKind::Other:
        break;
    }
}

// An invoice's tax field is open to typing, so pettyCashVoucher takes igv as it stands and does
// not work it out again.
RegisterFields registerFields(DocumentKind kind, const PettyCashSettings& settings) {
    switch (kind) {
    case DocumentKind::Invoice:
        return {QStringLiteral("B.I.A.G.E."),
                settings.taxName.trimmed(),
                QStringLiteral("Ad.no Grav."),
                true,
                true,
                true};
    case DocumentKind::FeeReceipt:
        return {QStringLiteral("AFECTO"), QString(), settings.deductionName.trimmed(), true, false, true};
    case DocumentKind::Other:
        break;
    }
    return {};
}

std::optional<sql::Statement> duplicateDocumentQuery(const PettyCashEntry& entry,
                                                     const EntryAccounts& accounts, const QString& origin,
                                                     int number, const QString& month) {
    if (entry.kind == DocumentKind::Other)
        return std::nullopt;
    // Each of these kinds posts one line to its register account, so a match there stands for the
    // whole document.
    const QString account = entry.kind == DocumentKind::Invoice ? accounts.tax : accounts.withholding;
    sql::Statement query{
        QStringLiteral("SELECT mtv FROM zep_vou WHERE cuenta=? AND rut=? AND doc=? AND numero=? "
                       "AND tl<>?"),
        {account.trimmed(), entry.rut.trimmed(), entry.doc.trimmed(), entry.numero.trimmed(),
         QStringLiteral(" ")}};
    // Without this exclusion a voucher being changed would find its own register line and count as
    // a duplicate. The parameters must follow the order of the placeholders added to the text.
    if (number != 0) {
        query.text += QStringLiteral(" AND NOT (t=? AND vou=? AND mesv=?)");
        query.params << origin.left(2) << number << month;
    }
    return query;
}

Decimal entryTotal(const PettyCashEntry& entry) {
    switch (entry.kind) {
    case DocumentKind::Invoice:
        return entry.afecto + entry.monto4 + entry.monto5 + entry.monto6 + entry.igv + entry.monto7;
    // AFECTO2 has already taken the deduction and the withholding out of this base, so adding them
    // here would count them twice.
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
    // "07" turns the sides round for invoices alone; the same code on another kind posts normally.
    const bool creditNote = entry.kind == DocumentKind::Invoice && entry.doc.trimmed() == QLatin1String("07");
    const Decimal total = entryTotal(entry);

    // This layout puts monto4, monto5 and monto6 in neto2, neto3 and neto4. The cashRegister
    // layout below holds the same amounts in other columns, so the two cannot be swapped.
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
        // Here monto4 lands in neto6 and monto5 in neto5, the columns pettyCashEntryFromLines
        // reads for a tax line.
        line.neto[0] = entry.afecto;
        line.neto[3] = entry.monto6;
        line.neto[4] = entry.monto5;
        line.neto[5] = entry.monto4;
        line.igv = entry.igv;
    };
    switch (entry.kind) {
    case DocumentKind::Invoice: {
        // The bag line takes its cc and pre from the third expense slot, whether or not that slot
        // posts a line of its own.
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
        // Posted even when monto5 is zero: reading the voucher back needs this line to recognise a
        // fee receipt and recover its amounts.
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
    // For an invoice, igv and a positive monto7 stand on both sides, so the expenses must equal
    // afecto + monto4 + monto5 + monto6. An expense of 100.00 against a base of 90.00 and a monto4
    // of 10.00 passes.
    if (debits != credits)
        return {std::nullopt,
                QStringLiteral("El voucher no cuadra: el debe suma %1 y el haber %2. No se graba.")
                    .arg(debits.toString(2), credits.toString(2))};
    // A voucher of zeros balances, so the check above lets it through and this one has to stop it.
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

sql::Statement pettyCashVoucherQuery(const QString& month, const QString& origin, int number) {
    return {QStringLiteral(
                "SELECT mtv,cuenta,debe,haber,tc,moneda,fe,pre,cc,fecha,fechad,glosa,serie,tl,neto,neto2,"
                "neto3,neto4,neto5,neto6,neto9,igv,doc,numero,rut FROM zep_vou "
                "WHERE mesv=? and t=? and vou=? ORDER BY mtv"),
            {month, origin, number}};
}

PettyCashEntry pettyCashEntryFromLines(const sql::RecordSet& lines, const EntryAccounts& accounts) {
    PettyCashEntry entry;
    entry.kind = DocumentKind::Other;
    const auto text = [&lines](qsizetype row, const char* column) {
        return lines.value(row, lines.columnIndex(QLatin1String(column))).textOr(QString());
    };
    const auto number = [&lines](qsizetype row, const char* column) {
        return lines.value(row, lines.columnIndex(QLatin1String(column))).toDecimal();
    };
    const auto same = [](const QString& a, const QString& b) { return a.trimmed() == b.trimmed(); };
    bool registerSeen = false;
    int expenses = 0;
    // Starts at the record set's cursor, or at the first row when the cursor is negative. Rate,
    // currency and description are overwritten on each pass, so the last row's values stay.
    for (qsizetype row = std::max<qsizetype>(lines.cursor(), 0); row < lines.rowCount(); ++row) {
        const QString cuenta = text(row, "cuenta");
        // The absolute difference gives a positive amount whichever side was posted, so a credit
        // note's expenses come back as they were entered.
        const Decimal amount = (number(row, "debe") - number(row, "haber")).abs();
        entry.rate = number(row, "tc");
        entry.moneda = text(row, "moneda");
        entry.glosa = text(row, "glosa");
        if (!text(row, "fe").trimmed().isEmpty())
            entry.fe = text(row, "fe");
        const auto document = [&] {
            entry.doc = text(row, "doc");
            entry.numero = text(row, "numero");
            entry.fecha = lines.value(row, lines.columnIndex(u"fecha")).toDate();
            entry.fechad = lines.value(row, lines.columnIndex(u"fechad")).toDate();
            entry.rut = text(row, "rut");
        };
        if (same(cuenta, accounts.tax) || same(cuenta, accounts.withholding)) {
            const bool tax = same(cuenta, accounts.tax);
            entry.afecto = number(row, "neto");
            // The columns depend on the line's layout: a tax line keeps monto4 in neto6, a
            // withholding line in neto2.
            entry.monto4 = number(row, tax ? "neto6" : "neto2");
            entry.monto5 = number(row, tax ? "neto5" : "neto3");
            entry.monto6 = number(row, "neto4");
            entry.igv = number(row, "igv");
            entry.monto7 = number(row, "neto9");
            entry.tbien = text(row, "serie").left(1);
            const QString tl = text(row, "tl").trimmed();
            entry.kind = tl == QLatin1String("C")   ? DocumentKind::Invoice
                         : tl == QLatin1String("H") ? DocumentKind::FeeReceipt
                                                    : DocumentKind::Other;
            registerSeen = true;
            document();
        } else if (same(cuenta, accounts.cash)) {
            // The register line has precedence in either order: if it came first the cash line is
            // skipped here, if it comes later it overwrites what the cash line gave.
            if (!registerSeen)
                document();
        } else if (!same(cuenta, accounts.deduction) && !same(cuenta, accounts.bag)) {
            // The bag tax comes back from the register line; its own line is not an expense.
            ExpenseLine& line = entry.expenses[size_t(std::min(expenses, 2))];
            // Expenses of 10, 20, 30 and 5 fill the slots with 10, 20 and 35; the third slot then
            // keeps the account, cc and pre of the last line.
            line.cuenta = cuenta;
            line.cc = text(row, "cc");
            line.pre = text(row, "pre");
            line.amount = expenses >= 2 ? line.amount + amount : amount;
            ++expenses;
        }
    }
    // The 0.02 absorbs rounding: on a base of 100.00 a tax of 10.02 still sets the flag, 18.00
    // does not.
    entry.tenPercent = entry.igv.abs() - Decimal::fromString(QStringLiteral("0.02")) <=
                       (entry.afecto * Decimal::fromString(QStringLiteral("0.1"))).abs();
    return entry;
}

} // namespace tandoril::posting
