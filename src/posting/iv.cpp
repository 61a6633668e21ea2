#include "posting/iv.h"

#include "platform/sql/sqltext.h"
#include "posting/iv_statements.h"

#include <QTime>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace tandoril::posting {
namespace {

using sql::Statement;

constexpr int kFirstDrawnCounter = 200000;
constexpr int kLastCounter = 999999;
constexpr int kLastVoucherNumber = 99999; // zep_to's counters are N5

// A line as the books hold it, read before it is deleted or rewritten.
struct BookLine {
    QString cuenta;
    QString rut;
    QString doc;
    QString numero;
    QString moneda;
    Decimal debe;
    Decimal haber;
    Decimal tc;
};

// The document of a partner line: its settlement month is worked out again once the voucher's lines are in
// or out.
using Document = std::tuple<QString, QString, QString, QString, QString>; // rut, cuenta, doc, numero, moneda

// How to learn from the books whether a posting went through, when the connection was lost at its commit and
// the client cannot know: a query, and whether its rows show the work done. `action` names the work ("la
// grabación del voucher 12 del origen 06 en el mes 05"), `target` what the user should look at when the
// books cannot be read.
struct DoneCheck {
    QString action;
    QString target;
    Statement query;
    std::function<bool(const sql::RecordSet&)> done;
};

QString voucherName(const QString& origin, int number, const QString& month) {
    return QStringLiteral("voucher %1 del origen %2 en el mes %3")
        .arg(QString::number(number), origin.trimmed(), month);
}

// A line as compared after a lost commit: key, account, currency and amounts.
QString lineSignature(const QString& key, const QString& cuenta, const QString& moneda, const Decimal& debe,
                      const Decimal& haber) {
    return QStringList{key.trimmed(), cuenta.trimmed(), storedCurrency(moneda), debe.toString(2),
                       haber.toString(2)}
        .join(u'|');
}

// A number of the row at the cursor; 0 when there is none or it is NULL.
Decimal heldNumber(const sql::RecordSet& rows, const char* column) {
    return rows.Eof() ? Decimal() : rows.Fields(QLatin1String(column)).numberOr(Decimal());
}

// The month totals that readTotals() found.
MonthAmounts heldTotals(const sql::RecordSet& rows) {
    return {heldNumber(rows, "debe"), heldNumber(rows, "haber"), heldNumber(rows, "debed"),
            heldNumber(rows, "haberd")};
}

long long countOf(const sql::RecordSet& rows) {
    return rows.Eof() ? 0 : rows.Fields(QStringLiteral("n")).numberOr(Decimal()).toLongLong();
}

// One transaction on the books. Every statement goes through run(); the first refusal is kept, and every
// later step is skipped, so the caller rolls back and answers the database's words.
class Posting {
public:
    Posting(sql::Connection& connection, PostingContext& context)
        : m_connection(connection), m_context(context) {}

    bool begin() {
        if (!validMonth(m_context.month))
            return fail(QStringLiteral("El mes de trabajo \"%1\" no es válido.").arg(m_context.month));
        sql::Error error;
        if (!m_connection.begin(&error))
            return refuse(error);
        m_open = true;
        // Every posting first takes the lock of the parameter row, so that two workstations draw voucher
        // numbers and line keys one after the other, never the same one.
        return run(lockBooks()).has_value();
    }

    PostingResult finish() {
        if (m_open && m_result.message.isEmpty()) {
            sql::Error error;
            if (m_connection.commit(&error)) {
                m_result.ok = true;
                m_context.lastKey = m_lastKey.value_or(m_context.lastKey);
                return m_result;
            }
            if (error.connectionLost() && m_check)
                return afterLostCommit(error);
            refuse(error);
        }
        if (m_open) {
            m_connection.rollback();
        }
        m_result.ok = false;
        m_result.keys.clear();
        m_result.rowsLeftOut.clear();
        return m_result;
    }

    bool failed() const { return !m_result.message.isEmpty(); }

    // What tells whether the work went through when the connection is lost at the commit.
    void checkWith(DoneCheck check) { m_check = std::move(check); }

    bool fail(const QString& message) {
        if (m_result.message.isEmpty())
            m_result.message = message;
        return false;
    }

