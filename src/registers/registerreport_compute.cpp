#include "registers/registerreport_compute.h"

#include "platform/text/collation.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/workarea.h"

#include <algorithm>

namespace tandoril::registers {

namespace {

// The columns of the register query, found once per record set.
struct LineColumns {
    explicit LineColumns(const sql::RecordSet& lines)
        : vou(lines.columnIndex(u"vou")), moneda(lines.columnIndex(u"moneda")), tc(lines.columnIndex(u"tc")),
          fechad(lines.columnIndex(u"fechad")), mpago(lines.columnIndex(u"mpago")),
          numero(lines.columnIndex(u"numero")), doc(lines.columnIndex(u"doc")),
          rtdoc(lines.columnIndex(u"rtdoc")), rnumero(lines.columnIndex(u"rnumero")),
          rmonto(lines.columnIndex(u"rmonto")), rut(lines.columnIndex(u"rut")),
          codigo(lines.columnIndex(u"codigo")), rs(lines.columnIndex(u"rs")),
          glosa(lines.columnIndex(u"glosa")), pnj(lines.columnIndex(u"pnj")),
          nomdoc(lines.columnIndex(u"nomdoc")), rfecha(lines.columnIndex(u"rfecha")),
          fechav(lines.columnIndex(u"fechav")), igv(lines.columnIndex(u"igv")) {
        neto[0] = lines.columnIndex(u"neto");
        for (int i = 1; i < 9; ++i)
            neto[static_cast<size_t>(i)] = lines.columnIndex(QStringLiteral("neto%1").arg(i + 1));
    }
    int vou, moneda, tc, fechad, mpago, numero, doc, rtdoc, rnumero, rmonto, rut, codigo, rs, glosa, pnj,
        nomdoc, rfecha, fechav, igv;
    std::array<int, 9> neto{};
};

sql::Value cell(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? sql::Value() : rows.value(row, column);
}

QString text(const sql::RecordSet& rows, qsizetype row, int column) {
    return cell(rows, row, column).textOr(QString());
}

Decimal number(const sql::RecordSet& rows, qsizetype row, int column) {
    return cell(rows, row, column).toDecimal(); // NULL is 0
}

// The book's empty date (01/01/1970) as no date.
QDate withoutEmptyDate(const QDate& date) {
    return date == QDate(1970, 1, 1) ? QDate() : date;
}

// A number text as the sort key keeps it: trimmed, zero-padded on the left to 20 characters, or its first
// 20 characters when longer.
QString zeroPadded(const QString& digits) {
    const QString trimmed = digits.trimmed();
    return trimmed.size() > 20 ? trimmed.left(20) : trimmed.rightJustified(20, QLatin1Char('0'));
}

QString documentKeyOf(const QString& partnerKey, const QString& doc, const QString& numero) {
    return partnerKey.trimmed() + QChar(0x1f) + doc.trimmed() + QChar(0x1f) + numero.trimmed();
}

RegisterRow lineRow(const sql::RecordSet& lines, qsizetype row, const LineColumns& c, Register kind) {
    const RegisterBook& book = registerBook(kind);
    const bool sales = kind == Register::Sales;
    RegisterRow out;
    out.partnerKey = text(lines, row, c.rut);
    out.vou = static_cast<int>(number(lines, row, c.vou).toLongLong());
    out.moneda = text(lines, row, c.moneda);
    out.mpago = text(lines, row, c.mpago);
    out.numero = text(lines, row, c.numero);
    out.doc = text(lines, row, c.doc);
    out.rtdoc = text(lines, row, c.rtdoc);
    out.rnumero = text(lines, row, c.rnumero);
    out.rmonto = number(lines, row, c.rmonto);
    out.glosa = text(lines, row, c.glosa);
    out.fechad = cell(lines, row, c.fechad).toDate();
    out.rfecha = cell(lines, row, c.rfecha).toDate();
    const QDate due = cell(lines, row, c.fechav).toDate();
    out.fechav = sales ? due : withoutEmptyDate(due);

    const sql::Value partner = cell(lines, row, c.codigo);
    const bool missing = partner.isNull();
    out.rut = missing ? book.missingPartner : partner.toString();
    out.rs = missing ? book.missingPartner : text(lines, row, c.rs);
    if (sales)
        out.tdoc = missing ? book.missingPartner.left(1) : text(lines, row, c.pnj).left(1);
    const sql::Value typeName = cell(lines, row, c.nomdoc);
    out.nomdoc = typeName.isNull() ? book.missingPartner : typeName.toString();
    if (sales) {
        const DocumentKey key = documentKey(out.numero);
        out.serie = key.serie;
        out.numerox = key.numerox;
    }

    const Decimal rate = number(lines, row, c.tc);
    const bool dollars = out.moneda.trimmed() == QLatin1String("D");
    const bool local = out.moneda.trimmed() == QLatin1String("S");
    out.tc = sales ? (local ? Decimal() : rate) : (dollars ? rate : Decimal());
    const Decimal sign = isCreditNote(out.doc) ? Decimal(-1) : Decimal(1);
    const auto converted = [&](int column) {
        const Decimal value = number(lines, row, column) * sign;
        return dollars ? (value * rate).amount() : value;
    };
    // Sales use neither neto3 nor neto4.
    for (int i = 0; i < 9; ++i) {
        if (sales && (i == 2 || i == 3))
            continue;
        out.neto[static_cast<size_t>(i)] = converted(c.neto[static_cast<size_t>(i)]);
        out.total += out.neto[static_cast<size_t>(i)];
    }
    const Decimal igv = converted(c.igv);
    out.total += igv;
    (standardRate(out.neto[0], igv) ? out.iva1 : out.iva2) = igv;
    return out;
}

// A row's key in the work table's order, each field at its width.
QString orderKey(const RegisterRow& row, Register kind) {
    const QString doc = row.doc.leftJustified(2, QLatin1Char(' '), true);
    if (kind == Register::Sales)
        return doc + row.serie.leftJustified(20, QLatin1Char(' '), true) +
               row.numerox.leftJustified(40, QLatin1Char(' '), true);
    const QString date =
        row.fechad.isValid() ? row.fechad.toString(QStringLiteral("yyyyMMdd")) : QString(8, u' ');
    return doc + date + row.numero.leftJustified(40, QLatin1Char(' '), true);
}

} // namespace

const RegisterBook& registerBook(Register kind) {
    static const RegisterBook purchases{Register::Purchases,
                                        QStringLiteral("C"),
                                        QStringLiteral("VALIVAC"),
                                        QStringLiteral("P"),
                                        QStringLiteral("kvtcom"),
                                        QStringLiteral("INFORME DE COMPRAS"),
                                        QStringLiteral("INFORME DE COMPRAS "),
                                        QStringLiteral(" "),
                                        QStringLiteral("tmplc"),
                                        QStringLiteral("TMPlc"),
                                        QStringLiteral("r_lc2")};
    static const RegisterBook sales{Register::Sales,
                                    QStringLiteral("V"),
                                    QStringLiteral("VALIVAV"),
                                    QStringLiteral("A"),
                                    QStringLiteral("kvtvta"),
                                    QStringLiteral("INFORME DE VENTAS"),
                                    QStringLiteral("INFORME DE DE VENTAS "),
                                    QStringLiteral("NO EXISTE"),
                                    QStringLiteral("tmplv"),
                                    QStringLiteral("TMPlv"),
                                    QStringLiteral("r_lv2")};
    return kind == Register::Sales ? sales : purchases;
}

RegisterTotals registerTotals(const std::vector<RegisterRow>& rows) {
    RegisterTotals totals;
    for (const RegisterRow& row : rows) {
        for (size_t i = 0; i < 9; ++i)
            totals.neto[i] += row.neto[i];
        totals.iva1 += row.iva1;
        totals.iva2 += row.iva2;
        totals.total += row.total;
    }
    return totals;
}

std::optional<sql::Statement> registerQuery(const RegisterOptions& options,
                                            const DateLiteral& dateCondition) {
    const qsizetype length = options.taxAccount.trimmed().size();
    if (length == 0)
        return std::nullopt;
    const RegisterBook& book = registerBook(options.kind);
    QString text = QStringLiteral(
        "SELECT zep_vou.vou,zep_vou.moneda,zep_vou.tc,zep_vou.fechad,zep_vou.mpago,"
        "zep_vou.numero,zep_vou.doc,zep_vou.rtdoc,zep_vou.rnumero,zep_vou.rmonto,zep_vou.rut,"
        "pc0.codigo,pc0.rs,zep_vou.glosa,pc0.pnj,td0.doc as nomdoc,zep_vou.rfecha,zep_vou.fechav,"
        "zep_vou.igv,zep_vou.neto");
    for (int i = 2; i <= 9; ++i)
        text += QStringLiteral(",zep_vou.neto%1").arg(i);
    text += QStringLiteral(" FROM ((zep_vou left join zep_pc as pc0 on zep_vou.rut=pc0.rut)"
                           " left join zep_td as td0 on zep_vou.doc=td0.td)"
                           " WHERE zep_vou.tl='%1' and zep_vou.fechad>=%2 and zep_vou.fechad<=%3"
                           " and left(zep_vou.cuenta,%4)=?")
                .arg(book.letter, dateCondition(options.from), dateCondition(options.to))
                .arg(length);
    QVariantList params{options.taxAccount.left(length)};
    if (!options.partner.trimmed().isEmpty()) {
        text += QStringLiteral(" and zep_vou.rut=?");
        params << options.partner.trimmed();
    }
    if (!options.account.trimmed().isEmpty()) {
        text += QStringLiteral(" and zep_vou.cuenta=?");
        params << options.account.trimmed();
    }
    return sql::Statement{text, params};
}

sql::Statement openLinesQuery(Register kind) {
    return {QStringLiteral("SELECT zep_vou.tc,zep_vou.doc,zep_vou.numero,zep_vou.rut,plan0.cta"
                           " FROM (zep_vou left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta)"
                           " WHERE plan0.cta='S' and plan0.rnf='%1' and zep_vou.mesc='  '")
                .arg(registerBook(kind).openSide),
            {}};
}

RegisterRow registerRow(const sql::RecordSet& lines, qsizetype row, Register kind) {
    return lineRow(lines, row, LineColumns(lines), kind);
}

bool standardRate(const Decimal& neto, const Decimal& igv) {
    const Decimal tolerance =
        neto.abs() > Decimal(1) ? Decimal::fromString(QStringLiteral("0.03")) : Decimal();
    return igv.abs() - tolerance > (neto * Decimal::fromString(QStringLiteral("0.1"))).abs();
}

bool isCreditNote(const QString& doc) {
    const QString code = doc.trimmed();
    return code == QLatin1String("NC") || code == QLatin1String("07") || code == QLatin1String("87") ||
           code == QLatin1String("97");
}

DocumentKey documentKey(const QString& numero) {
    const QString number = numero.leftJustified(40, QLatin1Char(' '), true);
    DocumentKey key;
    const qsizetype dash = number.indexOf(QLatin1Char('-'));
    QString rest;
    if (dash >= 0) {
        key.serie = number.left(dash);
        rest = number.mid(dash + 1);
    } else {
        key.serie = QStringLiteral(" ");
        rest = number;
    }
    key.numerox = zeroPadded(rest);
    const qsizetype length = rest.trimmed().size();
    for (qsizetype i = 0; i < length; ++i) {
        const qsizetype k = i + 1; // the position, counted from 1
        if (rest.at(i) == QLatin1Char('-')) {
            key.numerox = zeroPadded(rest.mid(k, length - k));
            break;
        }
        if (rest.mid(i, 2) == QLatin1String("AL")) {
            key.numerox = zeroPadded(rest.mid(i + 3, length - k));
            break;
        }
    }
    return key;
}

void OpenDocuments::add(const QString& partnerKey, const QString& doc, const QString& numero,
                        const Decimal& tc) {
    if (tc.isZero() || partnerKey.trimmed().isEmpty() || numero.trimmed().isEmpty())
        return; // exchange-difference lines, and lines that name no document
    m_keys.insert(documentKeyOf(partnerKey, doc, numero));
}

void OpenDocuments::addAll(const sql::RecordSet& openLines) {
    const int tc = openLines.columnIndex(u"tc");
    const int doc = openLines.columnIndex(u"doc");
    const int numero = openLines.columnIndex(u"numero");
    const int rut = openLines.columnIndex(u"rut");
    for (qsizetype row = std::max<qsizetype>(openLines.cursor(), 0); row < openLines.rowCount(); ++row)
        add(text(openLines, row, rut), text(openLines, row, doc), text(openLines, row, numero),
            number(openLines, row, tc));
}

bool OpenDocuments::contains(const RegisterRow& row) const {
    if (row.partnerKey.trimmed().isEmpty() || row.numero.trimmed().isEmpty())
        return false;
    return m_keys.contains(documentKeyOf(row.partnerKey, row.doc, row.numero));
}

void keepOpenDocuments(std::vector<RegisterRow>& rows, const OpenDocuments& open) {
    for (RegisterRow& row : rows)
        row.pending = open.contains(row);
    std::erase_if(rows, [](const RegisterRow& row) { return !row.pending; });
}

QString registerOrderKey(Register kind) {
    return kind == Register::Sales ? QStringLiteral("doc+serie+numerox")
                                   : QStringLiteral("doc+dtos(fechad)+numero");
}

void sortRegisterRows(std::vector<RegisterRow>& rows, Register kind) {
    // The keys as the index holds them, in Windows-1252, converted once rather than at each comparison.
    std::vector<std::pair<QByteArray, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(text::toCp1252(orderKey(rows[i], kind)), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return text::compareCp1252(a.first, b.first) < 0; });
    std::vector<RegisterRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& [key, index] : keys)
        sorted.push_back(std::move(rows[index]));
    rows = std::move(sorted);
}

