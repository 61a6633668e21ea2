#include "analysis/c_crd_compute.h"

#include "platform/sql/sqltext.h"
#include "platform/xbase/workarea.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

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

namespace {

// The selection's lines, the line key mtv too when asked for, in no order.
sql::Statement selectionLines(const OpenDocumentOptions& options, bool withKey) {
    sql::Statement query;
    // Only the columns the rows take: every further column is read and kept for every line for nothing.
    query.text =
        QStringLiteral(
            "SELECT "
            "zep_vou.vou,zep_vou.mesv,zep_vou.t,zep_vou.cuenta,zep_vou.moneda,zep_vou.debe,zep_vou.haber,"
            "zep_vou.tc,zep_vou.fecha,zep_vou.fechad,zep_vou.fechav,zep_vou.glosa,zep_vou.doc,zep_vou.numero,"
            "zep_vou.rut,zep_vou.mesc,pc0.rs,plan0.nombre,pc0.vend,pc0.zona%1 "
            "FROM (zep_vou left join zep_pc as pc0 on zep_vou.rut=pc0.rut ) "
            "left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta WHERE ")
            .arg(withKey ? QStringLiteral(",zep_vou.mtv") : QString());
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
    return query;
}

} // namespace

sql::Statement openDocumentQuery(const OpenDocumentOptions& options) {
    sql::Statement query = selectionLines(options, false);
    query.text +=
        QStringLiteral(" ORDER BY zep_vou.cuenta,zep_vou.rut,zep_vou.doc,zep_vou.numero,zep_vou.fechav,"
                       "zep_vou.fecha,zep_vou.mtv");
    return query;
}

sql::Statement openDocumentFillQuery(const OpenDocumentOptions& options) {
    return options.mode == OpenDocumentMode::Summary ? openDocumentQuery(options)
                                                     : selectionLines(options, true);
}