    bool refuse(const sql::Error& error) {
        if (m_result.message.isEmpty()) {
            m_result.error = error;
            m_result.message = error.description.isEmpty()
                                   ? QStringLiteral("La base de datos rechazó la operación.")
                                   : error.explained();
        }
        return false;
    }

    std::optional<sql::Result> run(const Statement& statement) {
        if (failed())
            return std::nullopt;
        sql::Result result = m_connection.execute(statement.text, statement.params);
        if (!result.ok) {
            refuse(result.error);
            return std::nullopt;
        }
        return result;
    }

    // The voucher's number: the given one, or the origin's counter of the month raised by one (the counter
    // row made when the origin has none).
    std::optional<int> number(const QString& origin, int given) {
        if (given > 0)
            return given;
        const auto read = run(readVoucherCounter(m_context.month, origin));
        if (!read)
            return std::nullopt;
        sql::RecordSet rows = read->rows;
        if (rows.Eof()) {
            if (!run(insertVoucherCounter(m_context.month, origin)))
                return std::nullopt;
            return 1;
        }
        const long long last = rows.Fields(QStringLiteral("n")).numberOr(Decimal()).toLongLong();
        if (last >= kLastVoucherNumber) {
            fail(QStringLiteral("El origen %1 ya usó todos los números de voucher del mes %2.")
                     .arg(origin.trimmed(), m_context.month));
            return std::nullopt;
        }
        if (!run(raiseVoucherCounter(m_context.month, origin)))
            return std::nullopt;
        return static_cast<int>(last + 1);
    }

    // The next line key of the user in the month: one past both the highest key of the books and the last
    // one this session drew.
    std::optional<QString> nextKey() {
        const QString prefix = keyPrefix(m_context.user, m_context.month);
        if (!m_nextCounter) {
            const auto read = run(highestKey(prefix));
            if (!read)
                return std::nullopt;
            int counter = kFirstDrawnCounter - 1;
            sql::RecordSet rows = read->rows;
            if (!rows.Eof()) {
                const QString top = rows.Fields(QStringLiteral("wmtv")).textOr(QString());
                counter = std::max(counter, keyCounter(top, prefix).value_or(counter));
            }
            counter = std::max(counter, keyCounter(m_context.lastKey, prefix).value_or(counter));
            m_nextCounter = counter + 1;
        }
        if (*m_nextCounter > kLastCounter) {
            fail(QStringLiteral("El usuario %1 ya usó todas las claves de voucher del mes %2.")
                     .arg(m_context.user.trimmed(), m_context.month));
            return std::nullopt;
        }
        const QString key = prefix + QString::number((*m_nextCounter)++);
        m_lastKey = key;
        return key;
    }

    // The chart kind cta of an account ("S" a partner account), read once per account.
    std::optional<QString> accountKind(const QString& cuenta) {
        if (const auto known = m_kinds.find(cuenta); known != m_kinds.end())
            return known->second;
        const auto read = run(readAccountKind(cuenta));
        if (!read)
            return std::nullopt;
        sql::RecordSet rows = read->rows;
        const QString kind =
            rows.Eof() ? QString() : rows.Fields(QStringLiteral("cta")).textOr(QString()).trimmed();
        m_kinds.emplace(cuenta, kind);
        return kind;
    }

    // Adds (sign 1) or takes out (sign -1) a line's amounts: the month totals of the account and its parent,
    // and for a partner line the partner's balance; the partner line's document is remembered for its
    // settlement month. The amounts are summed by row and written by flush(), one update a row.
    bool move(const BookLine& line, int sign) {
        const MonthAmounts amounts = monthAmounts(line.moneda, line.debe, line.haber, line.tc);
        for (const QString& row : totalAccounts(line.cuenta))
            m_totals[row] += sign > 0 ? amounts : amounts.negated();
        if (line.tc.isZero() || line.rut.trimmed().isEmpty())
            return true;
        const auto kind = accountKind(line.cuenta);
        if (!kind)
            return false;
        if (*kind != QLatin1String("S"))
            return true;
        m_balances[{line.rut, isDollar(line.moneda)}] +=
            sign > 0 ? line.debe - line.haber : line.haber - line.debe;
        m_documents.insert({line.rut, line.cuenta, line.doc, line.numero, storedCurrency(line.moneda)});
        return true;
    }