RegisterReport computeRegister(const RegisterOptions& options, const sql::Stream& stream,
                               const DateLiteral& dateCondition) {
    RegisterReport report;
    const std::optional<sql::Statement> query = registerQuery(options, dateCondition);
    if (!query) {
        report.fault = RegisterFault::NoTaxAccount;
        return report;
    }
    int corr = 0;
    const bool read = stream(*query, [&](const sql::RecordSet& chunk) {
        const LineColumns columns(chunk);
        const size_t needed = report.rows.size() + static_cast<size_t>(chunk.rowCount());
        if (needed > report.rows.capacity())
            report.rows.reserve(std::max(needed, 2 * report.rows.capacity()));
        for (qsizetype row = 0; row < chunk.rowCount(); ++row) {
            report.rows.push_back(lineRow(chunk, row, columns, options.kind));
            if (options.kind == Register::Sales)
                report.rows.back().corr = ++corr;
        }
        return true;
    });
    if (!read)
        return {{}, {}, RegisterFault::QueryFailed};
    if (options.pending) {
        OpenDocuments open;
        const bool openRead = stream(openLinesQuery(options.kind), [&open](const sql::RecordSet& chunk) {
            open.addAll(chunk);
            return true;
        });
        if (!openRead)
            return {{}, {}, RegisterFault::QueryFailed};
        keepOpenDocuments(report.rows, open);
    }
    sortRegisterRows(report.rows, options.kind);
    report.totals = registerTotals(report.rows);
    return report;
}

