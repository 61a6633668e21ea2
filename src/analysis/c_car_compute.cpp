#include "analysis/c_car_compute.h"

#include "platform/sql/recordset.h"
#include "platform/text/collation.h"
#include "platform/text/textmap.h"
#include "platform/xbase/workarea.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace tandoril::analysis {

namespace {

QString dmy(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString first10(const QString& code) {
    return code.left(10).leftJustified(10, QLatin1Char(' '));
}

// The rows' positions in due-date order, rows of one due date in their own order: the order of the table's
// index on `fechav`, whose ties go by record number.
std::vector<std::size_t> dueDateOrder(const std::vector<EcarRow>& rows) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a].fechav < rows[b].fechav; });
    return order;
}

// A field by its position when the table has it (found once for many rows), else by its name.

} // namespace

EcarTitles ecarTitles(const QString& name, const QString& stateText, const QDate& from, const QDate& to) {
    const QString n = name.trimmed();
    const QString x = stateText == kEveryState ? QStringLiteral(" ") : QStringLiteral(" EN ") + stateText;
    const QString range = QStringLiteral("del ") + dmy(from) + QStringLiteral(" al ") + dmy(to);
    EcarTitles titles;
    titles.statement = QStringLiteral("ESTADO DE CUENTA ") + n + x;
    titles.full = titles.statement + QStringLiteral(" ") + range;
    titles.range = QString(13, QLatin1Char(' ')) + range;
    return titles;
}

QStringList ARRECAR() {
    return {QStringLiteral("[ ] TODOS       "), QStringLiteral("[1] CARTERA     "),
            QStringLiteral("[2] DESCUENTO   "), QStringLiteral("[3] COB.GARANTIA"),
            QStringLiteral("[4] COB.LIBRE   "), QStringLiteral("[5] PROTESTO    "),
            QStringLiteral("[6] RENOVACION  "), QStringLiteral("[7] OTRO ESTADO ")};
}

namespace {

// The statement's selection: the code's accounts, the partner, the bill status and pending documents,
// with `dueDates` (the range, or the days before it) in the middle, as the lines' query writes them.
sql::Statement selection(const EcarOptions& options, const QString& dueDates) {
    sql::Statement query;
    const QString code = first10(options.code);
    QString where;
    if (code == kEveryPartner) {
        where = QStringLiteral("plan0.cta='S' ");
    } else if (code == kBanks) {
        where = QStringLiteral("plan0.cta='B' ");
    } else if (code == kReceivable) {
        where = QStringLiteral("plan0.cta='S' and plan0.rnf='A' ");
    } else if (code == kPayable) {
        where = QStringLiteral("plan0.cta='S' and plan0.rnf='P' ");
    } else if (options.conceptMode()) {
        where = QStringLiteral("plan0.icg=? and (plan0.cta='B' or plan0.cta='S' )");
        query.params << code.trimmed();
    } else {
        where = QStringLiteral("zep_vou.cuenta=? and (plan0.cta='B' or plan0.cta='S' )");
        query.params << code.trimmed();
    }
    where += dueDates + QStringLiteral(" and zep_vou.tc<>0 ");
    // Concept mode restricts no partner.
    const QString partner = options.conceptMode() ? QString() : options.partner.trimmed();
    if (!partner.isEmpty()) {
        where += QStringLiteral(" and zep_vou.rut=?");
        query.params << partner;
    }
    if (!options.status.isEmpty() && !options.status.startsWith(QLatin1Char(' '))) {
        where += QStringLiteral(" and zep_vou.ecar=?");
        query.params << options.status.left(1);
    }
    if (options.mode == 2)
        where += QStringLiteral(" and zep_vou.mesc='  '");
    query.text = where;
    return query;
}

const QString kLinesFrom =
    QStringLiteral(" FROM (zep_vou left join zep_pc as pc0 on zep_vou.rut=pc0.rut)  left join zep_plan as "
                   "plan0 on zep_vou.cuenta=plan0.cuenta WHERE ");

// A line's debit and credit in local currency: dollar amounts at `rate`, each rounded to the cent.
std::pair<Decimal, Decimal> localAmounts(const QString& moneda, Decimal debe, Decimal haber,
                                         const Decimal& rate) {
    if (QStringView(moneda).trimmed() == u"D") {
        debe = (debe * rate).amount();
        haber = (haber * rate).amount();
    }
    return {debe, haber};
}

} // namespace

