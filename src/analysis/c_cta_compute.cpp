/*
 * Builds the SQL for the partner balances in zep_pc and for the lines in zep_vou, turns the
 * answers into rows with totals or running balances, and writes those rows to the work tables. The
 * list goes from computeCta through ctaQuery and ctaRows to a CtaList, which writeCta, ctaLabels
 * and ctaValues then read in the same row order. The detail goes from computeCtad through
 * LLENA_CTE, once per partner, to ctadQuery and ctadRows, and then to writeCtad. No state is kept
 * between calls; the query runner and the open work table come from the caller.
 */
#include "analysis/c_cta_compute.h"

#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"

namespace tandoril::analysis {

namespace {

// A negative column index gives 0 without reading the record set, so a column the answer lacks
// counts as no balance.
Decimal number(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? Decimal() : rows.value(row, column).toDecimal(); // NULL is 0
}

// The same fallback serves a column that is absent and a value that textOr replaces, so a caller
// states its default once.
QString text(const sql::RecordSet& rows, qsizetype row, int column, const QString& missing = {}) {
    return column < 0 ? missing : rows.value(row, column).textOr(missing);
}

// A negative column index gives a null QDate.
QDate date(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? QDate() : rows.value(row, column).toDate();
}

// Matches the nine captions; computeCta asks this before it runs a query.
bool validType(int type) {
    return type >= 1 && type <= 9;
}

} // namespace

// The balance condition goes in front of the type condition and ends in "and ", so the text is
// well formed with or without it. The type is bound to the single placeholder: type 3 travels as
// the text "3".
sql::Statement ctaQuery(const CtaOptions& options) {
    QString text = QStringLiteral("SELECT rut,tipo,saldod,saldos,rs  FROM  zep_pc  WHERE  ");
    if (options.level == 1)
        text += QStringLiteral("(saldos<>0 or saldod<>0) and ");
    text += QStringLiteral("tipo=? ORDER BY rut");
    return {text, {QString::number(options.type)}};
}

// Column positions are looked up once, before the loop. The walk starts at the record set's
// cursor, or at row 0 when the cursor is negative.
CtaList ctaRows(const sql::RecordSet& partners, const Decimal& rate) {
    const int rut = partners.columnIndex(u"rut");
    const int rs = partners.columnIndex(u"rs");
    const int saldod = partners.columnIndex(u"saldod");
    const int saldos = partners.columnIndex(u"saldos");
    CtaList list;
    list.rows.reserve(static_cast<std::size_t>(partners.rowCount()));
    for (qsizetype row = std::max<qsizetype>(partners.cursor(), 0); row < partners.rowCount(); ++row) {
        CtaRow line;
        line.rut = text(partners, row, rut);
        // Names are stored in upper case so that the name order and the search in seekPartner,
        // which raises its text too, compare like with like.
        line.rs = text::upper(text(partners, row, rs, QStringLiteral(" ")));
        line.saldod = number(partners, row, saldod);
        line.saldos = number(partners, row, saldos);
        // The row is rounded but the total adds the unrounded figure. With saldos 100, saldod
        // 10.01 and rate 3.755 the sum is 137.58755: the row shows 137.59, yet two such rows total
        // 275.1751, not 275.18.
        const Decimal unrounded = line.saldos + line.saldod * rate;
        line.saldo = unrounded.amount();
        list.totals.dollars += line.saldod;
        list.totals.local += line.saldos;
        list.totals.total += unrounded;
        list.rows.push_back(std::move(line));
    }
    return list;
}

CtaList computeCta(const CtaOptions& options, const sql::Query& query) {
    if (!validType(options.type))
        return {};
    const sql::RecordSet* partners = query(ctaQuery(options));
    if (partners == nullptr)
        return {};
    return ctaRows(*partners, options.rate);
}

// The caller must have the table open. The tags are built after the rows are in, and goTop comes
// last because the first row depends on the order just set.
void writeCta(xbase::WorkArea& table, const CtaList& list, const QString& indexFile) {
    table.zap();
    for (const CtaRow& row : list.rows) {
        if (!table.tryAppend())
            break;
        table.setText("rut", row.rut);
        table.setText("rs", row.rs);
        table.setNumber("saldod", row.saldod);
        table.setNumber("saldos", row.saldos);
        table.setNumber("saldo", row.saldo);
    }
    table.createTag(indexFile, QStringLiteral("TEMP1"), QStringLiteral("RUT"));
    table.createTag(indexFile, QStringLiteral("TEMP2"), QStringLiteral("RS"));
    table.setOrder(QStringLiteral("TEMP1"));
    table.goTop();
}

QStringList ctaLabels(const CtaList& list) {
    QStringList labels;
    for (const CtaRow& row : list.rows)
        labels << row.rs.trimmed();
    return labels;
}

// The double serves the bar heights; the Decimal in the row stays the exact figure. Value n
// belongs to label n, since ctaLabels walks the same rows.
QList<double> ctaValues(const CtaList& list) {
    QList<double> values;
    for (const CtaRow& row : list.rows)
        values << row.saldo.toDouble();
    return values;
}

QString ctaTypeCaption(const QStringList& captions, int type) {
    // Types are counted from 1 and captions from 0: type 3 reads captions[2], while 0 or 12 falls
    // to captions[8]. A list too short for the index gives an empty caption.
    const int index = (type >= 1 && type <= 8 ? type : 9) - 1;
    return index < captions.size() ? text::upper(captions[index]) : QString();
}

QString ctadCondition(int currency, int history) {
    // The blank after the currency literal separates it from the "and" that may follow. Both
    // pieces are constants, so no outside text enters the SQL here.
    QString condition = currency == 1 ? QStringLiteral("moneda='S' ") : QStringLiteral("moneda='D' ");
    if (history != 1)
        condition += QStringLiteral("and mesc = '  '");
    return condition;
}

sql::Statement ctadQuery(const QString& partner, const CtadOptions& options) {
    return {
        QStringLiteral("SELECT doc,zep_vou.numero,vou,t,fechad,fechav,mesv,glosa,debe,haber,zep_vou.cuenta,"
                       "moneda,tc,mesc,plan0.cta  FROM  zep_vou  left join zep_plan as plan0 on "
                       "zep_vou.cuenta=plan0.cuenta where zep_vou.rut=? and ") +
            ctadCondition(options.currency, options.history) +
            QStringLiteral(" and tc<>0 and plan0.cta='S' "
                           "ORDER BY zep_vou.fechav,zep_vou.fechad,zep_vou.mtv,zep_vou.cuenta"),
        {partner}};
}

std::vector<CtadRow> ctadRows(const sql::RecordSet& lines, const QString& partner, const QString& name,
                              const CtadOptions& options) {
    const int doc = lines.columnIndex(u"doc"), numero = lines.columnIndex(u"numero"),
              vou = lines.columnIndex(u"vou"), t = lines.columnIndex(u"t"),
              fechad = lines.columnIndex(u"fechad"), fechav = lines.columnIndex(u"fechav"),
              mesv = lines.columnIndex(u"mesv"), glosa = lines.columnIndex(u"glosa"),
              debe = lines.columnIndex(u"debe"), haber = lines.columnIndex(u"haber"),
              cuenta = lines.columnIndex(u"cuenta"), tc = lines.columnIndex(u"tc");
    // Both sides are trimmed, so padding does not hide a match. The test for a blank exclusion
    // comes first; without it, an unset exclusion would drop the lines that have a blank account.
    const auto excluded = [&options](const QString& account) {
        const QString code = account.trimmed();
        return (!options.excluded1.trimmed().isEmpty() && code == options.excluded1.trimmed()) ||
               (!options.excluded2.trimmed().isEmpty() && code == options.excluded2.trimmed());
    };
    std::vector<CtadRow> rows;
    Decimal balance;
    for (qsizetype line = std::max<qsizetype>(lines.cursor(), 0); line < lines.rowCount(); ++line) {
        CtadRow row;
        row.cuenta = text(lines, line, cuenta);
        // Skipped before the balance is touched, so an excluded line neither appears nor moves the
        // figures after it.
        if (excluded(row.cuenta))
            continue;
        row.rut = partner;
        row.rs = name;
        row.doc = text(lines, line, doc);
        row.ndoc = text(lines, line, numero);
        row.vou = static_cast<int>(number(lines, line, vou).toLongLong());
        row.t = text(lines, line, t);
        row.fechav = date(lines, line, fechav);
        row.fechad = date(lines, line, fechad);
        row.mesv = text(lines, line, mesv);
        row.glosa = text(lines, line, glosa, QStringLiteral(" "));
        row.debe = number(lines, line, debe);
        row.haber = number(lines, line, haber);
        row.tc = number(lines, line, tc);
        // Debits raise and credits lower the balance: debe 100, then haber 30, then debe 5 give
        // 100, 70 and 75. It is local to the call, which is why each partner starts again from 0.
        balance += row.debe - row.haber;
        row.saldo = balance;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::vector<CtadRow>> LLENA_CTE(const CtadPartner& partner, const CtadOptions& options,
                                              const sql::Query& query) {
    const sql::RecordSet* lines = query(ctadQuery(partner.rut, options));
    // A failed query gives nullopt, while a partner without lines gives an empty vector;
    // computeCtad stops at the first and carries on after the second.
    if (lines == nullptr)
        return std::nullopt;
    return ctadRows(*lines, partner.rut, partner.rs, options);
}

std::vector<CtadRow> computeCtad(const CtadOptions& options, const std::vector<CtadPartner>& partners,
                                 const sql::Query& query) {
    std::vector<CtadRow> rows;
    for (const CtadPartner& partner : partners) {
        std::optional<std::vector<CtadRow>> own = LLENA_CTE(partner, options, query);
        if (!own)
            break;
        // Appending keeps the partners in the order given and each one's lines together, as the
        // running balances need.
        rows.insert(rows.end(), std::make_move_iterator(own->begin()), std::make_move_iterator(own->end()));
    }
    return rows;
}

// No tag is built here, so the rows are read back in the order they are appended, the one their
// running balances were computed in.
void writeCtad(xbase::WorkArea& table, const std::vector<CtadRow>& rows) {
    table.zap();
    for (const CtadRow& row : rows) {
        if (!table.tryAppend())
            break;
        table.setText("rut", row.rut);
        table.setText("rs", row.rs);
        table.setText("doc", row.doc);
        table.setText("ndoc", row.ndoc);
        table.setNumber("vou", Decimal(row.vou));
        table.setText("t", row.t);
        table.setDate("fechav", row.fechav);
        table.setDate("fechad", row.fechad);
        table.setText("mesv", row.mesv);
        table.setText("glosa", row.glosa);
        table.setNumber("debe", row.debe);
        table.setNumber("haber", row.haber);
        table.setText("cuenta", row.cuenta);
        table.setNumber("tc", row.tc);
        table.setNumber("saldo", row.saldo);
    }
    table.goTop();
}

} // namespace tandoril::analysis
