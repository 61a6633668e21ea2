#include "analysis/c_crd_compute.h"

#include "platform/sql/sqltext.h"
#include "platform/xbase/workarea.h"

#include <algorithm>

namespace tandoril::analysis {

namespace {

const QString kExchangeText = QStringLiteral("DIFERENCIA DE CAMBIO");

bool isOpenMonth(const QString& month) {
    return month.size() == 2 && month.at(0).isDigit() && month.at(1).isDigit() && month.toInt() <= 12;
}

// The lines' columns by name, looked up once.
struct LineColumns {
    explicit LineColumns(const sql::RecordSet& rows)
        : vou(rows.columnIndex(u"vou")), mesv(rows.columnIndex(u"mesv")), t(rows.columnIndex(u"t")),
          cuenta(rows.columnIndex(u"cuenta")), moneda(rows.columnIndex(u"moneda")),
          debe(rows.columnIndex(u"debe")), haber(rows.columnIndex(u"haber")), tc(rows.columnIndex(u"tc")),
          fecha(rows.columnIndex(u"fecha")), fechad(rows.columnIndex(u"fechad")),
          fechav(rows.columnIndex(u"fechav")), glosa(rows.columnIndex(u"glosa")),
          doc(rows.columnIndex(u"doc")), numero(rows.columnIndex(u"numero")), rut(rows.columnIndex(u"rut")),
          mesc(rows.columnIndex(u"mesc")), rs(rows.columnIndex(u"rs")), nombre(rows.columnIndex(u"nombre")),
          vend(rows.columnIndex(u"vend")), zona(rows.columnIndex(u"zona")) {}
    int vou, mesv, t, cuenta, moneda, debe, haber, tc, fecha, fechad, fechav, glosa, doc, numero, rut, mesc,
        rs, nombre, vend, zona;
};

QString textAt(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? QString() : rows.value(row, column).textOr(QString()); // NULL is blank
}

Decimal numberAt(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? Decimal() : rows.value(row, column).toDecimal(); // NULL is 0
}

QDate dateAt(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? QDate() : rows.value(row, column).toDate();
}

OpenDocumentRow lineRow(const sql::RecordSet& rows, qsizetype row, const LineColumns& c) {
    OpenDocumentRow line;
    line.cuenta = textAt(rows, row, c.cuenta);
    line.nombre = textAt(rows, row, c.nombre);
    line.rut = textAt(rows, row, c.rut);
    line.rs = textAt(rows, row, c.rs);
    line.doc = textAt(rows, row, c.doc);
    line.numero = textAt(rows, row, c.numero);
    line.t = textAt(rows, row, c.t);
    line.mesv = textAt(rows, row, c.mesv);
    line.mesc = textAt(rows, row, c.mesc);
    line.moneda = textAt(rows, row, c.moneda);
    line.glosa = textAt(rows, row, c.glosa);
    line.vend = textAt(rows, row, c.vend);
    line.zona = textAt(rows, row, c.zona);
    line.vou = static_cast<int>(numberAt(rows, row, c.vou).toLongLong());
    line.fecha = dateAt(rows, row, c.fecha);
    line.fechad = dateAt(rows, row, c.fechad);
    line.fechav = dateAt(rows, row, c.fechav);
    line.tc = numberAt(rows, row, c.tc).rounded(5); // the table keeps five decimals
    return line;
}

// The group's sums while its lines are read.
struct GroupSums {
    Decimal local, dollars, exchangeDebit, exchangeCredit;
    bool hasRow = false;
};

} // namespace

OpenDocumentMode openDocumentMode(int position) {
    return position >= 2 && position <= 5 ? static_cast<OpenDocumentMode>(position)
                                          : OpenDocumentMode::Pending;
}

QString openDocumentHeading(OpenDocumentMode mode) {
    switch (mode) {
    case OpenDocumentMode::Monthly:
        return QStringLiteral(" MENSUAL");
    case OpenDocumentMode::Historic:
        return QStringLiteral("HISTORICO");
    case OpenDocumentMode::Settled:
        return QStringLiteral("CANCELADOS");
    case OpenDocumentMode::Summary:
        return QStringLiteral("RESUMEN");
    case OpenDocumentMode::Pending:
        break;
    }
    return QStringLiteral("PENDIENTE");
}

std::optional<QString> openDocumentRefusal(const OpenDocumentOptions& options) {
    if (options.month == QLatin1String("13"))
        return QStringLiteral("El mes de trabajo es 13 (cierre del ejercicio): el análisis de documentos se "
                              "hace sobre un mes de 00 a 12. Cambie el mes de trabajo.");
    if (!isOpenMonth(options.month))
        return QStringLiteral("El mes de trabajo \"%1\" no es un mes de 00 a 12.").arg(options.month);
    if (options.mode == OpenDocumentMode::Historic && options.from.isValid() && options.to.isValid() &&
        options.from > options.to)
        return QStringLiteral("La fecha de inicio es posterior a la fecha de término.");
    return std::nullopt;
}

std::optional<sql::Statement> closingRateQuery(const QString& month) {
    const QString buy = sql::monthColumn(QStringLiteral("tcc"), month);
    const QString sell = sql::monthColumn(QStringLiteral("tcv"), month);
    if (buy.isEmpty() || sell.isEmpty())
        return std::nullopt;
    return sql::Statement{QStringLiteral("SELECT %1,%2 FROM  zep_var ").arg(buy, sell), {}};
}

ClosingRates closingRates(const sql::RecordSet* rows) {
    if (rows == nullptr || rows->rowCount() == 0 || rows->columnCount() < 2)
        return {};
    const qsizetype row = std::max<qsizetype>(rows->cursor(), 0);
    if (row >= rows->rowCount())
        return {};
    return {rows->value(row, 0).toDecimal(), rows->value(row, 1).toDecimal()};
}

sql::Statement openDocumentQuery(const OpenDocumentOptions& options) {
    sql::Statement query;
    query.text = QStringLiteral(
        "SELECT zep_vou.vou,zep_vou.mesv,zep_vou.t,zep_vou.cuenta,zep_vou.moneda,zep_vou.debe,zep_vou.haber,"
        "zep_vou.tc,zep_vou.fecha,zep_vou.fechad,zep_vou.fechav,zep_vou.glosa,zep_vou.doc,zep_vou.numero,"
        "zep_vou.rut,zep_vou.ecar,zep_vou.mesc,plan0.cta,pc0.rs,plan0.nombre,pc0.vend,pc0.zona "
        "FROM (zep_vou left join zep_pc as pc0 on zep_vou.rut=pc0.rut ) "
        "left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta WHERE ");
    QStringList conditions;
    if (!options.partner.trimmed().isEmpty()) {
        conditions << QStringLiteral("zep_vou.rut = ?");
        query.params << options.partner.trimmed().leftJustified(15, QLatin1Char(' '));
    }
    if (!options.account.trimmed().isEmpty()) {
        conditions << QStringLiteral("zep_vou.cuenta = ?");
        query.params << options.account.trimmed();
    }
    const QString& month = options.month;
    switch (options.mode) {
    case OpenDocumentMode::Monthly:
        conditions << QStringLiteral(
            "plan0.cta='S' and (zep_vou.mesv = ? or (zep_vou.mesv < ? and zep_vou.mesc='  '))");
        query.params << month << month;
        break;
    case OpenDocumentMode::Historic:
        conditions << QStringLiteral(
            "plan0.cta='S' and zep_vou.mesv <= ? and zep_vou.fecha >= ? and zep_vou.fecha <= ?");
        query.params << month << options.from << options.to;
        break;
    case OpenDocumentMode::Settled:
        conditions << QStringLiteral(
            "plan0.cta='S' and zep_vou.mesv <= ? and (zep_vou.mesc <> '  ' and zep_vou.mesc <= ?)");
        query.params << month << month;
        break;
    case OpenDocumentMode::Pending:
    case OpenDocumentMode::Summary:
        conditions << QStringLiteral("(zep_vou.mesc > ? or zep_vou.mesc='  ') and plan0.cta='S' and "
                                     "zep_vou.mesv <= ? and zep_vou.fecha <= ?");
        query.params << month << month << options.to;
        break;
    }
    query.text += conditions.join(QStringLiteral(" and "));
    query.text +=
        QStringLiteral(" ORDER BY zep_vou.cuenta,zep_vou.rut,zep_vou.doc,zep_vou.numero,zep_vou.fechav,"
                       "zep_vou.fecha,zep_vou.mtv");
    return query;
}

// The rows and totals built chunk by chunk. A listed line is held back until the next one is listed or
// its group ends, so that the group's last row can still take its "*".
class OpenDocumentBuilder {
public:
    OpenDocumentBuilder(const OpenDocumentOptions& options, OpenDocumentSink sink)
        : summary_(options.mode == OpenDocumentMode::Summary), sink_(std::move(sink)) {}