sql::Statement ecarQuery(const EcarOptions& options, const DateLiteral& dateCondition) {
    sql::Statement query =
        selection(options, QStringLiteral(" and zep_vou.fechav >= ") + dateCondition(options.from) +
                               QStringLiteral(" and zep_vou.fechav <= ") + dateCondition(options.to));
    // The line key last keeps lines of one account and due date in the same order on every kind of
    // company, so that the running balance row by row is the same everywhere.
    query.text =
        QStringLiteral("SELECT zep_vou.mtv,zep_vou.vou,zep_vou.mesv,zep_vou.t,zep_vou.cuenta,zep_vou.moneda,"
                       "zep_vou.debe,zep_vou.haber,zep_vou.tc,zep_vou.fecha,zep_vou.fechav,zep_vou.glosa,"
                       "zep_vou.doc,zep_vou.numero,zep_vou.rut,zep_vou.ecar,zep_vou.mesc,plan0.cta,pc0.rs") +
        kLinesFrom + query.text + QStringLiteral(" ORDER BY zep_vou.cuenta,zep_vou.fechav,zep_vou.mtv");
    return query;
}

sql::Statement ecarOpeningQuery(const EcarOptions& options, const DateLiteral& dateCondition) {
    sql::Statement query =
        selection(options, QStringLiteral(" and zep_vou.fechav < ") + dateCondition(options.from));
    query.text = QStringLiteral("SELECT zep_vou.moneda,zep_vou.debe,zep_vou.haber") + kLinesFrom + query.text;
    return query;
}

Decimal ecarOpeningBalance(const sql::RecordSet& lines, const Decimal& rate) {
    const int moneda = lines.columnIndex(u"moneda"), debe = lines.columnIndex(u"debe"),
              haber = lines.columnIndex(u"haber");
    Decimal balance;
    for (qsizetype line = 0; line < lines.rowCount(); ++line) {
        const auto [d, h] =
            localAmounts(lines.value(line, moneda).textOr(QStringLiteral(" ")),
                         lines.value(line, debe).numberOr(0), lines.value(line, haber).numberOr(0), rate);
        balance += d - h;
    }
    return balance;
}

EcarRow openingRow(const EcarOptions& options) {
    EcarRow row;
    row.cuenta = kOpeningAccount;
    row.fecha = row.fechav = options.from.addDays(-1);
    row.mesv = QStringLiteral("00");
    row.moneda = options.currency == 1 ? QStringLiteral("S") : QStringLiteral("D");
    row.ecar = QStringLiteral("1");
    row.glosa = row.t = row.doc = row.mesc = QStringLiteral("  ");
    row.numero = row.rut = row.mtv = QStringLiteral(" ");
    return row;
}

