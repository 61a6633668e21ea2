/*
 * Fills a company's tables with a reproducible year of accounting data. A Generator invents
 * documents and their payments as vouchers, posts each line to totals kept in memory and hands the
 * rows to a RowWriter, which joins them into multi-row inserts. The inserts pass through a Sink to
 * the Pipeline, whose queue links the generating thread to the calling thread that owns the
 * connection. The chart, partners and origins are written after the last voucher because they
 * carry the accumulated totals, balances and numbers. Random values come from a single seeded
 * engine, so adding, removing or moving a draw changes the data that follows it.
 */
#include "demo/demobooks.h"

#include "schema/bookschema.h"

#include <QHash>
#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <variant>
#include <vector>

namespace tandoril::demo {
namespace {

using text::Decimal;
using Cell = std::variant<std::monostate, QString, Decimal, QDate>;

// Written where a row has no date of its own, so that these columns hold a real date instead of
// NULL.
const QDate kEmptyDate(1970, 1, 1);
// The trailing space counts: the code fills five characters at the start of the line key built in
// write().
const QString kUser = QStringLiteral("DEMO ");

// ---- random numbers: the engine's sequence is fixed by the standard, and so are these ops on it -----------

class Rng {
public:
    explicit Rng(quint64 seed) : m_engine(seed) {}
    // Both ends are included, and `high` must not be below `low`. Each call takes exactly one
    // number from the engine: range(-40, 40) has 81 results, and a remainder of 0 gives -40. The
    // standard's distributions are avoided because their results may differ between libraries.
    int range(int low, int high) { return low + static_cast<int>(m_engine() % quint64(high - low + 1)); }
    bool chance(int percent) { return range(1, 100) <= percent; }
    // The bounds are whole currency units but the draw is in cents: money(10, 400) draws from 1000
    // to 40000 and gives 10.00 to 400.00.
    Decimal money(int low, int high) { return cents(range(low * 100, high * 100)); }
    // The list must not be empty, since range() would then divide by zero.
    template <typename T> const T& pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(range(0, static_cast<int>(items.size()) - 1))];
    }
    // A Decimal unit is 10^-10, so a cent is 10^8 units: cents(50000) is 500.00.
    static Decimal cents(long long value) {
        return Decimal::fromUnits(static_cast<__int128>(value) * 100000000);
    }

private:
    std::mt19937_64 m_engine;
};

// ---- writing rows as literals
// ------------------------------------------------------------------------------

// The generator's own values (codes, names from fixed lists, numbers, dates) go into multi-row inserts as
// literals, which loads a million lines in seconds. Texts are quoted with inner quotes doubled (MariaDB
// sessions run without backslash escapes) and, in a file company, padded to their width as CHAR keeps them.
// Where the generator's statements go: the thread that owns the connection runs them (Pipeline below).
struct Sink {
    // Decides how RowWriter spells its literals: text padding for a file company, and the date
    // form for SQL Server.
    sql::Kind kind = sql::Kind::MySql;
    // Returns false, with the error filled in, when no more statements are accepted.
    std::function<bool(QString, sql::Error&)> run;
};

// Collects rows of one table into a single INSERT and sends it when the batch is full. The last,
// partial batch goes out only if the caller calls flush(). The sink is held by reference and must
// outlive the writer.
class RowWriter {
public:
    // The table name must be one that the schema knows, as the result of the lookup is
    // dereferenced at once.
    RowWriter(Sink& sink, const QString& table, int batch = 400)
        : m_sink(sink), m_table(*schema::bookTable(table)), m_batch(batch) {
        QStringList names;
        for (const schema::Column& column : m_table.columns)
            names << column.name;
        // Columns are named in schema order, so the cells of a row must follow that same order;
        // index() gives a column's place.
        m_prefix =
            QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table.name, names.join(QLatin1Char(',')));
    }

    // Searches the columns one by one and ends the program on an unknown name. The voucher lines,
    // which are many, use positions looked up once by the Generator's constructor; the smaller
    // tables call this for each cell.
    int index(const QString& column) const {
        for (size_t i = 0; i < m_table.columns.size(); ++i) {
            if (m_table.columns[i].name == column)
                return static_cast<int>(i);
        }
        qFatal("demo: no column %s in %s", qPrintable(column), qPrintable(m_table.name));
    }
    // Cells start as monostate, which is written as NULL, so a column that nobody sets ends up
    // NULL.
    std::vector<Cell> emptyRow() const { return std::vector<Cell>(m_table.columns.size()); }

    // The row must have no more cells than the table has columns. Returns true while the batch is
    // filling; with the default size the 400th row triggers flush(), whose result is returned
    // instead.
    bool add(const std::vector<Cell>& row) {
        m_text += m_rows == 0 ? m_prefix : QStringLiteral(",");
        m_text += QLatin1Char('(');
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                m_text += QLatin1Char(',');
            appendLiteral(row[i], m_table.columns[i]);
        }
        m_text += QLatin1Char(')');
        return ++m_rows < m_batch || flush();
    }

    // With no rows waiting it succeeds without sending anything, so a closing call is harmless
    // when the row count is an exact multiple of the batch.
    bool flush() {
        if (m_rows == 0)
            return true;
        // The text is moved out and the counters are reset before sending, so the next add()
        // starts a fresh statement with the prefix.
        QString text = std::move(m_text);
        m_text = QString();
        m_rows = 0;
        return m_sink.run(std::move(text), error);
    }

    sql::Error error;

private:
    void appendLiteral(const Cell& cell, const schema::Column& column) {
        if (std::holds_alternative<std::monostate>(cell)) {
            m_text += QLatin1String("NULL");
        } else if (const auto* text = std::get_if<QString>(&cell)) {
            // Cut to the column width before quotes are doubled: a later cut could split a doubled
            // pair and leave the literal open.
            QString value = text->left(column.width);
            if (value.contains(QLatin1Char('\'')))
                value.replace(QLatin1Char('\''), QLatin1String("''"));
            if (m_sink.kind == sql::Kind::File && value.size() < column.width)
                value += QString(column.width - value.size(), QLatin1Char(' '));
            m_text += QLatin1Char('\'') + value + QLatin1Char('\'');
        } else if (const auto* number = std::get_if<Decimal>(&cell)) {
            // Rounded to the column's own decimals, so the literal never carries more places than
            // the column declares.
            m_text += number->rounded(column.decimals).toString();
        } else {
            const QDate date = std::get<QDate>(cell);
            // SQL Server reads the form without dashes the same way under any session language,
            // which does not hold for the dashed form with its older date types.
            m_text += QLatin1Char('\'') +
                      date.toString(m_sink.kind == sql::Kind::SqlServer ? QStringLiteral("yyyyMMdd")
                                                                        : QStringLiteral("yyyy-MM-dd")) +
                      QLatin1Char('\'');
        }
    }

    Sink& m_sink;
    const schema::Table& m_table;
    int m_batch;
    QString m_prefix;
    QString m_text;
    int m_rows = 0;
};