namespace {

// The work table's fields, found once for many rows.
struct TableFields {
    explicit TableFields(const xbase::WorkArea& table)
        : cuenta(table.fieldRef("cuenta")), nombre(table.fieldRef("nombre")), rut(table.fieldRef("rut")),
          rs(table.fieldRef("rs")), doc(table.fieldRef("doc")), numero(table.fieldRef("numero")),
          t(table.fieldRef("t")), vou(table.fieldRef("vou")), mesv(table.fieldRef("mesv")),
          mesc(table.fieldRef("mesc")), fecha(table.fieldRef("fecha")), fechad(table.fieldRef("fechad")),
          fechav(table.fieldRef("fechav")), moneda(table.fieldRef("moneda")), tc(table.fieldRef("tc")),
          debe(table.fieldRef("debe")), haber(table.fieldRef("haber")), debed(table.fieldRef("debed")),
          haberd(table.fieldRef("haberd")), saldo(table.fieldRef("saldo")), saldod(table.fieldRef("saldod")),
          glosa(table.fieldRef("glosa")), vend(table.fieldRef("vend")), zona(table.fieldRef("zona")),
          dif(table.fieldRef("dif")) {}
    xbase::FieldRef cuenta, nombre, rut, rs, doc, numero, t, vou, mesv, mesc, fecha, fechad, fechav, moneda,
        tc, debe, haber, debed, haberd, saldo, saldod, glosa, vend, zona, dif;
};

void appendRow(xbase::WorkArea& table, const TableFields& f, const OpenDocumentRow& row) {
    if (!table.tryAppend())
        return;
    table.setText(f.cuenta, row.cuenta);
    table.setText(f.nombre, row.nombre);
    table.setText(f.rut, row.rut);
    table.setText(f.rs, row.rs);
    table.setText(f.doc, row.doc);
    table.setText(f.numero, row.numero);
    table.setText(f.t, row.t);
    table.setNumber(f.vou, Decimal(row.vou));
    table.setText(f.mesv, row.mesv);
    table.setText(f.mesc, row.mesc);
    table.setDate(f.fecha, row.fecha);
    table.setDate(f.fechad, row.fechad);
    table.setDate(f.fechav, row.fechav);
    table.setText(f.moneda, row.moneda);
    table.setNumber(f.tc, row.tc);
    table.setNumber(f.debe, row.debe);
    table.setNumber(f.haber, row.haber);
    table.setNumber(f.debed, row.debed);
    table.setNumber(f.haberd, row.haberd);
    table.setNumber(f.saldo, row.saldo);
    table.setNumber(f.saldod, row.saldod);
    table.setText(f.glosa, row.glosa);
    table.setText(f.vend, row.vend);
    table.setText(f.zona, row.zona);
    table.setText(f.dif, row.dif);
}

bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A group's code into `code`: the column's text without its surrounding blanks, in UTF-8, as
// QString::trimmed gives it (NULL is blank). Plain ASCII is trimmed on the set's own bytes, any other text
// through a QString.
void groupCode(const sql::RecordSet& lines, qsizetype row, int column, std::string& code) {
    if (const std::optional<std::string_view> utf8 = lines.utf8(row, column)) {
        if (std::all_of(utf8->begin(), utf8->end(), [](char c) { return uchar(c) < 0x80; })) {
            std::string_view view = *utf8;
            while (!view.empty() && isAsciiSpace(view.front()))
                view.remove_prefix(1);
            while (!view.empty() && isAsciiSpace(view.back()))
                view.remove_suffix(1);
            code.assign(view);
            return;
        }
    }
    code = textAt(lines, row, column).trimmed().toStdString();
}

// Whether a text column of the line is exactly `text` (NULL is blank).
bool textIs(const sql::RecordSet& lines, qsizetype row, int column, std::string_view text) {
    if (const std::optional<std::string_view> utf8 = lines.utf8(row, column))
        return *utf8 == text;
    return textAt(lines, row, column) == QLatin1StringView(text.data(), qsizetype(text.size()));
}

// A listed line's amounts and the group's balances after it.
struct LineAmounts {
    Decimal debe, haber, debed, haberd, saldo, saldod;
};

// A line's amounts: a dollar line (moneda "D") valued at its own rate as the books hold it, each side
// rounded to the cent. Only the rate written to the table is cut to its five decimals.
LineAmounts lineAmounts(const sql::RecordSet& lines, qsizetype row, const LineColumns& c) {
    LineAmounts amounts;
    amounts.debe = numberAt(lines, row, c.debe);
    amounts.haber = numberAt(lines, row, c.haber);
    if (textIs(lines, row, c.moneda, "D")) {
        const Decimal tc = numberAt(lines, row, c.tc);
        amounts.debed = amounts.debe;
        amounts.haberd = amounts.haber;
        amounts.debe = (amounts.debed * tc).amount();
        amounts.haber = (amounts.haberd * tc).amount();
    }
    return amounts;
}

// The dollar total at the closing rate: the buy rate when the account filter begins below "4", a blank
// filter included, else the sell rate.
Decimal closingValue(const OpenDocumentOptions& options, const ClosingRates& rates, const Decimal& dollars) {
    const bool buyRate = options.account.isEmpty() || options.account.at(0) < QLatin1Char('4');
    return (dollars * (buyRate ? rates.buy : rates.sell)).amount();
}

// What the summary's exchange-difference row takes from the group's last line read.
OpenDocumentRow exchangeBase(const sql::RecordSet& lines, qsizetype row, const LineColumns& c) {
    OpenDocumentRow base;
    base.mesv = textAt(lines, row, c.mesv);
    base.vou = static_cast<int>(numberAt(lines, row, c.vou).toLongLong());
    base.cuenta = textAt(lines, row, c.cuenta);
    base.nombre = textAt(lines, row, c.nombre);
    base.t = textAt(lines, row, c.t);
    base.fecha = dateAt(lines, row, c.fecha);
    base.rut = textAt(lines, row, c.rut);
    base.rs = textAt(lines, row, c.rs);
    return base;
}

// The rows to a sink. A listed line is held back until the next one is listed or its group ends, so that
// the group's last row can still take its "*".
class SinkOutput {
public:
    explicit SinkOutput(const OpenDocumentSink& sink) : sink_(sink) {}

    void line(const sql::RecordSet& lines, qsizetype row, const LineColumns& c, const LineAmounts& amounts) {
        flush();
        pending_ = lineRow(lines, row, c);
        pending_->debe = amounts.debe;
        pending_->haber = amounts.haber;
        pending_->debed = amounts.debed;
        pending_->haberd = amounts.haberd;
        pending_->saldo = amounts.saldo;
        pending_->saldod = amounts.saldod;
    }
    void endGroup(bool open) {
        if (open && pending_)
            pending_->dif = QStringLiteral("*");
        flush();
    }
    void exchange(const OpenDocumentRow& row) { sink_(row); }

private:
    void flush() {
        if (!pending_)
            return;
        sink_(*pending_);
        pending_.reset();
    }