namespace {

// A line's columns, found once by name for a chunk of lines; a missing one reads as NULL.
struct LineColumns {
    explicit LineColumns(const sql::RecordSet& lines)
        : moneda(lines.columnIndex(u"moneda")), debe(lines.columnIndex(u"debe")),
          haber(lines.columnIndex(u"haber")), glosa(lines.columnIndex(u"glosa")),
          cta(lines.columnIndex(u"cta")), rs(lines.columnIndex(u"rs")), mtv(lines.columnIndex(u"mtv")),
          vou(lines.columnIndex(u"vou")), mesv(lines.columnIndex(u"mesv")), t(lines.columnIndex(u"t")),
          fecha(lines.columnIndex(u"fecha")), fechav(lines.columnIndex(u"fechav")),
          doc(lines.columnIndex(u"doc")), numero(lines.columnIndex(u"numero")),
          rut(lines.columnIndex(u"rut")), ecar(lines.columnIndex(u"ecar")), mesc(lines.columnIndex(u"mesc")),
          cuenta(lines.columnIndex(u"cuenta")) {}
    int moneda, debe, haber, glosa, cta, rs, mtv, vou, mesv, t, fecha, fechav, doc, numero, rut, ecar, mesc,
        cuenta;
};

// The partners' names by rut, compared as the books compare it: without case and trailing blanks. A rut
// is looked up as written first, which is how the lines nearly always carry it; the other ways of writing
// it are indexed only when a line asks for one.
class PartnerNames {
public:
    void insert(const QString& rut, const QString& name) {
        const QString key = text::withoutTrailingBlanks(rut);
        m_utf8.insert_or_assign(key.toStdString(), name);
        m_partners.emplace_back(key, name);
    }
    // The name for the line's rut, found by its UTF-8 bytes as the set keeps them when they are a rut as
    // written (the keys are well-formed UTF-8, so a hit is the same partner value(QString) finds).
    QString value(const sql::RecordSet& lines, qsizetype line, int column, const QString& fallback) const {
        if (std::optional<std::string_view> utf8 = lines.utf8(line, column)) {
            while (!utf8->empty() && utf8->back() == ' ')
                utf8->remove_suffix(1);
            if (const auto found = m_utf8.find(*utf8); found != m_utf8.end())
                return found->second;
        }
        return value(lines.value(line, column).textOr(fallback), fallback);
    }
    QString value(const QString& rut, const QString& fallback) const {
        if (!m_partners.empty()) {
            for (const auto& [key, name] : m_partners) {
                m_names.insert(key, name);
                m_upper.insert(text::upper(key), name);
            }
            m_partners.clear();
        }
        const QString key = text::withoutTrailingBlanks(rut);
        if (const auto found = m_names.constFind(key); found != m_names.cend())
            return *found;
        return m_upper.value(text::upper(key), fallback);
    }

private:
    text::TextMap<QString> m_utf8;
    mutable std::vector<std::pair<QString, QString>> m_partners; // not yet in the two maps below
    mutable QHash<QString, QString> m_names, m_upper;
};

// The row of one line (dollar amounts at `rate`), or none when it comes to zero. A partner line shows the
// partner's name, the line's "rs", in place of its description.
std::optional<EcarRow> lineRow(const sql::RecordSet& lines, qsizetype line, const LineColumns& c,
                               const Decimal& rate) {
    static const QString blank = QStringLiteral(" ");
    const auto value = [&lines, line](int at) { return lines.value(line, at); };
    EcarRow row;
    row.moneda = value(c.moneda).textOr(blank);
    std::tie(row.debe, row.haber) =
        localAmounts(row.moneda, value(c.debe).numberOr(0), value(c.haber).numberOr(0), rate);
    if (row.debe.isZero() && row.haber.isZero())
        return std::nullopt;
    row.rut = value(c.rut).textOr(blank);
    if (QStringView(value(c.cta).textOr(blank)).trimmed() != u"B") {
        row.rs = value(c.rs).textOr(blank);
        row.glosa = row.rs;
    } else {
        row.glosa = value(c.glosa).textOr(blank);
    }
    row.mtv = value(c.mtv).textOr(blank);
    row.vou = static_cast<int>(value(c.vou).numberOr(0).toLongLong());
    row.mesv = value(c.mesv).textOr(blank);
    row.t = value(c.t).textOr(blank);
    row.fecha = value(c.fecha).toDate();
    row.fechav = value(c.fechav).toDate();
    row.doc = value(c.doc).textOr(blank);
    row.numero = value(c.numero).textOr(blank);
    row.ecar = value(c.ecar).textOr(blank);
    row.mesc = value(c.mesc).textOr(blank);
    row.cuenta = value(c.cuenta).textOr(blank);
    return row;
}

// The statement table's fields, found once for many rows.
struct TableFields {
    explicit TableFields(const xbase::WorkArea& table)
        : mtv(table.fieldRef("mtv")), vou(table.fieldRef("vou")), mesv(table.fieldRef("mesv")),
          t(table.fieldRef("t")), fecha(table.fieldRef("fecha")), fechav(table.fieldRef("fechav")),
          glosa(table.fieldRef("glosa")), rs(table.fieldRef("rs")), debe(table.fieldRef("debe")),
          haber(table.fieldRef("haber")), saldo(table.fieldRef("saldo")), numero(table.fieldRef("numero")),
          mesc(table.fieldRef("mesc")), moneda(table.fieldRef("moneda")), doc(table.fieldRef("doc")),
          rut(table.fieldRef("rut")), ecar(table.fieldRef("ecar")), cuenta(table.fieldRef("cuenta")) {}
    xbase::FieldRef mtv, vou, mesv, t, fecha, fechav, glosa, rs, debe, haber, saldo, numero, mesc, moneda,
        doc, rut, ecar, cuenta;
};

// Appends the row; false when the table took no row.
bool appendRow(xbase::WorkArea& table, const TableFields& f, const EcarRow& row) {
    if (!table.tryAppend())
        return false;
    table.setText(f.mtv, row.mtv);
    table.setNumber(f.vou, row.vou);
    table.setText(f.mesv, row.mesv);
    table.setText(f.t, row.t);
    table.setDate(f.fecha, row.fecha);
    table.setDate(f.fechav, row.fechav);
    table.setText(f.glosa, row.glosa);
    table.setText(f.rs, row.rs);
    table.setNumber(f.debe, row.debe);
    table.setNumber(f.haber, row.haber);
    table.setNumber(f.saldo, row.saldo);
    table.setText(f.numero, row.numero);
    table.setText(f.mesc, row.mesc);
    table.setText(f.moneda, row.moneda);
    table.setText(f.doc, row.doc);
    table.setText(f.rut, row.rut);
    table.setText(f.ecar, row.ecar);
    table.setText(f.cuenta, row.cuenta);
    return true;
}

// Writes a text column of the line into a field straight from the set's UTF-8 (a NULL or missing column
// as `blank`), the same text as value(...).textOr(blank) gives.
void copyText(xbase::WorkArea& table, xbase::FieldRef field, const sql::RecordSet& lines, qsizetype line,
              int column, const QString& blank) {
    if (const std::optional<std::string_view> utf8 = lines.utf8(line, column))
        table.setTextUtf8(field, *utf8);
    else
        table.setText(field, lines.value(line, column).textOr(blank));
}

// Whether a text column of the line, without its surrounding blanks, is the one letter (a NULL or missing
// column reads as a blank).
bool isLetter(const sql::RecordSet& lines, qsizetype line, int column, char16_t letter) {
    if (const std::optional<std::string_view> utf8 = lines.utf8(line, column)) {
        const bool ascii = std::all_of(utf8->begin(), utf8->end(), [](char c) { return uchar(c) < 0x80; });
        if (ascii) {
            std::string_view view = *utf8;
            const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
            while (!view.empty() && space(view.front()))
                view.remove_prefix(1);
            while (!view.empty() && space(view.back()))
                view.remove_suffix(1);
            return view.size() == 1 && char16_t(view.front()) == letter;
        }
    }
    const QString text = lines.value(line, column).textOr(QStringLiteral(" "));
    return QStringView(text).trimmed() == QStringView(&letter, 1);
}

// The line's debit and credit in local currency.
std::pair<Decimal, Decimal> lineAmounts(const sql::RecordSet& lines, qsizetype line, const LineColumns& c,
                                        const Decimal& rate) {
    Decimal debe = lines.value(line, c.debe).numberOr(0), haber = lines.value(line, c.haber).numberOr(0);
    if (isLetter(lines, line, c.moneda, u'D')) {
        debe = (debe * rate).amount();
        haber = (haber * rate).amount();
    }
    return {debe, haber};
}

// Appends the row of one line as lineRow makes it but for its balance, which the fill writes once every line
// is in; the partner's name from `names` when the lines carry none, its texts copied from the set without
// QStrings between; false when the table took no row.
bool appendLine(xbase::WorkArea& table, const TableFields& f, const sql::RecordSet& lines, qsizetype line,
                const LineColumns& c, const std::pair<Decimal, Decimal>& amounts, const QDate& fechav,
                const PartnerNames& names) {
    static const QString blank = QStringLiteral(" ");
    if (!table.tryAppend())
        return false;
    const auto text = [&](xbase::FieldRef field, int column) {
        copyText(table, field, lines, line, column, blank);
    };
    if (!isLetter(lines, line, c.cta, u'B')) {
        const QString rs =
            c.rs >= 0 ? lines.value(line, c.rs).textOr(blank) : names.value(lines, line, c.rut, blank);
        table.setText(f.rs, rs);
        table.setText(f.glosa, rs);
    } else {
        table.setText(f.rs, QString());
        text(f.glosa, c.glosa);
    }
    text(f.mtv, c.mtv);
    table.setNumber(f.vou, static_cast<int>(lines.value(line, c.vou).numberOr(0).toLongLong()));
    text(f.mesv, c.mesv);
    text(f.t, c.t);
    table.setDate(f.fecha, lines.value(line, c.fecha).toDate());
    table.setDate(f.fechav, fechav);
    table.setNumber(f.debe, amounts.first);
    table.setNumber(f.haber, amounts.second);
    text(f.numero, c.numero);
    text(f.mesc, c.mesc);
    text(f.moneda, c.moneda);
    text(f.doc, c.doc);
    text(f.rut, c.rut);
    text(f.ecar, c.ecar);
    text(f.cuenta, c.cuenta);
    return true;
}

} // namespace