// Cuts as well as fills, so the result has exactly `width` characters; fields joined by position,
// such as var50, depend on that.
QString pad(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '), true);
}
// Two digits, from "00" for the opening to "13"; also used as the suffix of the monthly column
// names.
QString monthCode(int month) {
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// ---- the chart, the partners and the lines
// ------------------------------------------------------------------

struct Account {
    // Vouchers post only to accounts whose `bd` is '3'; the shorter codes are headings. `cta` 'S'
    // makes post() keep partner balances, and a `cru` that is not blank makes unitFor() choose a
    // cost unit. `icg` and `epg` must be codes that writeMasters() inserts.
    QString code, name;
    char bd = '3', cta = ' ', rnf = ' ', cru = ' ', ccdp = ' ';
    QString icg, epg;
    bool dollars = false;
};

// Built once and never changed, so account() can keep pointers to its elements. An account used in
// a voucher must be listed here, or account() ends the program.
const std::vector<Account>& chart() {
    static const std::vector<Account> accounts = {
        {"10", "CAJA Y BANCOS", '1', ' ', ' ', ' ', ' ', "", "", false},
        {"101", "CAJA", '2', ' ', ' ', ' ', ' ', "", "", false},
        {"1011", "CAJA CHICA SOLES", '3', 'B', ' ', ' ', ' ', "1001", "", false},
        {"104", "CUENTAS CORRIENTES", '2', ' ', ' ', ' ', ' ', "", "", false},
        {"1041", "BANCO DE CREDITO SOLES", '3', 'B', ' ', ' ', ' ', "2001", "", false},
        {"1042", "BANCO DE CREDITO DOLARES", '3', 'B', ' ', ' ', ' ', "2002", "", true},
        {"12", "CUENTAS POR COBRAR COMERCIALES", '1', ' ', ' ', ' ', ' ', "", "", false},
        {"1212", "FACTURAS POR COBRAR SOLES", '3', 'S', 'A', ' ', ' ', "5001", "", false},
        {"1213", "FACTURAS POR COBRAR DOLARES", '3', 'S', 'A', ' ', ' ', "5001", "", true},
        {"40", "TRIBUTOS POR PAGAR", '1', ' ', ' ', ' ', ' ', "", "", false},
        {"40111", "IGV - COMPRAS", '3', ' ', ' ', ' ', ' ', "9001", "", false},
        {"40112", "IGV - VENTAS", '3', ' ', ' ', ' ', ' ', "9001", "", false},
        {"40172", "RETENCION CUARTA CATEGORIA", '3', ' ', ' ', ' ', ' ', "9001", "", false},
        {"42", "CUENTAS POR PAGAR COMERCIALES", '1', ' ', ' ', ' ', ' ', "", "", false},
        {"4212", "FACTURAS POR PAGAR SOLES", '3', 'S', 'P', ' ', ' ', "6001", "", false},
        {"4213", "FACTURAS POR PAGAR DOLARES", '3', 'S', 'P', ' ', ' ', "6001", "", true},
        {"4241", "HONORARIOS POR PAGAR", '3', 'S', 'P', ' ', ' ', "6002", "", false},
        {"50", "CAPITAL", '1', ' ', ' ', ' ', ' ', "", "", false},
        {"5011", "CAPITAL SOCIAL", '3', ' ', ' ', ' ', ' ', "9002", "", false},
        {"60", "COMPRAS", '1', ' ', ' ', ' ', ' ', "", "", false},
        {"6011", "COMPRA DE MERCADERIAS", '3', ' ', ' ', 'P', 'D', "8001", "0201", false},
        {"63", "SERVICIOS DE TERCEROS", '1', ' ', ' ', ' ', ' ', "", "", false},
        {"6321", "HONORARIOS PROFESIONALES", '3', ' ', ' ', 'P', 'D', "8002", "0202", false},
        {"6361", "SERVICIOS BASICOS", '3', ' ', ' ', 'P', 'D', "8003", "0202", false},
        {"67", "GASTOS FINANCIEROS", '1', ' ', ' ', ' ', ' ', "", "", false},
        {"6761", "DIFERENCIA DE CAMBIO", '3', ' ', ' ', 'P', 'D', "8004", "0203", false},
        {"70", "VENTAS", '1', ' ', ' ', ' ', ' ', "", "", false},
        {"7011", "VENTA DE MERCADERIAS", '3', ' ', ' ', 'G', 'H', "7001", "0101", false},
        {"7041", "SERVICIOS PRESTADOS", '3', ' ', ' ', 'G', 'H', "7002", "0101", false},
    };
    return accounts;
}

// The map is filled from chart() on the first call, which keeps the lookups made for each posted
// line from scanning the list.
const Account& account(const QString& code) {
    static const QHash<QString, const Account*> byCode = [] {
        QHash<QString, const Account*> map;
        for (const Account& a : chart())
            map.insert(a.code, &a);
        return map;
    }();
    const Account* found = byCode.value(code);
    if (found == nullptr)
        qFatal("demo: no account %s", qPrintable(code));
    return *found;
}

struct Partner {
    QString rut, name;
    int type = 1; // 1 customer, 2 supplier, 3 fee earner
};

// Amounts are in the line's own currency, and post() converts them. A `tc` of 0 marks an exchange
// difference. `tl` is set on the line that carries the document's figures: the tax line of a sale
// or purchase, with the base in neto[0], or the payable of a fee receipt, with gross and withheld
// in neto[0] and neto[1]. `mesc` stays two spaces until emitDocument() finds the document settled.
struct Line {
    QString cuenta;
    Decimal debe, haber;
    bool dollars = false;
    Decimal tc;
    QString glosa, doc, numero, rut, cc, tl, mesc = QStringLiteral("  ");
    QDate fechad, fechav;
    std::array<Decimal, 9> neto{};
    Decimal igv;
};

// The month is kept apart from the date because the opening vouchers belong to month 0 while dated
// January 1.
struct Voucher {
    QString origin;
    int month = 0;
    QDate date;
    int number = 0;
    std::vector<Line> lines;
};

// debe and haber are in soles; debed and haberd are the same movement in dollars.
struct MonthTotals {
    Decimal debe, haber, debed, haberd;
};

// The columns of zep_vou that the generator writes, by position in this list.
enum VouColumn {
    // The order must match kVouColumns entry by entry. The nine neto columns must also stay
    // consecutive, as write() reaches them by adding 0 to 8 to c_neto.
    c_mtv,
    c_vou,
    c_t,
    c_mesv,
    c_cuenta,
    c_debe,
    c_haber,
    c_moneda,
    c_tc,
    c_fecha,
    c_fechad,
    c_fechav,
    c_glosa,
    c_doc,
    c_numero,
    c_rut,
    c_ecar,
    c_mesc,
    c_cc,
    c_pre,
    c_fe,
    c_tl,
    c_igv,
    c_serie,
    c_rdoc,
    c_rtdoc,
    c_rnumero,
    c_rfecha,
    c_rmonto,
    c_rigv,
    c_rcoddes,
    c_rnumdes,
    c_rindret,
    c_rcodtasa,
    c_mpago,
    c_snumero,
    c_sfecha,
    c_auser,
    c_afecha,
    c_ahora,
    c_umtv,
    c_cmtv,
    c_neto,
    c_neto2,
    c_neto3,
    c_neto4,
    c_neto5,
    c_neto6,
    c_neto7,
    c_neto8,
    c_neto9,
    kVouColumnCount
};
// Names in the order of VouColumn; the Generator turns each into its position in the schema. An
// entry out of step would send a value to another column without any error.
const char* const kVouColumns[] = {
    "mtv",    "vou",    "t",      "mesv",    "cuenta",  "debe",    "haber",    "moneda", "tc",
    "fecha",  "fechad", "fechav", "glosa",   "doc",     "numero",  "rut",      "ecar",   "mesc",
    "cc",     "pre",    "fe",     "tl",      "igv",     "serie",   "rdoc",     "rtdoc",  "rnumero",
    "rfecha", "rmonto", "rigv",   "rcoddes", "rnumdes", "rindret", "rcodtasa", "mpago",  "snumero",
    "sfecha", "auser",  "afecha", "ahora",   "umtv",    "cmtv",    "neto",     "neto2",  "neto3",
    "neto4",  "neto5",  "neto6",  "neto7",   "neto8",   "neto9"};

// ---- the generator
// ------------------------------------------------------------------------------------------

class Generator {
public:
    // m_options and m_rng are initialised before m_vou, following the order of declaration. The
    // sink is shared with m_vou and must outlive the generator.
    Generator(Sink& sink, const Options& options)
        : m_sink(sink), m_options(options), m_rng(options.seed), m_vou(sink, QStringLiteral("zep_vou")) {
        for (size_t i = 0; i < m_index.size(); ++i)
            m_index[i] = static_cast<size_t>(m_vou.index(QLatin1String(kVouColumns[i])));
    }

    // The order matters: vouchers need the rates and partners, the masters written first need only
    // the rates, and the tables written at the end need the totals of all the vouchers. Returns
    // false with the cause in m_failed.
    bool run(Summary& summary) {
        makeRates();
        makePartners();
        if (!writeMasters())
            return false;
        opening();
        // The target is a floor, not an exact count: a transaction is never cut short, and each
        // month adds its exchange difference.
        const qint64 target = std::max<qint64>(m_options.lines, 60);
        for (int month = 1; month <= 12 && m_failed.description.isEmpty(); ++month) {
            // Goals are cumulative, so lines beyond one month's goal reduce what the next month
            // has to add. For 1,000,000 lines month 1 aims at 83,333 and month 12 at 1,000,000.
            // For 60 lines the goal of month 1 is 5, which the opening alone passes, so that month
            // gets only its exchange difference.
            const qint64 goal = target * month / 12;
            while (m_lines < goal && m_failed.description.isEmpty())
                transaction(month);
            exchangeDifference(month);
        }
        // Sends the last partial batch of lines. When the loop stopped on an earlier failure,
        // fail() keeps that first error.
        if (!m_failed.description.isEmpty() || !m_vou.flush())
            return fail(m_vou.error);
        // These tables hold sums and last numbers, so they can only be written once no more
        // vouchers will be made.
        if (!writePlan() || !writePartners() || !writeOrigins() || !writeParameters())
            return false;
        summary.lines = m_lines;
        summary.accounts = static_cast<int>(chart().size());
        summary.partners = static_cast<int>(m_partners.size());
        summary.documents = m_documents;
        return true;
    }

    // The first failure met while generating. A description that is not empty is the sign to stop,
    // and writeDemoBooks() reads it after the run.
    sql::Error m_failed;

private:
    // Returns false in all cases so that a caller can record the error and leave in one statement;
    // later errors do not replace the first.
    bool fail(const sql::Error& error) {
        if (m_failed.description.isEmpty())
            m_failed = error;
        return false;
    }

    // Daily rates: buying `tc` and selling `tv`, with four meaningful decimals.
    void makeRates() {
        // Counted in ten-thousandths. The rate moves by at most 0.0040 a day and is held between
        // 3.5000 and 4.0000.
        long long units = 37000; // 3.7000
        for (QDate day(m_options.year, 1, 1); day.year() == m_options.year; day = day.addDays(1)) {
            units += m_rng.range(-40, 40);
            units = std::clamp(units, 35000LL, 40000LL);
            // 37000 times 10^6 is 3.7 times 10^10 units, which is 3.7000; the selling rate is then
            // 3.7030.
            const Decimal buy = Decimal::fromUnits(static_cast<__int128>(units) * 1000000);
            m_rates[day] = {buy, buy + Decimal::fromString(QStringLiteral("0.003"))};
        }
    }
    // The selling rate. at() throws for a day outside the options' year, so pass only voucher
    // dates, not the date of a document from the year before.
    Decimal rate(const QDate& day) const { return m_rates.at(day).second; }

    void makePartners() {
        static const std::vector<QString> first = {"COMERCIAL", "DISTRIBUIDORA", "INDUSTRIAS",  "IMPORTADORA",
                                                   "SERVICIOS", "INVERSIONES",   "CORPORACION", "GRUPO"};
        static const std::vector<QString> second = {"ANDINA",     "DEL SUR",   "PACIFICO",   "LOS OLIVOS",
                                                    "SAN MARTIN", "AMAZONICA", "LIMA NORTE", "EL SOL",
                                                    "MISTI",      "CHAVIN"};
        static const std::vector<QString> names = {"JUAN", "MARIA", "CARLOS", "ROSA", "LUIS", "ANA", "JORGE"};
        static const std::vector<QString> surnames = {"QUISPE", "FLORES", "MAMANI", "GARCIA", "HUAMAN",
                                                      "ROJAS",  "CHAVEZ", "TORRES", "VARGAS", "RAMIREZ"};
        // Partners of each type grow with the volume: 1,000,000 lines give 6,666 of each, 19,998
        // in all. The upper limit of 20,000 also keeps `i` clear of the type digit in the serial.
        const int each = static_cast<int>(std::clamp<qint64>(m_options.lines / 150, 6, 20000));
        for (int type = 1; type <= 3; ++type) {
            for (int i = 1; i <= each; ++i) {
                Partner partner;
                partner.type = type;
                // Type and position make the number unique: customer 1 has serial 1000001 and rut
                // "20501000001", and fee earner 1 has serial 3000001 and rut "10043000001".
                // Balances are kept by rut, so two partners must never share one.
                const int serial = type * 1000000 + i;
                if (type == 3) {
                    partner.rut = QStringLiteral("10%1").arg(40000000 + serial, 9, 10, QLatin1Char('0'));
                    partner.name = m_rng.pick(surnames) + QLatin1Char(' ') + m_rng.pick(surnames) +
                                   QLatin1Char(' ') + m_rng.pick(names);
                } else {
                    partner.rut = QStringLiteral("20%1").arg(500000000 + serial, 9, 10, QLatin1Char('0'));
                    partner.name =
                        QStringLiteral("%1 %2 %3 S.A.C.").arg(m_rng.pick(first), m_rng.pick(second)).arg(i);
                }
                // The groups hold positions instead of pointers, because the vector may move its
                // elements while it grows.
                m_partners.push_back(partner);
                (type == 1   ? m_customers
                 : type == 2 ? m_suppliers
                             : m_earners)
                    .push_back(m_partners.size() - 1);
            }
        }
    }

    // The reference stays valid while vouchers are made, since no partner is added after
    // makePartners().
    const Partner& partnerOf(const std::vector<size_t>& group) { return m_partners[m_rng.pick(group)]; }

    // ---- vouchers ----

    Voucher voucher(const QString& origin, int month, const QDate& date) {
        // Numbers start at 1 for each origin and month and are used up when the voucher is
        // created, so one that is created must also be posted to leave no gap. writeOrigins()
        // stores the last number reached.
        Voucher v;
        v.origin = origin;
        v.month = month;
        v.date = date;
        v.number = ++m_numbers[origin][month];
        return v;
    }

    // Days stop at 28 so that the date exists in any month. `fromDay` keeps a payment in the
    // document's own month from preceding it: a document of day 20 is paid between 20 and 28.
    // Month 0 falls in January.
    QDate dayIn(int month, int fromDay = 1) {
        return QDate(m_options.year, std::max(month, 1), m_rng.range(std::min(fromDay, 28), 28));
    }

    // Sets only the account, amounts and text; document() must still give the line its partner,
    // dates, currency and rate before it is posted.
    static Line line(const QString& cuenta, const Decimal& debe, const Decimal& haber, const QString& glosa) {
        Line l;
        l.cuenta = cuenta;
        l.debe = debe;
        l.haber = haber;
        l.glosa = glosa;
        return l;
    }

    // Accounts with a blank `cru` get an empty unit and take no random number. The codes offered
    // must exist among the zep_cc rows of writeMasters().
    QString unitFor(const QString& cuenta) {
        static const std::vector<QString> units = {"0101", "0102", "0201", "0202", "0301"};
        return account(cuenta).cru != ' ' ? m_rng.pick(units) : QString();
    }

    // A document and the vouchers that settle it: the partner lines get the settlement month when the
    // document's lines (same account, partner, type, number and currency, rate not 0) add up to zero.
    void emitDocument(std::vector<Voucher>& vouchers, const QString& partnerAccount) {
        // All lines of a document share one currency, so the amounts can be added without
        // conversion. An invoice of 118.00 in month 3 with payments of 47.20 in month 4 and 70.80
        // in month 5 comes to zero, and its partner lines get "05"; without the last payment they
        // keep two spaces.
        Decimal balance;
        int lastMonth = 0;
        for (const Voucher& v : vouchers) {
            for (const Line& l : v.lines) {
                if (l.cuenta == partnerAccount && !l.tc.isZero()) {
                    balance += l.debe - l.haber;
                    lastMonth = std::max(lastMonth, v.month);
                }
            }
        }
        const QString mesc = balance.isZero() ? monthCode(lastMonth) : QStringLiteral("  ");
        // The settlement month has to be known before anything is posted, because write() turns
        // the line into its final row. This is why a document's later payments are all made
        // together with it.
        for (Voucher& v : vouchers) {
            for (Line& l : v.lines) {
                if (l.cuenta == partnerAccount)
                    l.mesc = mesc;
            }
            postVoucher(v);
        }
        ++m_documents;
    }

    // Payments of a document of `total` made in later vouchers: all of it (in one or two parts), part of it,
    // or nothing yet.
    std::vector<std::pair<int, Decimal>> paymentsFor(int month, const Decimal& total) {
        // Out of 100 documents about 55 are paid in full at once, 20 in two parts, 12 by half, and
        // 13 not at all. The first payment falls up to two months later, never after month 12.
        std::vector<std::pair<int, Decimal>> payments;
        const int roll = m_rng.range(1, 100);
        const int first = std::min(12, month + m_rng.range(0, 2));
        if (roll <= 55) {
            payments.emplace_back(first, total);
        } else if (roll <= 75) {
            // The second part is the total less the first, not 60 percent of it, so the two add up
            // exactly whatever the rounding, as emitDocument() needs to find a zero balance.
            const Decimal part = (total * Decimal::fromString(QStringLiteral("0.4"))).amount();
            payments.emplace_back(first, part);
            payments.emplace_back(std::min(12, first + m_rng.range(0, 1)), total - part);
        } else if (roll <= 87) {
            payments.emplace_back(first, (total * Decimal::fromString(QStringLiteral("0.5"))).amount());
        }
        // Opening documents belong to month 0, which takes no collections, so a payment drawn for
        // month 0 moves to month 1.
        if (month == 0)
            for (auto& payment : payments)
                payment.first = std::max(1, payment.first);
        return payments;
    }

    // Makes the invoice (origin "01") and its collections (origin "05"). A base of 1000.00 has tax
    // of 180.00 and a receivable of 1180.00; the total is the sum of the two rounded amounts, so
    // debit and credit agree to the cent.
    void sale(int month) {
        const bool dollars = m_rng.chance(20);
        const Partner& customer = partnerOf(m_customers);
        const QDate date = dayIn(month);
        const Decimal tc = rate(date);
        const Decimal base = dollars ? m_rng.money(200, 6000) : m_rng.money(300, 20000);
        const Decimal igv = (base * Decimal::fromString(QStringLiteral("0.18"))).amount();
        const Decimal total = base + igv;
        const QString receivable = dollars ? QStringLiteral("1213") : QStringLiteral("1212");
        const QString income = m_rng.chance(70) ? QStringLiteral("7011") : QStringLiteral("7041");
        // The counter is shared with opening(), whose three receivables take 1 to 3, so the first
        // sale of the year is F001-00000004.
        const QString number = QStringLiteral("F001-%1").arg(++m_saleNumber, 8, 10, QLatin1Char('0'));
        const QString glosa = QStringLiteral("VENTA SEGUN FACTURA %1").arg(number);

        std::vector<Voucher> vouchers{voucher(QStringLiteral("01"), month, date)};
        Line debit = line(receivable, total, Decimal(), glosa);
        Line tax = line(QStringLiteral("40112"), Decimal(), igv, glosa);
        tax.tl = QStringLiteral("V");
        tax.neto[0] = base;
        tax.igv = igv;
        Line credit = line(income, Decimal(), base, glosa);
        credit.cc = unitFor(income);
        vouchers[0].lines = {debit, tax, credit};
        // The lines were copied into the voucher, so the details are set on those copies and not
        // on the local variables.
        for (Line& l : vouchers[0].lines)
            document(l, customer.rut, QStringLiteral("01"), number, date, dollars, tc);
        for (const auto& [payMonth, amount] : paymentsFor(month, total)) {
            const QDate payDate = dayIn(payMonth, payMonth == month ? date.day() : 1);
            Voucher v = voucher(QStringLiteral("05"), payMonth, payDate);
            // The collection keeps the document's number, dates and currency but takes the rate of
            // its own day. A debt of 100.00 dollars booked at 3.70 and collected at 3.72 closes in
            // dollars while leaving 2.00 soles on the account.
            const Decimal payRate = rate(payDate);
            Line bank = line(dollars ? QStringLiteral("1042") : QStringLiteral("1041"), amount, Decimal(),
                             QStringLiteral("COBRANZA FACTURA %1").arg(number));
            Line settle = line(receivable, Decimal(), amount, bank.glosa);
            v.lines = {bank, settle};
            for (Line& l : v.lines)
                document(l, customer.rut, QStringLiteral("01"), number, date, dollars, payRate);
            vouchers.push_back(std::move(v));
        }
        emitDocument(vouchers, receivable);
    }

    // The mirror of sale(): cost and tax on the debit side, the supplier on the credit side, and
    // payments under origin "04".
    void purchase(int month) {
        const bool dollars = m_rng.chance(15);
        const Partner& supplier = partnerOf(m_suppliers);
        const QDate date = dayIn(month);
        const Decimal tc = rate(date);
        const Decimal base = dollars ? m_rng.money(100, 4000) : m_rng.money(100, 15000);
        const Decimal igv = (base * Decimal::fromString(QStringLiteral("0.18"))).amount();
        const Decimal total = base + igv;
        const QString payable = dollars ? QStringLiteral("4213") : QStringLiteral("4212");
        const QString expense = m_rng.chance(75) ? QStringLiteral("6011") : QStringLiteral("6361");
        // The series varies from F001 to F030, but the running number is common to all of them, so
        // no two purchases share a document number.
        const QString number = QStringLiteral("F%1-%2")
                                   .arg(m_rng.range(1, 30), 3, 10, QLatin1Char('0'))
                                   .arg(++m_purchaseNumber, 7, 10, QLatin1Char('0'));
        const QString glosa = QStringLiteral("COMPRA SEGUN FACTURA %1").arg(number);

        std::vector<Voucher> vouchers{voucher(QStringLiteral("02"), month, date)};
        Line cost = line(expense, base, Decimal(), glosa);
        cost.cc = unitFor(expense);
        Line tax = line(QStringLiteral("40111"), igv, Decimal(), glosa);
        tax.tl = QStringLiteral("C");
        tax.neto[0] = base;
        tax.igv = igv;
        Line credit = line(payable, Decimal(), total, glosa);
        vouchers[0].lines = {cost, tax, credit};
        for (Line& l : vouchers[0].lines)
            document(l, supplier.rut, QStringLiteral("01"), number, date, dollars, tc);
        // Each payment debits the payable and credits the bank of the same currency, so the
        // supplier's lines reach zero when the parts cover the total.
        for (const auto& [payMonth, amount] : paymentsFor(month, total)) {
            const QDate payDate = dayIn(payMonth, payMonth == month ? date.day() : 1);
            Voucher v = voucher(QStringLiteral("04"), payMonth, payDate);
            Line settle = line(payable, amount, Decimal(), QStringLiteral("PAGO FACTURA %1").arg(number));
            Line bank = line(dollars ? QStringLiteral("1042") : QStringLiteral("1041"), Decimal(), amount,
                             settle.glosa);
            v.lines = {settle, bank};
            for (Line& l : v.lines)
                document(l, supplier.rut, QStringLiteral("01"), number, date, dollars, rate(payDate));
            vouchers.push_back(std::move(v));
        }
        emitDocument(vouchers, payable);
    }

    // Receipts are made only in soles. The payable is the net amount, so payments are drawn from
    // the net and the document closes without the withheld part.
    void feeReceipt(int month) {
        const Partner& earner = partnerOf(m_earners);
        const QDate date = dayIn(month);
        const Decimal gross = m_rng.money(300, 4000);
        // Withholding applies only above 1500: a gross of 2000.00 withholds 160.00 and leaves
        // 1840.00, while exactly 1500.00 withholds nothing.
        const Decimal withheld = gross > Decimal(1500)
                                     ? (gross * Decimal::fromString(QStringLiteral("0.08"))).amount()
                                     : Decimal();
        const Decimal net = gross - withheld;
        const QString number = QStringLiteral("E001-%1").arg(++m_feeNumber, 6, 10, QLatin1Char('0'));
        const QString glosa = QStringLiteral("HONORARIOS SEGUN RECIBO %1").arg(number);
        std::vector<Voucher> vouchers{voucher(QStringLiteral("03"), month, date)};
        Line cost = line(QStringLiteral("6321"), gross, Decimal(), glosa);
        cost.cc = unitFor(cost.cuenta);
        Line payable = line(QStringLiteral("4241"), Decimal(), net, glosa);
        payable.tl = QStringLiteral("H");
        payable.neto[0] = gross;
        payable.neto[1] = withheld;
        vouchers[0].lines = {cost, payable};
        // Added only when something was withheld, which avoids a line with both amounts at zero.
        // The voucher balances either way, because the net is the gross less the withheld amount.
        if (!withheld.isZero())
            vouchers[0].lines.push_back(line(QStringLiteral("40172"), Decimal(), withheld, glosa));
        for (Line& l : vouchers[0].lines)
            document(l, earner.rut, QStringLiteral("02"), number, date, false, rate(date));
        for (const auto& [payMonth, amount] : paymentsFor(month, net)) {
            const QDate payDate = dayIn(payMonth, payMonth == month ? date.day() : 1);
            Voucher v = voucher(QStringLiteral("04"), payMonth, payDate);
            Line settle =
                line(QStringLiteral("4241"), amount, Decimal(), QStringLiteral("PAGO RECIBO %1").arg(number));
            Line bank = line(QStringLiteral("1041"), Decimal(), amount, settle.glosa);
            v.lines = {settle, bank};
            for (Line& l : v.lines)
                document(l, earner.rut, QStringLiteral("02"), number, date, false, rate(payDate));
            vouchers.push_back(std::move(v));
        }
        emitDocument(vouchers, QStringLiteral("4241"));
    }

    // There is no partner and no document number, so the voucher is posted directly: nothing has
    // to be settled and it does not count in m_documents.
    void pettyCash(int month) {
        const QDate date = dayIn(month);
        Voucher v = voucher(QStringLiteral("06"), month, date);
        const Decimal amount = m_rng.money(10, 400);
        Line cost = line(QStringLiteral("6361"), amount, Decimal(), QStringLiteral("GASTOS DE CAJA CHICA"));
        cost.cc = unitFor(cost.cuenta);
        Line cash = line(QStringLiteral("1011"), Decimal(), amount, cost.glosa);
        v.lines = {cost, cash};
        for (Line& l : v.lines)
            document(l, QString(), QStringLiteral("00"), QString(), date, false, rate(date));
        postVoucher(v);
        if (m_rng.chance(30)) {
            // The cash box is topped up from the bank.
            Voucher refill = voucher(QStringLiteral("06"), month, date);
            // A fixed 500.00, unrelated to the expense just paid.
            const Decimal topUp = Rng::cents(50000);
            refill.lines = {
                line(QStringLiteral("1011"), topUp, Decimal(), QStringLiteral("REPOSICION DE CAJA CHICA")),
                line(QStringLiteral("1041"), Decimal(), topUp, QStringLiteral("REPOSICION DE CAJA CHICA"))};
            for (Line& l : refill.lines)
                document(l, QString(), QStringLiteral("00"), QString(), date, false, rate(date));
            postVoucher(refill);
        }
    }

    void transaction(int month) {
        // A single draw picks the kind, with limits that are cumulative: 35 percent sales, 30
        // purchases, 13 fee receipts and 22 petty cash.
        const int roll = m_rng.range(1, 100);
        if (roll <= 35)
            sale(month);
        else if (roll <= 65)
            purchase(month);
        else if (roll <= 78)
            feeReceipt(month);
        else
            pettyCash(month);
    }

    // The month's exchange difference on the dollar bank account: a local-currency line at rate 0.
    void exchangeDifference(int month) {
        // The last day of the month, which makeRates() covers like any other day, although the
        // rate is not used here.
        const QDate date(m_options.year, month, QDate(m_options.year, month, 1).daysInMonth());
        Voucher v = voucher(QStringLiteral("07"), month, date);
        const Decimal amount = m_rng.money(1, 90);
        v.lines = {
            line(QStringLiteral("6761"), amount, Decimal(), QStringLiteral("DIFERENCIA DE CAMBIO DEL MES")),
            line(QStringLiteral("1042"), Decimal(), amount, QStringLiteral("DIFERENCIA DE CAMBIO DEL MES"))};
        for (Line& l : v.lines) {
            // With rate 0 and local currency, post() adds the amount in soles and nothing in
            // dollars, so the bank account's value changes while its dollar balance stays the
            // same.
            document(l, QString(), QStringLiteral("00"), QString(), date, false, Decimal());
            l.cc = unitFor(l.cuenta);
        }
        postVoucher(v);
    }

    // Month "00": the opening balances, and receivables open at the start of the year, collected later.
    void opening() {
        // Builds one balanced voucher for cash, banks and capital, then three customer debts with
        // their own vouchers. It runs before the monthly loop, and its lines count towards the
        // line target.
        const QDate date(m_options.year, 1, 1);
        Voucher v = voucher(QStringLiteral("00"), 0, date);
        const Decimal bank = m_rng.money(50000, 150000), cash = Rng::cents(100000),
                      dollars = m_rng.money(5000, 20000);
        // Converted with the same product and rounding that post() applies to the dollar line, so
        // the capital line in soles matches it: 10,000.00 dollars at 3.70 gives 37,000.00.
        const Decimal dollarsInSoles = (dollars * rate(date)).amount();
        v.lines = {line(QStringLiteral("1041"), bank, Decimal(), QStringLiteral("SALDO DE APERTURA")),
                   line(QStringLiteral("1011"), cash, Decimal(), QStringLiteral("SALDO DE APERTURA")),
                   line(QStringLiteral("5011"), Decimal(), bank + cash, QStringLiteral("SALDO DE APERTURA"))};
        for (Line& l : v.lines)
            document(l, QString(), QStringLiteral("00"), QString(), date, false, rate(date));
        Line usd = line(QStringLiteral("1042"), dollars, Decimal(), QStringLiteral("SALDO DE APERTURA"));
        document(usd, QString(), QStringLiteral("00"), QString(), date, true, rate(date));
        Line capital =
            line(QStringLiteral("5011"), Decimal(), dollarsInSoles, QStringLiteral("SALDO DE APERTURA"));
        document(capital, QString(), QStringLiteral("00"), QString(), date, false, rate(date));
        // Joined after document() has run on each, because the dollar line and its capital line
        // differ in currency from each other and could not go through the loop above.
        v.lines.push_back(usd);
        v.lines.push_back(capital);
        postVoucher(v);
        for (int i = 0; i < 3; ++i) {
            const Partner& customer = partnerOf(m_customers);
            const Decimal amount = m_rng.money(1000, 8000);
            const QString number = QStringLiteral("F001-%1").arg(++m_saleNumber, 8, 10, QLatin1Char('0'));
            std::vector<Voucher> vouchers{voucher(QStringLiteral("00"), 0, date)};
            vouchers[0].lines = {
                line(QStringLiteral("1212"), amount, Decimal(), QStringLiteral("SALDO INICIAL ") + number),
                line(QStringLiteral("5011"), Decimal(), amount, QStringLiteral("SALDO INICIAL ") + number)};
            // The invoice is dated December 12 of the year before, but takes the rate of January
            // 1: m_rates holds only days of the options' year.
            for (Line& l : vouchers[0].lines)
                document(l, customer.rut, QStringLiteral("01"), number, date.addDays(-20), false, rate(date));
            // Month 0 makes paymentsFor() place the collections from month 1 on.
            for (const auto& [payMonth, part] : paymentsFor(0, amount)) {
                const QDate payDate = dayIn(payMonth);
                Voucher p = voucher(QStringLiteral("05"), payMonth, payDate);
                p.lines = {
                    line(QStringLiteral("1041"), part, Decimal(), QStringLiteral("COBRANZA ") + number),
                    line(QStringLiteral("1212"), Decimal(), part, QStringLiteral("COBRANZA ") + number)};
                for (Line& l : p.lines)
                    document(l, customer.rut, QStringLiteral("01"), number, date.addDays(-20), false,
                             rate(payDate));
                vouchers.push_back(std::move(p));
            }
            emitDocument(vouchers, QStringLiteral("1212"));
        }
    }

    // Sets what a voucher's lines have in common and leaves account, amounts, unit and register
    // figures alone. A line without a document number gets the empty date as its due date;
    // otherwise it falls due 30 days after the document.
    void document(Line& l, const QString& rut, const QString& doc, const QString& number,
                  const QDate& docDate, bool dollars, const Decimal& tc) {
        l.rut = rut;
        l.doc = doc;
        l.numero = number;
        l.fechad = docDate;
        l.fechav = number.isEmpty() ? kEmptyDate : docDate.addDays(30);
        l.dollars = dollars;
        l.tc = tc;
    }

    // ---- posting and writing ----

    void postVoucher(const Voucher& v) {
        // Totals and rows are made from the same line, which is what makes the chart's monthly
        // columns agree with the vouchers. The count kept here drives the loop in run().
        for (const Line& l : v.lines) {
            post(l, v.month);
            write(l, v);
            ++m_lines;
        }
    }

    // The posting rule: the line on its account and on its two-character parent; a dollar line at its own
    // rate in soles, a local line divided by its rate in dollars (0 for rate 0); partner balances in the
    // line's currency on partner accounts with a rate.
    void post(const Line& l, int month) {
        // A dollar line of 100.00 at 3.70 posts 370.00 soles and 100.00 dollars; a local line of
        // 370.00 at 3.70 posts the same pair from the other side.
        Decimal debe = l.debe, haber = l.haber, debed, haberd;
        if (l.dollars) {
            debed = l.debe;
            haberd = l.haber;
            debe = (l.debe * l.tc).amount();
            haber = (l.haber * l.tc).amount();
        } else if (!l.tc.isZero()) {
            debed = (l.debe / l.tc).amount();
            haberd = (l.haber / l.tc).amount();
        }
        // "1212" adds to itself and to "12". Posted accounts must be longer than two characters,
        // or both codes would be the same and the amount would count twice.
        for (const QString& code : {l.cuenta, l.cuenta.left(2)}) {
            MonthTotals& t = m_totals[code][static_cast<size_t>(month)];
            t.debe += debe;
            t.haber += haber;
            t.debed += debed;
            t.haberd += haberd;
        }
        // Debits count as positive, so what a customer owes is above zero and what is owed to a
        // supplier is below it. Soles and dollars are kept apart and never converted into each
        // other.
        if (account(l.cuenta).cta == 'S' && !l.tc.isZero() && !l.rut.isEmpty()) {
            auto& balance = m_balances[l.rut];
            (l.dollars ? balance.second : balance.first) += l.debe - l.haber;
        }
    }

    void set(std::vector<Cell>& row, VouColumn column, Cell value) {
        row[m_index[static_cast<size_t>(column)]] = std::move(value);
    }

    void write(const Line& l, const Voucher& v) {
        // After a failure the document in progress still runs to its end, but without making rows;
        // the loops in run() then see m_failed and stop.
        if (!m_failed.description.isEmpty())
            return;
        const QString mes = monthCode(v.month);
        // Lines are numbered within each month, so user, month and counter form the key: the
        // twelfth line of month 3 is "DEMO 03000012". A payment made along with its document takes
        // the next number of its own month.
        const QString counter = QStringLiteral("%1").arg(++m_keys[v.month], 6, 10, QLatin1Char('0'));
        std::vector<Cell> row = m_vou.emptyRow();
        set(row, c_mtv, kUser + mes + counter);
        set(row, c_vou, Decimal(v.number));
        set(row, c_t, v.origin);
        set(row, c_mesv, mes);
        set(row, c_cuenta, l.cuenta);
        set(row, c_debe, l.debe);
        set(row, c_haber, l.haber);
        set(row, c_moneda, l.dollars ? QStringLiteral("D") : QStringLiteral("S"));
        set(row, c_tc, l.tc);
        set(row, c_fecha, v.date);
        set(row, c_fechad, l.fechad.isValid() ? l.fechad : kEmptyDate);
        set(row, c_fechav, l.fechav.isValid() ? l.fechav : kEmptyDate);
        set(row, c_glosa, l.glosa);
        set(row, c_doc, l.doc);
        set(row, c_numero, l.numero);
        set(row, c_rut, l.rut);
        set(row, c_ecar, account(l.cuenta).cta == 'S' ? QStringLiteral("1") : QStringLiteral(" "));
        set(row, c_mesc, l.mesc);
        set(row, c_cc, l.cc);
        set(row, c_pre, QString());
        set(row, c_fe, QString());
        set(row, c_tl, l.tl);
        // Relies on the nine neto columns being consecutive in VouColumn.
        for (int i = 0; i < 9; ++i)
            set(row, VouColumn(c_neto + i), l.neto[static_cast<size_t>(i)]);
        set(row, c_igv, l.igv);
        set(row, c_serie, l.tl.isEmpty() ? QString(9, QLatin1Char(' ')) : QStringLiteral("1 01 01 1"));
        // Set to empty text because the cells of emptyRow() would otherwise be written as NULL.
        for (VouColumn column :
             {c_rdoc, c_rtdoc, c_rnumero, c_rcoddes, c_rnumdes, c_rindret, c_rcodtasa, c_snumero})
            set(row, column, QString());
        set(row, c_rfecha, kEmptyDate);
        set(row, c_sfecha, kEmptyDate);
        set(row, c_rmonto, Decimal());
        set(row, c_rigv, Decimal());
        set(row, c_mpago,
            v.origin == QLatin1String("04") || v.origin == QLatin1String("05") ? QStringLiteral("003")
                                                                               : QStringLiteral(" "));
        set(row, c_auser, kUser);
        set(row, c_afecha, v.date);
        set(row, c_ahora, QStringLiteral("09:00:00"));
        set(row, c_umtv, kUser);
        set(row, c_cmtv, counter);
        if (!m_vou.add(row))
            fail(m_vou.error);
    }

    // ---- masters ----

    bool writeRows(const QString& table, const std::vector<std::vector<std::pair<QString, Cell>>>& rows) {
        RowWriter writer(m_sink, table);
        for (const auto& values : rows) {
            std::vector<Cell> row = writer.emptyRow();
            for (const auto& [column, value] : values)
                row[static_cast<size_t>(writer.index(column))] = value;
            if (!writer.add(row))
                return fail(writer.error);
        }
        // fail() returns false, so the expression records the error and gives the right result in
        // one step.
        return writer.flush() || fail(writer.error);
    }

    // Writes the tables that do not depend on postings. It also draws random amounts for the
    // previous period, so moving the call would change the vouchers that follow.
    bool writeMasters() {
        using Row = std::vector<std::pair<QString, Cell>>;
        std::vector<Row> rows;
        for (const auto& [code, name] : std::vector<std::pair<QString, QString>>{{"01", "ADMINISTRACION"},
                                                                                 {"0101", "GERENCIA"},
                                                                                 {"0102", "CONTABILIDAD"},
                                                                                 {"02", "COMERCIAL"},
                                                                                 {"0201", "VENTAS LIMA"},
                                                                                 {"0202", "VENTAS AREQUIPA"},
                                                                                 {"03", "OPERACIONES"},
                                                                                 {"0301", "ALMACEN"}})
            rows.push_back({{"codigo", code}, {"nom", name}, {"tdebe", QString()}, {"thaber", QString()}});
        if (!writeRows(QStringLiteral("zep_cc"), rows))
            return false;
        rows.clear();
        // Must include each `icg` code used in chart().
        for (const auto& [code, name] :
             std::vector<std::pair<QString, QString>>{{"1001", "CAJA CHICA"},
                                                      {"2001", "BANCO DE CREDITO SOLES"},
                                                      {"2002", "BANCO DE CREDITO DOLARES"},
                                                      {"5001", "CLIENTES"},
                                                      {"6001", "PROVEEDORES"},
                                                      {"6002", "HONORARIOS POR PAGAR"},
                                                      {"7001", "VENTA DE MERCADERIAS"},
                                                      {"7002", "SERVICIOS PRESTADOS"},
                                                      {"8001", "COMPRA DE MERCADERIAS"},
                                                      {"8002", "HONORARIOS"},
                                                      {"8003", "SERVICIOS BASICOS"},
                                                      {"8004", "DIFERENCIA DE CAMBIO"},
                                                      {"9001", "TRIBUTOS"},
                                                      {"9002", "CAPITAL"}})
            rows.push_back({{"icg", code}, {"nombre", name}});
        if (!writeRows(QStringLiteral("zep_icg"), rows))
            return false;
        rows.clear();
        // Must include each `epg` code used in chart(). Only the result row has a formula, which
        // names the two headings above it.
        for (const auto& [code, name, formula] :
             std::vector<std::tuple<QString, QString, QString>>{{"01", "INGRESOS", ""},
                                                                {"0101", "VENTAS NETAS", ""},
                                                                {"02", "COSTOS Y GASTOS", ""},
                                                                {"0201", "COSTO DE VENTAS", ""},
                                                                {"0202", "GASTOS ADMINISTRATIVOS", ""},
                                                                {"0203", "GASTOS FINANCIEROS", ""},
                                                                {"0999", "RESULTADO DEL EJERCICIO", "01+02"}})
            rows.push_back({{"cuenta", code}, {"nombre", name}, {"cta3", formula}});
        if (!writeRows(QStringLiteral("zep_epg"), rows))
            return false;
        rows.clear();
        // Vouchers use "00" for lines without a document, "01" for invoices and "02" for fee
        // receipts.
        for (const auto& [code, name] :
             std::vector<std::pair<QString, QString>>{{"00", "OTROS"},
                                                      {"01", "FACTURA"},
                                                      {"02", "RECIBO POR HONORARIOS"},
                                                      {"03", "BOLETA DE VENTA"},
                                                      {"07", "NOTA DE CREDITO"},
                                                      {"08", "NOTA DE DEBITO"}})
            rows.push_back({{"td", code}, {"doc", name}});
        if (!writeRows(QStringLiteral("zep_td"), rows))
            return false;
        rows.clear();
        // One row for each day of the year, with buying in `tc` and selling in `tv`; the vouchers
        // are valued at the selling rate.
        for (const auto& [day, rates] : m_rates)
            rows.push_back({{"fecha", day}, {"tc", rates.first}, {"tv", rates.second}});
        if (!writeRows(QStringLiteral("zep_tc"), rows))
            return false;
        rows.clear();
        Row previous{{"acodigo", QStringLiteral("PERIODOANTERIOR")},
                     {"adescri", QStringLiteral("MONTOS DEL PERIODO ANTERIOR")}};
        // Twelve columns, adep01 to adep12, each with its own random amount.
        for (int month = 1; month <= 12; ++month)
            previous.push_back(
                {QStringLiteral("adep%1").arg(month, 2, 10, QLatin1Char('0')), m_rng.money(20000, 60000)});
        rows.push_back(previous);
        rows.push_back({{"acodigo", QStringLiteral("WXPGRAF")}, {"adescri", QStringLiteral("SSNNN122111")}});
        rows.push_back({{"acodigo", QStringLiteral("WXTITLEY")}, {"adescri", QStringLiteral("TITULO  ")}});
        if (!writeRows(QStringLiteral("zep_af"), rows))
            return false;
        rows = {{{"codigo", kUser},
                 {"nombre", QStringLiteral("USUARIO DEMO")},
                 {"clave", QStringLiteral("DEMO")},
                 {"datos", QString(50, QLatin1Char('S'))},
                 {"origen", QString()}}};
        return writeRows(QStringLiteral("zep_acc1"), rows);
    }

    // Writes each account with its monthly totals, so it must run after the last posting.
    bool writePlan() {
        RowWriter writer(m_sink, QStringLiteral("zep_plan"));
        for (const Account& a : chart()) {
            std::vector<Cell> row = writer.emptyRow();
            auto put = [&](const QString& column, Cell value) {
                row[static_cast<size_t>(writer.index(column))] = std::move(value);
            };
            put(QStringLiteral("cuenta"), a.code);
            put(QStringLiteral("nombre"), a.name);
            put(QStringLiteral("bd"), QString(QLatin1Char(a.bd)));
            put(QStringLiteral("rnf"), QString(QLatin1Char(a.rnf)));
            put(QStringLiteral("cta"), QString(QLatin1Char(a.cta)));
            put(QStringLiteral("cru"), QString(QLatin1Char(a.cru)));
            put(QStringLiteral("ccdp"), QString(QLatin1Char(a.ccdp)));
            put(QStringLiteral("icg"), a.icg);
            put(QStringLiteral("epg"), a.epg);
            put(QStringLiteral("sd"), a.dollars ? QStringLiteral("S") : QStringLiteral("N"));
            // These columns have no value in the demo, and empty text keeps them from being NULL.
            for (const char* column :
                 {"cuenta2", "tdebe", "thaber", "bbanco", "bmoneda", "bctacte", "bancoef", "bancomo", "rei"})
                put(QLatin1String(column), QString());
            // Looked up with find() because an account without postings has no entry; its months
            // are then written as zeros.
            const auto found = m_totals.find(a.code);
            // Fourteen columns of each kind, 00 to 13. No voucher is posted to month 13, so its
            // figures are zero.
            for (int month = 0; month <= 13; ++month) {
                const MonthTotals t =
                    found == m_totals.end() ? MonthTotals() : found->second[static_cast<size_t>(month)];
                const QString mm = monthCode(month);
                put(QStringLiteral("debe") + mm, t.debe);
                put(QStringLiteral("haber") + mm, t.haber);
                put(QStringLiteral("debed") + mm, t.debed);
                put(QStringLiteral("haberd") + mm, t.haberd);
            }
            if (!writer.add(row))
                return fail(writer.error);
        }
        return writer.flush() || fail(writer.error);
    }

    // Runs after the vouchers because it stores the balances that post() gathered by rut.
    bool writePartners() {
        RowWriter writer(m_sink, QStringLiteral("zep_pc"));
        static const std::vector<QString> cities = {"LIMA",  "AREQUIPA", "TRUJILLO",
                                                    "CUSCO", "PIURA",    "CHICLAYO"};
        for (const Partner& p : m_partners) {
            std::vector<Cell> row = writer.emptyRow();
            auto put = [&](const char* column, Cell value) {
                row[static_cast<size_t>(writer.index(QLatin1String(column)))] = std::move(value);
            };
            // A partner drawn for no voucher has no entry here and gets zero in both currencies.
            const auto balance = m_balances.find(p.rut);
            put("rut", p.rut);
            put("codigo", p.rut);
            put("rs", p.name);
            put("tipo", QString::number(p.type));
            put("pnj", p.type == 3 ? QStringLiteral("1") : QStringLiteral("6"));
            // The distance from the start of the vector is the partner's position, so the first
            // gets number 100. This works because the loop takes references to the elements, not
            // copies.
            put("di", QStringLiteral("AV. PRINCIPAL %1").arg(100 + static_cast<int>(&p - m_partners.data())));
            // Cities repeat in turn by position and take no random number.
            put("ciudad", cities[static_cast<size_t>(&p - m_partners.data()) % cities.size()]);
            for (const char* column :
                 {"nom1", "nom2", "ape1", "ape2", "fono", "fax", "tele2", "aten", "arut", "ars", "adi",
                  "afono", "vend", "zona", "bcotp", "bcocta", "bctacte", "campo"})
                put(column, QString());
            put("saldos", balance == m_balances.end() ? Decimal() : balance->second.first);
            put("saldod", balance == m_balances.end() ? Decimal() : balance->second.second);
            if (!writer.add(row))
                return fail(writer.error);
        }
        return writer.flush() || fail(writer.error);
    }

    // Stores the last voucher number used in each month, the same counters that voucher()
    // advances. The list must include each origin code that the vouchers use.
    bool writeOrigins() {
        using Row = std::vector<std::pair<QString, Cell>>;
        std::vector<Row> rows;
        for (const auto& [code, name] : std::vector<std::pair<QString, QString>>{{"00", "APERTURA"},
                                                                                 {"01", "VENTAS"},
                                                                                 {"02", "COMPRAS"},
                                                                                 {"03", "HONORARIOS"},
                                                                                 {"04", "EGRESOS"},
                                                                                 {"05", "INGRESOS"},
                                                                                 {"06", "CAJA CHICA"},
                                                                                 {"07", "DIARIO"}}) {
            Row row{{"tov", code}, {"origen", name}};
            // Months in which an origin has no vouchers read as 0, since the map creates missing
            // counters at zero.
            for (int month = 0; month <= 13; ++month)
                row.push_back({QStringLiteral("numero") + monthCode(month), Decimal(m_numbers[code][month])});
            rows.push_back(row);
        }
        return writeRows(QStringLiteral("zep_to"), rows);
    }

    bool writeParameters() {
        using Row = std::vector<std::pair<QString, Cell>>;
        const QString year = QString::number(m_options.year);
        // Accounts, origins and rates here must agree with the generator: 40111, 40112 and 40172
        // are the accounts its tax lines use, and 0.18 and 0.08 are the rates applied in sale(),
        // purchase() and feeReceipt().
        Row row{{"var0", QStringLiteral("VAR")},
                {"var1", m_options.company},
                {"var3", QStringLiteral("CAJA CHICA")},
                {"var5", year},
                {"var21", QStringLiteral("40111")},
                {"var22", QStringLiteral("40112")},
                {"var23", QStringLiteral("40172")},
                {"var24", QStringLiteral("logo.bmp")},
                {"var26", QString(30, QLatin1Char(' '))},
                {"var29", QStringLiteral("1.5")},
                {"var30", m_options.company},
                {"var31", QStringLiteral("AV. LOS PRECURSORES 123")},
                {"var32", QStringLiteral("LIMA - PERU")},
                {"var33", QStringLiteral("20123456789")},
                {"var50",
                 pad(QStringLiteral("6361"), 20) + pad(QStringLiteral("PRICO"), 9) + QStringLiteral("S")},
                {"var81", QStringLiteral("1011")},
                {"var82", QStringLiteral("1041")},
                {"monedas", QStringLiteral("S/")},
                {"monedad", QStringLiteral("SOLES")},
                {"codtrib", QStringLiteral("IGV")},
                {"codimp", QStringLiteral("IGV")},
                {"toa", QStringLiteral("00")},
                {"origen1", QStringLiteral("01")},
                {"origen2", QStringLiteral("02")},
                {"origen3", QStringLiteral("03")},
                {"origen4", QStringLiteral("06")},
                {"origen5", QStringLiteral("07")},
                {"pigv", Decimal::fromString(QStringLiteral("0.18"))},
                {"pimp4", Decimal::fromString(QStringLiteral("0.08"))},
                {"pimp42", Decimal()},
                {"cta15", QStringLiteral("40172")},
                {"cta16", QStringLiteral("4241")},
                {"cta17", QStringLiteral("4241")},
                {"cta18", QStringLiteral("40111")},
                {"cta19", QStringLiteral("1011")}};
        // Nine names for var71 to var79. The first three follow the numbering of Partner::type, so
        // the order matters.
        static const std::vector<QString> types = {"CLIENTES", "PROVEEDORES", "PROFESIONALES",
                                                   "PERSONAL", "ACCIONISTAS", "BANCOS",
                                                   "ESTADO",   "OTROS",       "VARIOS"};
        for (int i = 0; i < 9; ++i)
            row.push_back({QStringLiteral("var7%1").arg(i + 1), types[static_cast<size_t>(i)]});
        for (int month = 0; month <= 13; ++month) {
            const QString mm = monthCode(month);
            row.push_back({QStringLiteral("mes") + mm,
                           month >= 1 && month <= 3 ? QStringLiteral("S") : QStringLiteral("N")});
            // The last day of the month gives its closing rate. Months 0 and 13 take January 1 and
            // December 31, which keeps the lookup within the days that makeRates() filled.
            const QDate last =
                month >= 1 && month <= 12
                    ? QDate(m_options.year, month, QDate(m_options.year, month, 1).daysInMonth())
                    : QDate(m_options.year, month == 0 ? 1 : 12, month == 0 ? 1 : 31);
            row.push_back({QStringLiteral("tcc") + mm, m_rates.at(last).first});
            row.push_back({QStringLiteral("tcv") + mm, m_rates.at(last).second});
        }
        return writeRows(QStringLiteral("zep_var"), {row});
    }

    // Held by reference, like the copy in m_vou: both send through the Pipeline's sink.
    Sink& m_sink;
    Options m_options;
    Rng m_rng;
    RowWriter m_vou;
    // Position in the zep_vou schema for each VouColumn, worked out once so that writing a line
    // needs no search by name.
    std::array<size_t, kVouColumnCount> m_index{};
    // Buying and selling rate by day, for the days of the options' year only.
    std::map<QDate, std::pair<Decimal, Decimal>> m_rates;
    std::vector<Partner> m_partners;
    std::vector<size_t> m_customers, m_suppliers, m_earners;
    // Last voucher number by origin, then by month.
    std::map<QString, std::map<int, int>> m_numbers;
    // Last line counter by month, common to all origins because the line key does not include the
    // origin.
    std::map<int, int> m_keys;
    // By account code, headings included; the array has one place for each month from 0 to 13.
    std::map<QString, std::array<MonthTotals, 14>> m_totals;
    // By partner rut: soles first, dollars second.
    std::map<QString, std::pair<Decimal, Decimal>> m_balances;
    qint64 m_lines = 0;
    int m_documents = 0;
    int m_saleNumber = 0, m_purchaseNumber = 0, m_feeNumber = 0;
};

// The generator runs on a thread of its own and hands its statements over a short queue to the calling
// thread, which alone uses the connection: the next batch is made while the database stores the last one.
class Pipeline {
public:
    // The sink's function captures `this`, so the object must stay where it was built.
    explicit Pipeline(sql::Connection& connection) : m_connection(connection) {
        m_sink.kind = connection.kind();
        m_sink.run = [this](QString text, sql::Error& error) { return hand(std::move(text), error); };
    }
    Sink& sink() { return m_sink; }

    // Runs `produce` on the generating thread and the statements here; false when either failed.
    bool run(const std::function<bool()>& produce, sql::Error& error) {
        // Written by the producer and read only after join(), which makes the plain variable
        // enough.
        bool produced = false;
        std::thread producer([&] {
            produced = produce();
            // The flag is set under the lock so that the consumer cannot check it and then start
            // waiting after the notification has passed.
            std::lock_guard lock(m_mutex);
            m_done = true;
            m_changed.notify_all();
        });
        for (;;) {
            QString text;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return !m_queue.empty() || m_done; });
                // An empty queue here means that the producer has finished, as the wait ends only
                // on a statement or on m_done. Statements still queued at that moment are run
                // before the loop ends.
                if (m_queue.empty())
                    break;
                // Taken out under the lock but executed after its release, so the generator can
                // queue more while the database works. The notification wakes a producer that is
                // waiting for room.
                text = std::move(m_queue.front());
                m_queue.pop_front();
                m_changed.notify_all();
            }
            // After a failure the remaining statements are taken and dropped until the producer
            // ends. The flag is read without the lock because only this thread ever sets it.
            if (m_stopped)
                continue;
            sql::Result result = m_connection.execute(text, {});
            if (!result.ok) {
                std::lock_guard lock(m_mutex);
                m_failure = result.error;
                m_stopped = true;
                // Wakes a producer that is blocked on a full queue; hand() then returns false and
                // the generator winds down.
                m_changed.notify_all();
            }
        }
        producer.join();
        // `error` is filled only for a statement that failed. If the generator failed by itself it
        // stays as it was, and writeDemoBooks() takes the generator's own error.
        if (m_stopped)
            error = m_failure;
        return produced && !m_stopped;
    }