    const OpenDocumentSink& sink_;
    std::optional<OpenDocumentRow> pending_;
};

// The rows straight into the open work table, the line's texts copied from the set's UTF-8. Nothing is
// appended after a group's last listed row until the group ends, so that row is still the table's current
// one when it takes its "*".
class TableOutput {
public:
    explicit TableOutput(xbase::WorkArea& table) : table_(table), f_(table) {}

    // Whether the row went in: on a shared table whose append lock another holds, none does.
    bool line(const sql::RecordSet& lines, qsizetype row, const LineColumns& c, const LineAmounts& amounts) {
        if (!table_.tryAppend())
            return false;
        const auto text = [&](xbase::FieldRef field, int column) {
            if (const std::optional<std::string_view> utf8 = lines.utf8(row, column))
                table_.setTextUtf8(field, *utf8);
            else
                table_.setText(field, textAt(lines, row, column));
        };
        text(f_.cuenta, c.cuenta);
        text(f_.nombre, c.nombre);
        text(f_.rut, c.rut);
        text(f_.rs, c.rs);
        text(f_.doc, c.doc);
        text(f_.numero, c.numero);
        text(f_.t, c.t);
        table_.setNumber(f_.vou, Decimal(static_cast<int>(numberAt(lines, row, c.vou).toLongLong())));
        text(f_.mesv, c.mesv);
        text(f_.mesc, c.mesc);
        table_.setDate(f_.fecha, dateAt(lines, row, c.fecha));
        table_.setDate(f_.fechad, dateAt(lines, row, c.fechad));
        table_.setDate(f_.fechav, dateAt(lines, row, c.fechav));
        text(f_.moneda, c.moneda);
        table_.setNumber(f_.tc, numberAt(lines, row, c.tc).rounded(5));
        table_.setNumber(f_.debe, amounts.debe);
        table_.setNumber(f_.haber, amounts.haber);
        table_.setNumber(f_.debed, amounts.debed);
        table_.setNumber(f_.haberd, amounts.haberd);
        table_.setNumber(f_.saldo, amounts.saldo);
        table_.setNumber(f_.saldod, amounts.saldod);
        text(f_.glosa, c.glosa);
        text(f_.vend, c.vend);
        text(f_.zona, c.zona);
        // dif stays as the blank row has it until the group ends.
        return true;
    }
    void endGroup(bool open) {
        if (open)
            table_.setText(f_.dif,
                           QStringLiteral("*")); // on the row past the end (none appended) it writes nothing
    }
    void exchange(const OpenDocumentRow& row) { appendRow(table_, f_, row); }

private:
    xbase::WorkArea& table_;
    const TableFields f_;
};

// The groups, the amounts of each line, the running balances and the totals, chunk by chunk; what becomes
// of a row is the output's (SinkOutput, TableOutput).
template <typename Output> class OpenDocumentBuilder {
public:
    OpenDocumentBuilder(const OpenDocumentOptions& options, Output& output)
        : summary_(options.mode == OpenDocumentMode::Summary), output_(output) {}

    void add(const sql::RecordSet& lines) {
        const LineColumns c(lines);
        const qsizetype first = std::max<qsizetype>(lines.cursor(), 0);
        for (qsizetype row = first; row < lines.rowCount(); ++row) {
            groupCode(lines, row, c.cuenta, account_);
            groupCode(lines, row, c.rut, partner_);
            if (inGroup_ && (account_ != groupAccount_ || partner_ != groupPartner_))
                closeGroup(row > first ? &lines : nullptr, row - 1, &c);
            if (!inGroup_) {
                inGroup_ = true;
                std::swap(groupAccount_, account_);
                std::swap(groupPartner_, partner_);
            }
            addLine(lines, row, c);
        }
        if (summary_ && lines.rowCount() > first)
            last_ = exchangeBase(lines, lines.rowCount() - 1, c);
    }

    OpenDocumentTotals finish(const OpenDocumentOptions& options, const ClosingRates& rates) {
        closeGroup(nullptr, 0, nullptr);
        totals_.closing = closingValue(options, rates, totals_.dollars);
        return totals_;
    }

private:
    void addLine(const sql::RecordSet& lines, qsizetype row, const LineColumns& c) {
        LineAmounts amounts = lineAmounts(lines, row, c);
        if (summary_ && textIs(lines, row, c.moneda, "S") && numberAt(lines, row, c.tc).isZero()) {
            group_.exchangeDebit += amounts.debe;
            group_.exchangeCredit += amounts.haber;
            return;
        }
        group_.local += amounts.debe - amounts.haber;
        group_.dollars += amounts.debed - amounts.haberd;
        totals_.local += amounts.debe - amounts.haber;
        totals_.dollars += amounts.debed - amounts.haberd;
        amounts.saldo = group_.local;
        amounts.saldod = group_.dollars;
        output_.line(lines, row, c, amounts);
        group_.hasRow = true;
    }

    // The group's last row takes its "*" when the local balance does not close; in the summary the
    // group's exchange lines follow as one row, with the codes and date of the group's last line: `row` of
    // `lines`, or with no lines the last of the chunk before.
    void closeGroup(const sql::RecordSet* lines, qsizetype row, const LineColumns* c) {
        if (!inGroup_)
            return;
        output_.endGroup(!group_.local.isZero() && group_.hasRow);
        if (summary_ && (!group_.exchangeDebit.isZero() || !group_.exchangeCredit.isZero())) {
            OpenDocumentRow exchange = lines != nullptr ? exchangeBase(*lines, row, *c) : last_;
            exchange.debe = group_.exchangeDebit;
            exchange.haber = group_.exchangeCredit;
            exchange.saldo = group_.local + group_.exchangeDebit - group_.exchangeCredit;
            exchange.moneda = QStringLiteral("S");
            exchange.glosa = kExchangeText;
            exchange.exchangeDifference = true;
            output_.exchange(exchange);
            totals_.local += group_.exchangeDebit - group_.exchangeCredit;
        }
        group_ = {};
        inGroup_ = false;
    }

    const bool summary_;
    Output& output_;
    OpenDocumentTotals totals_;
    GroupSums group_;
    bool inGroup_ = false;
    std::string account_, partner_;           // the line's codes
    std::string groupAccount_, groupPartner_; // the group's
    OpenDocumentRow last_; // in the summary, what the last chunk's last line gives the exchange row
};

// The closing rates a run reads first (0 when their query fails), or nothing for a refused option set.
std::optional<ClosingRates> ratesOfRun(const OpenDocumentOptions& options, const sql::Query& query) {
    if (openDocumentRefusal(options))
        return std::nullopt;
    ClosingRates rates;
    if (const std::optional<sql::Statement> rateQuery = closingRateQuery(options.month))
        rates = closingRates(query(*rateQuery));
    return rates;
}

// The whole run into `output`: nothing for a refused option set or a failed lines query.
template <typename Output>
std::optional<OpenDocumentTotals> runOpenDocuments(const OpenDocumentOptions& options,
                                                   const sql::Query& query, const sql::Stream& stream,
                                                   Output& output) {
    const std::optional<ClosingRates> rates = ratesOfRun(options, query);
    if (!rates)
        return std::nullopt;
    OpenDocumentBuilder<Output> builder(options, output);
    const bool read = stream(openDocumentQuery(options), [&builder](const sql::RecordSet& chunk) {
        builder.add(chunk);
        return true;
    });
    if (!read)
        return std::nullopt;
    return builder.finish(options, *rates);
}

// The lines of every selection but the summary into the open work table as the books hand them, each
// with its amounts; once the last is in, the rows are put in the order of openDocumentQuery and the groups'
// balances and "*" written in that order. A line's key (mtv), which the table has no field for, and what the
// balances need of each row are kept beside the table meanwhile.
class UnorderedFill {
public:
    explicit UnorderedFill(xbase::WorkArea& table) : table_(table), f_(table), output_(table) {}