    void add(const sql::RecordSet& lines) {
        const LineColumns c(lines);
        for (qsizetype row = std::max<qsizetype>(lines.cursor(), 0); row < lines.rowCount(); ++row)
            addLine(lineRow(lines, row, c), numberAt(lines, row, c.debe), numberAt(lines, row, c.haber));
    }

    OpenDocumentTotals finish(const OpenDocumentOptions& options, const ClosingRates& rates) {
        closeGroup();
        const bool buyRate = options.account.isEmpty() || options.account.at(0) < QLatin1Char('4');
        totals_.closing = (totals_.dollars * (buyRate ? rates.buy : rates.sell)).amount();
        return totals_;
    }

private:
    void addLine(OpenDocumentRow line, const Decimal& debe, const Decimal& haber) {
        const QString account = line.cuenta.trimmed();
        const QString partner = line.rut.trimmed();
        if (inGroup_ && (account != groupAccount_ || partner != groupPartner_))
            closeGroup();
        if (!inGroup_) {
            inGroup_ = true;
            groupAccount_ = account;
            groupPartner_ = partner;
        }
        bool listed = true;
        if (line.moneda == QLatin1String("D")) {
            line.debe = (debe * line.tc).amount();
            line.haber = (haber * line.tc).amount();
            line.debed = debe;
            line.haberd = haber;
            group_.local += line.debe - line.haber;
            group_.dollars += debe - haber;
            totals_.local += line.debe - line.haber;
            totals_.dollars += debe - haber;
        } else {
            line.debe = debe;
            line.haber = haber;
            if (summary_ && line.moneda == QLatin1String("S") && line.tc.isZero()) {
                group_.exchangeDebit += debe;
                group_.exchangeCredit += haber;
                listed = false;
            } else {
                group_.local += debe - haber;
                totals_.local += debe - haber;
            }
        }
        if (listed) {
            line.saldo = group_.local;
            line.saldod = group_.dollars;
            flushPending();
            pending_ = line;
            group_.hasRow = true;
        }
        last_ = std::move(line);
    }