std::vector<EcarRow> ecarRows(const sql::RecordSet& lines, const EcarOptions& options, const Decimal& rate,
                              const Decimal& opening) {
    std::vector<EcarRow> rows{openingRow(options)};
    rows.reserve(static_cast<std::size_t>(lines.rowCount()) + 1);
    const LineColumns columns(lines);
    for (qsizetype line = 0; line < lines.rowCount(); ++line)
        if (std::optional<EcarRow> row = lineRow(lines, line, columns, rate))
            rows.push_back(std::move(*row));
    // Running balance in due-date order from the opening balance; rows of one due date keep their order.
    Decimal balance = opening;
    for (std::size_t i : dueDateOrder(rows)) {
        balance += rows[i].debe - rows[i].haber;
        rows[i].saldo = balance;
    }
    return rows;
}

void writeEcarRows(xbase::WorkArea& table, const std::vector<EcarRow>& rows) {
    table.zap();
    const TableFields fields(table);
    for (const EcarRow& row : rows)
        if (!appendRow(table, fields, row))
            return;
}

EcarStatement computeEcar(const EcarOptions& options, const Decimal& rate, const sql::Query& query,
                          const DateLiteral& dateCondition) {
    EcarStatement statement;
    statement.titles = ecarTitles(options.name, options.stateText, options.from, options.to);
    statement.rows = {openingRow(options)};
    const sql::RecordSet* before = query(ecarOpeningQuery(options, dateCondition));
    if (before == nullptr)
        return statement;
    const Decimal opening = ecarOpeningBalance(*before, rate);
    if (const sql::RecordSet* lines = query(ecarQuery(options, dateCondition)))
        statement.rows = ecarRows(*lines, options, rate, opening);
    return statement;
}