private:
    // Called on the generating thread. True means only that the statement was queued: if it fails
    // later, a following call or the end of run() reports it.
    bool hand(QString text, sql::Error& error) {
        std::unique_lock lock(m_mutex);
        // At most four statements wait at once, which bounds the memory used when the database is
        // slower than the generator.
        m_changed.wait(lock, [&] { return m_queue.size() < 4 || m_stopped; });
        if (m_stopped) {
            error = m_failure;
            return false;
        }
        m_queue.push_back(std::move(text));
        m_changed.notify_all();
        return true;
    }

    sql::Connection& m_connection;
    Sink m_sink;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Statements in the order they were made; guarded by m_mutex, as the two threads both change
    // it.
    std::deque<QString> m_queue;
    bool m_done = false;
    bool m_stopped = false;
    sql::Error m_failure;
};

} // namespace

// Writes everything in one transaction, so a failure leaves none of the rows. `error` and
// `summary` may be null, and the summary is filled only after a successful commit.
bool writeDemoBooks(sql::Connection& connection, const Options& options, sql::Error* error,
                    Summary* summary) {
    sql::Error failure;
    if (!connection.begin(&failure)) {
        if (error)
            *error = failure;
        return false;
    }
    Pipeline pipeline(connection);
    // Declared after the pipeline because it keeps a reference to the pipeline's sink, and so is
    // also destroyed before it.
    Generator generator(pipeline.sink(), options);
    Summary local;
    if (!pipeline.run([&] { return generator.run(local); }, failure)) {
        // No statement failed, so the cause is the one that the generator recorded.
        if (failure.description.isEmpty())
            failure = generator.m_failed;
        connection.rollback();
        if (error)
            *error = failure;
        return false;
    }
    if (!connection.commit(&failure)) {
        if (error)
            *error = failure;
        return false;
    }
    if (summary)
        *summary = local;
    return true;
}

// Each step runs only if the one before it succeeded. The indexes come after the rows have been
// committed, so a failure there leaves the rows in place.
bool createDemoBooks(sql::Connection& connection, const Options& options, sql::Error* error,
                     Summary* summary) {
    // The secondary indexes are built once the lines are in: faster than keeping them up row by row.
    return schema::createBooks(connection, false, error, false) &&
           writeDemoBooks(connection, options, error, summary) && schema::createIndexes(connection, error);
}

} // namespace tandoril::demo