    void add(const sql::RecordSet& lines) {
        const LineColumns c(lines);
        const int mtv = lines.columnIndex(u"mtv");
        for (qsizetype row = std::max<qsizetype>(lines.cursor(), 0); row < lines.rowCount(); ++row) {
            const LineAmounts amounts = lineAmounts(lines, row, c);
            if (!output_.line(lines, row, c, amounts))
                continue;
            // A group is a run of lines with the same account and partner as their texts stand, trimmed.
            groupCode(lines, row, c.cuenta, code_);
            groupCode(lines, row, c.rut, partner_);
            code_.push_back('\0');
            code_ += partner_;
            const auto group = groups_.try_emplace(code_, static_cast<std::uint32_t>(groups_.size())).first;
            rows_.push_back({amounts.debe - amounts.haber, amounts.debed - amounts.haberd, group->second});
            if (const std::optional<std::string_view> utf8 = lines.utf8(row, mtv))
                keys_.emplace_back(*utf8);
            else
                keys_.push_back(textAt(lines, row, mtv).toStdString());
        }
    }

    // The rows appended after the first `kept` put in order, with their balances.
    OpenDocumentTotals finish(std::uint32_t kept, const OpenDocumentOptions& options,
                              const ClosingRates& rates) {
        const std::vector<std::uint32_t> order = table_.sortRows(
            kept, {f_.cuenta, f_.rut, f_.doc, f_.numero, f_.fechav, f_.fecha}, keys_, kKeyWidth);
        OpenDocumentTotals totals;
        Decimal local, dollars;
        std::optional<std::uint32_t> group;
        std::uint32_t last = 0;
        const auto closeGroup = [&] {
            if (group && !local.isZero()) {
                table_.goTo(last);
                table_.setText(f_.dif, QStringLiteral("*"));
            }
        };
        for (std::uint32_t recno = kept + 1; recno <= order.size(); ++recno) {
            const Row& row = rows_[order[recno - 1] - kept - 1];
            if (group != row.group) {
                closeGroup();
                group = row.group;
                local = dollars = Decimal();
            }
            local += row.local;
            dollars += row.dollars;
            totals.local += row.local;
            totals.dollars += row.dollars;
            table_.goTo(recno);
            table_.setNumber(f_.saldo, local);
            table_.setNumber(f_.saldod, dollars);
            last = recno;
        }
        closeGroup();
        totals.closing = closingValue(options, rates, totals.dollars);
        return totals;
    }

private:
    static constexpr int kKeyWidth = 13; // zep_vou.mtv