sql::Statement ecarStreamQuery(const EcarOptions& options, const DateLiteral& dateCondition) {
    sql::Statement query =
        selection(options, QStringLiteral(" and zep_vou.fechav <= ") + dateCondition(options.to));
    query.text =
        QStringLiteral("SELECT zep_vou.mtv,zep_vou.vou,zep_vou.mesv,zep_vou.t,zep_vou.cuenta,zep_vou.moneda,"
                       "zep_vou.debe,zep_vou.haber,zep_vou.tc,zep_vou.fecha,zep_vou.fechav,zep_vou.glosa,"
                       "zep_vou.doc,zep_vou.numero,zep_vou.rut,zep_vou.ecar,zep_vou.mesc,plan0.cta FROM "
                       "zep_vou left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta WHERE ") +
        query.text;
    return query;
}

sql::Statement ecarPartnersQuery(const EcarOptions& options) {
    if (first10(options.code) == kBanks)
        return {};
    const QString partner = options.conceptMode() ? QString() : options.partner.trimmed();
    if (!partner.isEmpty())
        return {QStringLiteral("SELECT rut,rs FROM zep_pc WHERE rut=?"), {partner}};
    return {QStringLiteral("SELECT rut,rs FROM zep_pc"), {}};
}

QList<double> fillEcar(xbase::WorkArea& table, const EcarOptions& options, const Decimal& rate,
                       const sql::Stream& stream, const DateLiteral& dateCondition) {
    const TableFields fields(table);
    const EcarRow opening = openingRow(options);
    PartnerNames names;
    const sql::Statement partners = ecarPartnersQuery(options);
    const bool named = partners.text.isEmpty() || stream(partners, [&names](const sql::RecordSet& chunk) {
                           for (qsizetype row = 0; row < chunk.rowCount(); ++row)
                               names.insert(chunk.value(row, 0).textOr(QString()),
                                            chunk.value(row, 1).textOr(QStringLiteral(" ")));
                           return true;
                       });

    // The lines due before the range make the opening balance; the opening row is the table's first. The
    // lines come in the books' order, so that each is written while the engine still reads the next (sorted,
    // none would come before the engine had read them all); once the last is in, the rows are put in the
    // order of ecarQuery and their balances written.
    Decimal before;
    bool opened = false;
    // Each row's debit less credit by record number, as the lines gave them (record 0 stands for none).
    std::vector<Decimal> movements(1);
    const auto open = [&] {
        if (appendRow(table, fields, opening))
            movements.emplace_back();
        opened = true;
    };
    const bool read =
        named && stream(ecarStreamQuery(options, dateCondition), [&](const sql::RecordSet& lines) {
            const LineColumns columns(lines);
            for (qsizetype line = 0; line < lines.rowCount(); ++line) {
                const std::pair<Decimal, Decimal> amounts = lineAmounts(lines, line, columns, rate);
                if (amounts.first.isZero() && amounts.second.isZero())
                    continue;
                const QDate fechav = lines.value(line, columns.fechav).toDate();
                if (fechav < options.from) {
                    before += amounts.first - amounts.second;
                    continue;
                }
                if (!opened)
                    open();
                if (appendLine(table, fields, lines, line, columns, amounts, fechav, names))
                    movements.push_back(amounts.first - amounts.second);
            }
            return true;
        });
    if (!opened)
        open();
    if (!read) {
        // Nothing of a statement read halfway: the opening row alone, as when the books cannot be read.
        table.dropRowsAfter(1);
        table.goTo(1);
        table.setNumber(fields.saldo, Decimal());
        return {0.0};
    }
    const std::vector<std::uint32_t> order = table.sortRows(1, {fields.cuenta, fields.fechav, fields.mtv});
    // The balances in the table's due-date order: one account's rows are in it now, and rows of several
    // accounts, account by account, that share a due date keep their own order.
    QList<double> balances;
    balances.reserve(table.recCount());
    Decimal balance = before;
    for (table.goTop(); !table.eof(); table.skip()) {
        balance += movements[order[table.recNo() - 1]];
        table.setNumber(fields.saldo, balance);
        balances << balance.toDouble();
    }
    table.goTop();
    return balances;
}