    // Writes the summed amounts into the month totals and partner balances. Each total and balance is read
    // first and refused, before any of them is written, when what it would be left holding does not fit its
    // column or cannot be kept exactly by the books. Books that add exact decimals add the amounts in the
    // statement, so that two workstations never overwrite each other's; a file company's engine would add
    // doubles, so the total worked out here is written as it is (the file is locked for this transaction
    // from its first statement on: nothing is written between the read and the write).
    bool flush() {
        const sql::Kind kind = m_connection.kind();
        const bool written = kind == sql::Kind::File;
        std::vector<Statement> updates;
        for (const auto& [row, moved] : m_totals) {
            if (moved.isZero())
                continue;
            const auto read = run(readTotals(m_context.month, row));
            if (!read)
                return false;
            MonthAmounts left = heldTotals(read->rows);
            left += moved;
            left = left.amount();
            if (const QString refusal = totalRefusal(m_context.month, row, moved, left, kind);
                !refusal.isEmpty())
                return fail(refusal);
            updates.push_back(written ? setTotal(m_context.month, row, moved, left)
                                      : addToTotal(m_context.month, row, moved));
        }
        for (const auto& [partner, moved] : m_balances) {
            if (moved.isZero())
                continue;
            const auto& [rut, dollar] = partner;
            const auto read = run(readBalance(rut, dollar));
            if (!read)
                return false;
            const Decimal left = (heldNumber(read->rows, "saldo") + moved).amount();
            if (const QString refusal = balanceRefusal(rut, dollar, left, kind); !refusal.isEmpty())
                return fail(refusal);
            updates.push_back(written ? setPartner(rut, dollar, left) : addToPartner(rut, dollar, moved));
        }
        for (const Statement& update : updates)
            if (!run(update))
                return false;
        m_totals.clear();
        m_balances.clear();
        return true;
    }

    // The settlement month of every document a partner line moved: the latest month of its lines when they
    // add up to exactly zero, else blank. The lines are added up here, to the cent: a file company's engine
    // adds doubles, and would leave a document paid in full in large amounts 0.0000001 short of zero.
    bool settle() {
        if (!flush())
            return false;
        for (const auto& [rut, cuenta, doc, numero, moneda] : m_documents) {
            const auto read = run(documentLines(rut, cuenta, doc, numero, moneda));
            if (!read)
                return false;
            sql::RecordSet rows = read->rows;
            if (rows.Eof())
                continue;
            Decimal total;
            QString latest;
            for (; !rows.Eof(); rows.MoveNext()) {
                total += heldNumber(rows, "debe") - heldNumber(rows, "haber");
                latest = std::max(latest, rows.Fields(QStringLiteral("mesv")).textOr(QString()));
            }
            const QString mesc = total.isZero() && !latest.isEmpty() ? latest : QStringLiteral("  ");
            if (!run(setSettlement(rut, cuenta, doc, numero, moneda, mesc)))
                return false;
        }
        m_documents.clear();
        return true;
    }

    // The rows the voucher requires before its lines, each written unless it is there already.
    bool addRequiredRows(const std::vector<RequiredRow>& rows) {
        for (std::size_t at = 0; at < rows.size(); ++at) {
            const RequiredRow& row = rows[at];
            const auto found = run(row.present);
            if (!found)
                return false;
            if (found->rows.rowCount() > 0)
                continue;
            if (!(row.optional ? addOptionalRow(row.insert, at) : run(row.insert).has_value()))
                return false;
        }
        return true;
    }