    // The group's last row takes its "*" when the local balance does not close; in the summary the
    // group's exchange lines follow as one row.
    void closeGroup() {
        if (!inGroup_)
            return;
        if (!group_.local.isZero() && pending_)
            pending_->dif = QStringLiteral("*");
        flushPending();
        if (summary_ && (!group_.exchangeDebit.isZero() || !group_.exchangeCredit.isZero())) {
            OpenDocumentRow exchange;
            exchange.mesv = last_.mesv;
            exchange.vou = last_.vou;
            exchange.cuenta = last_.cuenta;
            exchange.nombre = last_.nombre;
            exchange.t = last_.t;
            exchange.fecha = last_.fecha;
            exchange.rut = last_.rut;
            exchange.rs = last_.rs;
            exchange.debe = group_.exchangeDebit;
            exchange.haber = group_.exchangeCredit;
            exchange.saldo = group_.local + group_.exchangeDebit - group_.exchangeCredit;
            exchange.moneda = QStringLiteral("S");
            exchange.glosa = kExchangeText;
            exchange.exchangeDifference = true;
            sink_(exchange);
            totals_.local += group_.exchangeDebit - group_.exchangeCredit;
        }
        group_ = {};
        inGroup_ = false;
    }

    void flushPending() {
        if (!pending_)
            return;
        sink_(*pending_);
        pending_.reset();
    }