namespace {

// The work table's fields, found once for every row written.
struct RegisterFields {
    explicit RegisterFields(const xbase::WorkArea& table)
        : corr(table.fieldRef("corr")), serie(table.fieldRef("serie")), numerox(table.fieldRef("numerox")),
          vou(table.fieldRef("vou")), t(table.fieldRef("t")), moneda(table.fieldRef("moneda")),
          mpago(table.fieldRef("mpago")), numero(table.fieldRef("numero")), doc(table.fieldRef("doc")),
          nomdoc(table.fieldRef("nomdoc")), rtdoc(table.fieldRef("rtdoc")),
          rnumero(table.fieldRef("rnumero")), rmonto(table.fieldRef("rmonto")), tdoc(table.fieldRef("tdoc")),
          rut(table.fieldRef("rut")), rs(table.fieldRef("rs")), glosa(table.fieldRef("glosa")),
          fechad(table.fieldRef("fechad")), fechav(table.fieldRef("fechav")),
          rfecha(table.fieldRef("rfecha")), tc(table.fieldRef("tc")), iva1(table.fieldRef("iva1")),
          iva2(table.fieldRef("iva2")), total(table.fieldRef("total")), valneto(table.fieldRef("valneto")),
          impuestos(table.fieldRef("impuestos")) {
        for (const char* name :
             {"neto1", "neto2", "neto3", "neto4", "neto5", "neto6", "neto7", "neto8", "neto9"})
            neto.push_back(table.fieldRef(name));
    }
    xbase::FieldRef corr, serie, numerox, vou, t, moneda, mpago, numero, doc, nomdoc, rtdoc, rnumero, rmonto,
        tdoc, rut, rs, glosa, fechad, fechav, rfecha, tc, iva1, iva2, total, valneto, impuestos;
    std::vector<xbase::FieldRef> neto; // neto1 .. neto9
};

} // namespace

