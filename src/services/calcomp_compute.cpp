/*
 * Builds the month's purchase query, turns its lines into signed rows and writes them to a work
 * table. computePurchaseMonth() chains query and conversion without touching a table; the caller
 * then passes the rows to writePurchaseMonthRows() and indexes by purchaseMonthOrderKey().
 */
#include "services/calcomp_compute.h"

#include "platform/xbase/workarea.h"
#include "registers/registerreport_compute.h"
#include "services/utilities_compute.h"

namespace tandoril::services {

std::optional<sql::Statement> purchaseMonthQuery(const PurchaseMonthOptions& options) {
    const QString account = options.taxAccount.trimmed();
    if (account.isEmpty())
        return std::nullopt;
    QString text = QStringLiteral("SELECT zep_vou.fechad,zep_vou.numero,pc0.codigo,zep_vou.doc,zep_vou.igv,"
                                  "zep_vou.neto");
    for (int i = 2; i <= 9; ++i)
        text += QStringLiteral(",zep_vou.neto%1").arg(i);
    // The account acts as a prefix whose trimmed length goes into the text: "40111" compares the
    // first 5 characters, so "401110" matches. The left join keeps lines without a partner.
    text += QStringLiteral(" FROM zep_vou left join zep_pc as pc0 on zep_vou.rut=pc0.rut"
                           " WHERE zep_vou.tl='C' and zep_vou.mesv=? and left(zep_vou.cuenta,%1)=?")
                .arg(account.size());
    // The values follow the order of the question marks: month, then account.
    return sql::Statement{text, {options.month, account}};
}

PurchaseMonthRow purchaseMonthRow(const sql::RecordSet& lines, qsizetype row) {
    const auto value = [&](const char* column) { return lines.value(row, lines.columnIndex(column)); };
    PurchaseMonthRow out;
    out.doc = value("doc").toString();
    // Applied to every amount before summing: a "07" with neto 100 and igv 18 gives -100, -18 and
    // a total of -118.
    const Decimal sign = registers::isCreditNote(out.doc) ? Decimal(-1) : Decimal(1);
    out.fechad = value("fechad").toDate();
    // Null when the join found no partner; the row then carries empty text.
    out.rut = value("codigo").textOr(QString());
    // The first column is plain neto, the rest neto2 to neto9, so index 1 reads neto2.
    for (int i = 0; i < 9; ++i) {
        const QString column = i == 0 ? QStringLiteral("neto") : QStringLiteral("neto%1").arg(i + 1);
        out.neto[static_cast<size_t>(i)] = lines.value(row, lines.columnIndex(column)).toDecimal() * sign;
        out.total += out.neto[static_cast<size_t>(i)];
    }
    // The whole igv goes to iva1, without the rate split of the register report.
    out.iva1 = value("igv").toDecimal() * sign;
    out.total += out.iva1;
    const QString numero = value("numero").toString();
    // A hyphen after the 40th character counts as none; the number is then kept whole and the
    // series stays empty.
    if (numero.left(40).contains(QLatin1Char('-'))) {
        const DocumentNumber split = splitDocumentNumber(numero, 40);
        out.serie = split.serie;
        out.numero = split.numero;
    } else {
        out.numero = numero;
    }
    return out;
}

std::optional<std::vector<PurchaseMonthRow>> computePurchaseMonth(const PurchaseMonthOptions& options,
                                                                  const sql::Query& query) {
    const std::optional<sql::Statement> statement = purchaseMonthQuery(options);
    if (!statement)
        return std::nullopt;
    const sql::RecordSet* lines = query(*statement);
    if (lines == nullptr)
        return std::nullopt;
    std::vector<PurchaseMonthRow> rows;
    rows.reserve(static_cast<size_t>(lines->rowCount()));
    for (qsizetype row = 0; row < lines->rowCount(); ++row)
        rows.push_back(purchaseMonthRow(*lines, row));
    return rows;
}

QString purchaseMonthOrderKey() {
    // dtos gives year, month, day as digits, so text order is date order. Numbers compare as text
    // too.
    return QStringLiteral("doc+dtos(fechad)+serie+numero");
}

// Stops at the first row that cannot be appended or locked; rows already written stay in the
// table.
bool writePurchaseMonthRows(xbase::WorkArea& table, const std::vector<PurchaseMonthRow>& rows) {
    for (const PurchaseMonthRow& row : rows) {
        if (!table.tryAppend() || !table.tryLockRow())
            return false;
        table.setDate("fechad", row.fechad);
        table.setText("doc", row.doc);
        table.setText("serie", row.serie);
        table.setText("numero", row.numero);
        table.setText("rut", row.rut);
        for (size_t i = 0; i < 9; ++i)
            table.setNumber(QStringLiteral("neto%1").arg(i + 1), row.neto[i]);
        table.setNumber("iva1", row.iva1);
        table.setNumber("total", row.total);
        table.unlockRow();
    }
    return true;
}

} // namespace tandoril::services