EcarChart ecarChart(const std::vector<EcarRow>& rows) {
    EcarChart chart;
    for (std::size_t i : dueDateOrder(rows))
        chart.balances << rows[i].saldo.toDouble();
    chart.labels = ecarChartLabels(chart.balances.size());
    return chart;
}

QStringList ecarChartLabels(qsizetype count) {
    // A statement has a label per line: each is written into its ten blanks, one string made per label.
    constexpr qsizetype kWidth = 10;
    QStringList labels;
    labels.reserve(count);
    for (qsizetype number = 1; number <= count; ++number) {
        QString label(kWidth, u' ');
        QChar* digit = label.data() + kWidth;
        for (qsizetype rest = number; rest > 0 && digit != label.data(); rest /= 10)
            *--digit = QChar(u'0' + char16_t(rest % 10));
        labels << label;
    }
    return labels;
}

std::optional<sql::Statement> voucherLineUpdate(const QString& mtv, const QDate& dueDate,
                                                const QString& description, const DateLiteral& dateValue) {
    if (mtv.trimmed().isEmpty())
        return std::nullopt;
    return sql::Statement{QStringLiteral("update zep_vou set fechav=") + dateValue(dueDate) +
                              QStringLiteral(",glosa=? where mtv=?"),
                          {description, mtv.trimmed()}};
}

sql::Statement voucherLineDescriptionQuery(const QString& mtv) {
    return {QStringLiteral("SELECT glosa FROM zep_vou WHERE mtv=?"), {mtv.trimmed()}};
}

QString voucherLineDescription(const sql::RecordSet* rows) {
    if (rows == nullptr || rows->Eof())
        return QStringLiteral(" ");
    return rows->Fields(u"glosa").textOr(QStringLiteral(" "));
}

} // namespace tandoril::analysis