    // An optional row's insert, behind a savepoint: a refusal takes the transaction back to the savepoint
    // and the voucher goes on without the row. A failure that would repeat, or one after which the
    // transaction cannot be taken back to the savepoint (the engine ended it), refuses the voucher.
    bool addOptionalRow(const Statement& insert, std::size_t at) {
        const sql::SavepointStatements savepoint =
            sql::savepointStatements(m_connection.kind(), QStringLiteral("fila_opcional"));
        if (!run({savepoint.set, {}}))
            return false;
        const sql::Result inserted = m_connection.execute(insert.text, insert.params);
        if (!inserted.ok) {
            if (inserted.error.repeats() || inserted.error.connectionLost() ||
                !m_connection.execute(savepoint.undo).ok)
                return refuse(inserted.error);
            m_result.rowsLeftOut.push_back(at);
        }
        return savepoint.release.isEmpty() || run({savepoint.release, {}}).has_value();
    }

    bool post(const Voucher& voucher, int number) {
        m_result.number = number;
        if (!addRequiredRows(voucher.requiredRows))
            return false;
        const QDate today = m_context.today.isValid() ? m_context.today : QDate::currentDate();
        const QString now = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        for (const VoucherLine& line : voucher.lines) {
            QString key = line.mtv.left(13);
            if (!callerKey(key)) {
                const auto drawn = nextKey();
                if (!drawn)
                    return false;
                key = *drawn;
            }
            LineHeader header{
                m_context.user,    m_context.month, voucher.origin, number, voucher.fecha, today, now, key,
                m_context.splitKey};
            const Statement insert = insertLine(header, line);
            if (!run(insert)) {
                m_result.refusedValues = valueList(insert);
                return false;
            }
            m_result.keys << key;
            m_result.lastKey = key;
            m_posted << lineSignature(key, line.cuenta.trimmed().left(10), line.moneda, line.debe,
                                      line.haber);
            if (!move(BookLine{line.cuenta.left(10), line.rut.left(15), line.doc.left(2),
                               line.numero.left(40), storedCurrency(line.moneda), line.debe, line.haber,
                               line.tc.rate()},
                      1))
                return false;
        }
        return settle();
    }

    // Deletes the lines that `where` selects, taking out the amounts they hold in the books.
    bool remove(const Statement& where) {
        const auto read = run(selectLines(where));
        if (!read)
            return false;
        std::vector<BookLine> lines;
        for (sql::RecordSet rows = read->rows; !rows.Eof(); rows.MoveNext())
            lines.push_back(bookLine(rows));
        if (!run(deleteLines(where)))
            return false;
        for (const BookLine& line : lines)
            if (!move(line, -1))
                return false;
        return settle();
    }

    // Rewrites the rate of the lines `where` selects, each taken out at its old rate and put back at `rate`.
    bool rewriteRate(const Statement& where, const Decimal& rate) {
        const auto read = run(selectLines(where));
        if (!read)
            return false;
        for (sql::RecordSet rows = read->rows; !rows.Eof(); rows.MoveNext()) {
            const BookLine line = bookLine(rows);
            for (const QString& row : totalAccounts(line.cuenta)) {
                m_totals[row] += monthAmounts(line.moneda, line.debe, line.haber, line.tc).negated();
                m_totals[row] += monthAmounts(line.moneda, line.debe, line.haber, rate);
            }
        }
        if (!flush())
            return false;
        return static_cast<bool>(run(setRate(where, rate)));
    }

    // Whether the voucher's lines in the books are exactly the lines this posting wrote.
    bool holdsPostedLines(const sql::RecordSet& found) const {
        QStringList lines;
        for (sql::RecordSet rows = found; !rows.Eof(); rows.MoveNext()) {
            const auto value = [&](const char* column) { return rows.Fields(QLatin1String(column)); };
            lines << lineSignature(value("mtv").textOr(QString()), value("cuenta").textOr(QString()),
                                   value("moneda").textOr(QString()), value("debe").numberOr(Decimal()),
                                   value("haber").numberOr(Decimal()));
        }
        QStringList posted = m_posted;
        std::sort(lines.begin(), lines.end());
        std::sort(posted.begin(), posted.end());
        return lines == posted;
    }