    struct Row {
        Decimal local, dollars; // what the line moves the group's balances
        std::uint32_t group;
    };

    xbase::WorkArea& table_;
    const TableFields f_;
    TableOutput output_;
    std::vector<Row> rows_;
    std::vector<std::string> keys_;
    std::unordered_map<std::string, std::uint32_t> groups_;
    std::string code_, partner_;
};

} // namespace

OpenDocuments openDocumentRows(const sql::RecordSet& lines, const OpenDocumentOptions& options,
                               const ClosingRates& rates) {
    OpenDocuments result;
    // About a row a line, reserved so that a year of lines does not move the rows again and again.
    result.rows.reserve(static_cast<std::size_t>(
        std::max<qsizetype>(lines.rowCount() - std::max<qsizetype>(lines.cursor(), 0), 0)));
    const OpenDocumentSink sink = [&result](const OpenDocumentRow& row) { result.rows.push_back(row); };
    SinkOutput output(sink);
    OpenDocumentBuilder builder(options, output);
    builder.add(lines);
    result.totals = builder.finish(options, rates);
    return result;
}

std::optional<OpenDocumentTotals> streamOpenDocuments(const OpenDocumentOptions& options,
                                                      const sql::Query& query, const sql::Stream& stream,
                                                      const OpenDocumentSink& sink) {
    SinkOutput output(sink);
    return runOpenDocuments(options, query, stream, output);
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
    appendRow(table, TableFields(table), row);
}

std::optional<OpenDocumentTotals> fillOpenDocuments(xbase::WorkArea& table,
                                                    const OpenDocumentOptions& options,
                                                    const sql::Query& query, const sql::Stream& stream) {
    // A table shared for filling in place is handed over empty and cannot be zapped.
    if (table.isExclusive())
        table.zap();
    const std::uint32_t before = table.recCount();
    std::optional<OpenDocumentTotals> totals;
    if (options.mode == OpenDocumentMode::Summary) {
        // Its exchange-difference rows go between the groups, so its lines are read in order.
        TableOutput output(table);
        totals = runOpenDocuments(options, query, stream, output);
    } else if (const std::optional<ClosingRates> rates = ratesOfRun(options, query)) {
        UnorderedFill fill(table);
        try {
            if (stream(openDocumentFillQuery(options), [&fill](const sql::RecordSet& chunk) {
                    fill.add(chunk);
                    return true;
                }))
                totals = fill.finish(before, options, *rates);
        } catch (...) {
            table.dropRowsAfter(before);
            throw;
        }
    }
    if (!totals)
        table.dropRowsAfter(before);
    table.goTop();
    return totals;
}

void writeOpenDocuments(xbase::WorkArea& table, const OpenDocuments& documents) {
    table.zap();
    const TableFields fields(table);
    for (const OpenDocumentRow& row : documents.rows)
        appendRow(table, fields, row);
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