    const bool summary_;
    const OpenDocumentSink sink_;
    OpenDocumentTotals totals_;
    GroupSums group_;
    bool inGroup_ = false;
    QString groupAccount_, groupPartner_;
    std::optional<OpenDocumentRow> pending_;
    OpenDocumentRow last_; // the group's last line read, listed or not
};

OpenDocuments openDocumentRows(const sql::RecordSet& lines, const OpenDocumentOptions& options,
                               const ClosingRates& rates) {
    OpenDocuments result;
    // About a row a line, reserved so that a year of lines does not move the rows again and again.
    result.rows.reserve(static_cast<std::size_t>(
        std::max<qsizetype>(lines.rowCount() - std::max<qsizetype>(lines.cursor(), 0), 0)));
    OpenDocumentBuilder builder(options,
                                [&result](const OpenDocumentRow& row) { result.rows.push_back(row); });
    builder.add(lines);
    result.totals = builder.finish(options, rates);
    return result;
}

std::optional<OpenDocumentTotals> streamOpenDocuments(const OpenDocumentOptions& options,
                                                      const sql::Query& query, const sql::Stream& stream,
                                                      const OpenDocumentSink& sink) {
    if (openDocumentRefusal(options))
        return std::nullopt;
    ClosingRates rates;
    if (const std::optional<sql::Statement> rateQuery = closingRateQuery(options.month))
        rates = closingRates(query(*rateQuery));
    OpenDocumentBuilder builder(options, sink);
    const bool read = stream(openDocumentQuery(options), [&builder](const sql::RecordSet& chunk) {
        builder.add(chunk);
        return true;
    });
    if (!read)
        return std::nullopt;
    return builder.finish(options, rates);
}

OpenDocuments computeOpenDocuments(const OpenDocumentOptions& options, const sql::Query& query,
                                   const sql::Stream& stream) {
    OpenDocuments result;
    const std::optional<OpenDocumentTotals> totals = streamOpenDocuments(
        options, query, stream, [&result](const OpenDocumentRow& row) { result.rows.push_back(row); });
    if (!totals)
        return {};
    result.totals = *totals;
    return result;
}

void appendOpenDocument(xbase::WorkArea& table, const OpenDocumentRow& row) {
    if (!table.tryAppend())
        return;
    table.setText("cuenta", row.cuenta);
    table.setText("nombre", row.nombre);
    table.setText("rut", row.rut);
    table.setText("rs", row.rs);
    table.setText("doc", row.doc);
    table.setText("numero", row.numero);
    table.setText("t", row.t);
    table.setNumber("vou", Decimal(row.vou));
    table.setText("mesv", row.mesv);
    table.setText("mesc", row.mesc);
    table.setDate("fecha", row.fecha);
    table.setDate("fechad", row.fechad);
    table.setDate("fechav", row.fechav);
    table.setText("moneda", row.moneda);
    table.setNumber("tc", row.tc);
    table.setNumber("debe", row.debe);
    table.setNumber("haber", row.haber);
    table.setNumber("debed", row.debed);
    table.setNumber("haberd", row.haberd);
    table.setNumber("saldo", row.saldo);
    table.setNumber("saldod", row.saldod);
    table.setText("glosa", row.glosa);
    table.setText("vend", row.vend);
    table.setText("zona", row.zona);
    table.setText("dif", row.dif);
}

std::optional<OpenDocumentTotals> fillOpenDocuments(xbase::WorkArea& table,
                                                    const OpenDocumentOptions& options,
                                                    const sql::Query& query, const sql::Stream& stream) {
    // A table shared for filling in place is handed over empty and cannot be zapped: a failed read takes its
    // rows out one by one instead.
    const bool exclusive = table.isExclusive();
    if (exclusive)
        table.zap();
    const std::uint32_t before = table.recCount();
    const std::optional<OpenDocumentTotals> totals = streamOpenDocuments(
        options, query, stream, [&table](const OpenDocumentRow& row) { appendOpenDocument(table, row); });
    if (!totals && exclusive) {
        table.zap();
    } else if (!totals) {
        for (std::uint32_t recno = before + 1; recno <= table.recCount(); ++recno) {
            table.goTo(recno);
            table.deleteRow();
        }
    }
    table.goTop();
    return totals;
}

void writeOpenDocuments(xbase::WorkArea& table, const OpenDocuments& documents) {
    table.zap();
    for (const OpenDocumentRow& row : documents.rows)
        appendOpenDocument(table, row);
    table.goTop();
}

bool hasPartnerStatement(const QString& partner) {
    return !partner.trimmed().isEmpty();
}

EcarOptions partnerStatementOptions(const QString& account, const QString& accountName,
                                    const QString& partner, const OpenDocumentOptions& options) {
    EcarOptions statement;
    const bool everyLine =
        options.mode == OpenDocumentMode::Historic || options.mode == OpenDocumentMode::Settled;
    statement.mode = everyLine ? 1 : 2;
    statement.code = account.trimmed().leftJustified(10, QLatin1Char(' '));
    statement.name = accountName.trimmed();
    statement.stateText = kEveryState;
    statement.status = QStringLiteral("   ");
    statement.from = options.from;
    statement.to = options.to;
    statement.currency = 1;
    statement.partner = partner.trimmed().leftJustified(15, QLatin1Char(' '));
    return statement;
}

} // namespace tandoril::analysis