void writeRegisterRows(xbase::WorkArea& table, const RegisterReport& report, Register kind) {
    const bool sales = kind == Register::Sales;
    const RegisterFields f(table);
    const QString pendingMark = QStringLiteral("P");
    for (const RegisterRow& row : report.rows) {
        if (!table.tryAppend())
            break;
        if (sales) {
            table.setNumber(f.corr, Decimal(row.corr));
            table.setText(f.serie, row.serie);
            table.setText(f.numerox, row.numerox);
        }
        table.setNumber(f.vou, Decimal(row.vou));
        table.setText(f.t, row.pending ? pendingMark : QString());
        table.setText(f.moneda, row.moneda);
        table.setText(f.mpago, row.mpago);
        table.setText(f.numero, row.numero);
        table.setText(f.doc, row.doc);
        table.setText(f.nomdoc, row.nomdoc);
        table.setText(f.rtdoc, row.rtdoc);
        table.setText(f.rnumero, row.rnumero);
        table.setNumber(f.rmonto, row.rmonto);
        table.setText(f.tdoc, row.tdoc);
        table.setText(f.rut, row.rut);
        table.setText(f.rs, row.rs);
        table.setText(f.glosa, row.glosa);
        table.setDate(f.fechad, row.fechad);
        table.setDate(f.fechav, row.fechav);
        table.setDate(f.rfecha, row.rfecha);
        table.setNumber(f.tc, row.tc);
        for (size_t i = 0; i < 9; ++i)
            table.setNumber(f.neto[i], row.neto[i]);
        table.setNumber(f.iva1, row.iva1);
        table.setNumber(f.iva2, row.iva2);
        table.setNumber(f.total, row.total);
        table.setNumber(f.valneto, row.valorNeto());
        table.setNumber(f.impuestos, row.impuestos());
    }
    table.goTop();
}