    // The keys this posting wrote, as the user would look for them: the first and the last.
    QString keyRange() const {
        if (m_posted.isEmpty())
            return QString();
        const QString first = m_result.keys.front(), last = m_result.keys.back();
        return first == last ? QStringLiteral(" (clave %1)").arg(first)
                             : QStringLiteral(" (claves %1 a %2)").arg(first, last);
    }

private:
    // The connection was lost at the commit: the server may have done it or not. The books, read again
    // (the connection reconnects at its next statement), say which; only when they cannot be read is the
    // user told that it is not known, and what to look at.
    PostingResult afterLostCommit(const sql::Error& error) {
        m_connection.rollback(); // the server has ended the transaction, one way or the other
        m_result.error = error;
        const std::optional<bool> done = lookUp();
        const QString lost =
            QStringLiteral("Se perdió la conexión con la base de datos al confirmar %1").arg(m_check->action);
        if (!done) {
            m_result.ok = false;
            m_result.unknown = true;
            m_result.message = lost + QStringLiteral(" y no se pudo volver a leer los libros: no se sabe si "
                                                     "quedó registrado. Revise en los libros %1 antes de "
                                                     "volver a intentarlo.")
                                          .arg(m_check->target);
            // The keys may be in the books: the next line key is drawn past them.
            m_context.lastKey = m_lastKey.value_or(m_context.lastKey);
            return m_result;
        }
        if (*done) {
            m_result.ok = true;
            m_result.message = lost + QStringLiteral(". Revisados los libros, quedó registrado.");
            m_context.lastKey = m_lastKey.value_or(m_context.lastKey);
            return m_result;
        }
        m_result.ok = false;
        m_result.message =
            lost + QStringLiteral(". Revisados los libros, no quedó registrado: no se grabó nada.");
        m_result.keys.clear();
        m_result.rowsLeftOut.clear();
        return m_result;
    }

    // Reads the books for the check, behind the lock every posting takes first: a transaction of the lost
    // connection that the server still holds has ended (committed or undone) when the lock is granted.
    std::optional<bool> lookUp() {
        if (!m_connection.begin())
            return std::nullopt;
        const Statement lock = lockBooks();
        const sql::Result locked = m_connection.execute(lock.text, lock.params);
        const sql::Result read =
            locked.ok ? m_connection.execute(m_check->query.text, m_check->query.params) : sql::Result();
        m_connection.rollback();
        if (!read.ok)
            return std::nullopt;
        return m_check->done(read.rows);
    }

    static BookLine bookLine(const sql::RecordSet& rows) {
        const auto textOf = [&](const char* column) {
            return rows.Fields(QLatin1String(column)).textOr(QString());
        };
        const auto numberOf = [&](const char* column) {
            return rows.Fields(QLatin1String(column)).numberOr(Decimal());
        };
        return BookLine{
            textOf("cuenta").trimmed(),       textOf("rut"),    textOf("doc"),     textOf("numero"),
            storedCurrency(textOf("moneda")), numberOf("debe"), numberOf("haber"), numberOf("tc")};
    }
    static bool callerKey(const QString& key) {
        return key.size() >= 6 && key.right(6) >= QLatin1String("200000");
    }

    sql::Connection& m_connection;
    PostingContext& m_context;
    PostingResult m_result;
    bool m_open = false;
    std::optional<int> m_nextCounter;
    std::optional<QString> m_lastKey;
    std::map<QString, QString> m_kinds;
    std::map<QString, MonthAmounts> m_totals;
    std::map<std::pair<QString, bool>, Decimal> m_balances; // by partner and currency (true: dollars)
    std::set<Document> m_documents;
    QStringList m_posted; // the lines written, as lineSignature() gives them
    std::optional<DoneCheck> m_check;
};

PostingResult emptyVoucher() {
    PostingResult result;
    result.message = QStringLiteral("El voucher no tiene líneas.");
    return result;
}

// After a connection lost at the commit, the voucher is posted when its lines in the books are the ones
// written.
void checkPosted(Posting& posting, const PostingContext& context, const QString& origin, int number) {
    const QString name = voucherName(origin, number, context.month);
    posting.checkWith({QStringLiteral("la grabación del ") + name,
                       QStringLiteral("el ") + name + posting.keyRange(),
                       keysAndAmounts(voucherLines(context.month, origin, number)),
                       [&posting](const sql::RecordSet& rows) { return posting.holdsPostedLines(rows); }});
}

// After a connection lost at the commit, a deletion is done when no line of what it deleted is left.
void checkDeleted(Posting& posting, const QString& action, const QString& target, const Statement& where) {
    posting.checkWith(
        {action, target, countLines(where), [](const sql::RecordSet& rows) { return countOf(rows) == 0; }});
}

} // namespace