QStringList registerChartLabels(const RegisterReport& report) {
    return QStringList(static_cast<qsizetype>(report.rows.size()), QString());
}

QList<double> registerChartValues(const RegisterReport& report) {
    QList<double> values;
    values.reserve(static_cast<qsizetype>(report.rows.size()));
    Decimal running;
    for (const RegisterRow& row : report.rows) {
        running += row.total;
        values << running.toDouble();
    }
    return values;
}

std::vector<sheet::SheetColumn> ventasColumns() {
    const auto column = [](const char* heading, int decimals = 2) {
        return sheet::SheetColumn{QString::fromUtf8(heading), decimals};
    };
    return {column("Vou.Numero ", 0), column("Fecha D."),     column("Fec.Venc."),    column("Doc "),
            column("Serie "),         column("Numero "),      column("R.Fecha  "),    column("R.Doc "),
            column("R.numero  "),     column("Tip.Doc.Iden"), column("RUC        "),  column("R.Social"),
            column("Valor Exp.  "),   column("B.Imponible "), column("Inafecto    "), column("Exonerado   "),
            column("I.S.C.      "),   column("IGV         "), column("OTROS TRIB."),  column("Total"),
            column("TC   ", 7),       column("Glosa")};
}

std::vector<sheet::Cell> ventasRow(const xbase::WorkArea& table) {
    const auto textCell = [&table](const char* field) { return sheet::Cell(table.text(field)); };
    const auto numberCell = [&table](const char* field) { return sheet::Cell(table.number(field)); };
    const auto dateCell = [&table](const char* field) { return sheet::Cell(table.date(field)); };
    const QDate referenced = table.date("rfecha");
    return {numberCell("vou"),
            dateCell("fechad"),
            dateCell("fechav"),
            textCell("doc"),
            textCell("serie"),
            textCell("numero"),
            referenced.isValid() && referenced > QDate(2000, 1, 1) ? sheet::Cell(referenced) : sheet::Cell(),
            textCell("rtdoc"),
            textCell("rnumero"),
            textCell("tdoc"),
            textCell("rut"),
            textCell("rs"),
            numberCell("neto2"),
            numberCell("neto1"),
            numberCell("neto6"),
            numberCell("neto5"),
            numberCell("neto8"),
            numberCell("iva1"),
            numberCell("neto7"),
            numberCell("total"),
            numberCell("tc"),
            textCell("glosa")};
}

} // namespace tandoril::registers