PostingResult postVoucher(sql::Connection& connection, PostingContext& context, const Voucher& voucher) {
    if (voucher.lines.empty())
        return emptyVoucher();
    Posting posting(connection, context);
    if (const QString refusal = amountRefusal(voucher, context.month, connection.kind());
        !refusal.isEmpty()) {
        posting.fail(refusal);
        return posting.finish();
    }
    if (posting.begin())
        if (const auto number = posting.number(voucher.origin, voucher.number)) {
            posting.post(voucher, *number);
            checkPosted(posting, context, voucher.origin, *number);
        }
    return posting.finish();
}

PostingResult deleteVoucher(sql::Connection& connection, PostingContext& context, const QString& origin,
                            int number) {
    Posting posting(connection, context);
    const Statement where = voucherLines(context.month, origin, number);
    const QString name = voucherName(origin, number, context.month);
    checkDeleted(posting, QStringLiteral("el borrado del ") + name, QStringLiteral("el ") + name, where);
    if (posting.begin())
        posting.remove(where);
    PostingResult result = posting.finish();
    result.number = number;
    return result;
}

PostingResult deleteKey(sql::Connection& connection, PostingContext& context, const QString& key) {
    Posting posting(connection, context);
    const Statement where = keyLines(key);
    checkDeleted(posting, QStringLiteral("el borrado de las líneas de clave %1").arg(key.trimmed()),
                 QStringLiteral("las líneas de clave %1").arg(key.trimmed()), where);
    if (posting.begin())
        posting.remove(where);
    return posting.finish();
}

PostingResult repostVoucher(sql::Connection& connection, PostingContext& context, const Voucher& voucher) {
    if (voucher.lines.empty())
        return emptyVoucher();
    Posting posting(connection, context);
    if (voucher.number <= 0) {
        posting.fail(QStringLiteral("Falta el número del voucher que se reemplaza."));
        return posting.finish();
    }
    if (const QString refusal = amountRefusal(voucher, context.month, connection.kind());
        !refusal.isEmpty()) {
        posting.fail(refusal);
        return posting.finish();
    }
    if (posting.begin() && posting.remove(voucherLines(context.month, voucher.origin, voucher.number))) {
        posting.post(voucher, voucher.number);
        checkPosted(posting, context, voucher.origin, voucher.number);
    }
    return posting.finish();
}

PostingResult TCCVMES(sql::Connection& connection, const PostingContext& context, const QString& origin,
                      const Decimal& rate, const QDate& date) {
    PostingContext copy = context;
    Posting posting(connection, copy);
    const Decimal stored = rate.rounded(4);
    // A rate of 0 would make the lines exchange-difference lines, which every reader skips.
    if (stored.isZero() && !rate.isZero()) {
        posting.fail(
            QStringLiteral("El tipo de cambio %1, que se graba con 4 decimales, quedaría en 0. No se "
                           "grabó nada.")
                .arg(rate.toString()));
        return posting.finish();
    }
    if (!stored.fitsColumn(kRateDigits, Decimal::kRatePlaces)) {
        posting.fail(
            QStringLiteral("El tipo de cambio %1 no cabe en los libros, que guardan hasta %2 enteros.")
                .arg(stored.toString(), QString::number(kRateDigits - Decimal::kRatePlaces)));
        return posting.finish();
    }
    const Statement where = dayLines(context.month, origin, date);
    const QString lines =
        QStringLiteral("las líneas del origen %1 del %2 en el mes %3")
            .arg(origin.trimmed(), date.toString(QStringLiteral("dd/MM/yyyy")), context.month);
    posting.checkWith({QStringLiteral("el cambio a %1 del tipo de cambio de ").arg(stored.toString()) + lines,
                       lines, countOtherRates(where, stored),
                       [](const sql::RecordSet& rows) { return countOf(rows) == 0; }});
    if (posting.begin())
        posting.rewriteRate(where, stored);
    return posting.finish();
}

} // namespace tandoril::posting
