// Posting a voucher of 10 lines (partner lines with their balance and settlement month included) on demo
// books of 100,000 voucher lines, on both kinds of company: a private MariaDB server of its own over its
// socket and a file company. Peers: the very statements of one posting, values written in, each time in one
// transaction, sent by the `mariadb` client (MariaDB) and by the `sqlite3` shell with the program's
// collation loaded (file company). So that the peer's figure is the transaction and not the client's start,
// one client process runs it 20 times over, and the same client running 20 empty transactions is taken off:
// peer = (time of 20 postings - time of 20 empty transactions) / 20.
// Goal: 20 ms, and within 1.5 times the peer. Run: bench_posting [--runs=N]. Not a test.

#include "posting/iv.h"
#include "schema/bookschema.h"
#include "support/books.h"
#include "support/figures.h"
#include "support/peers.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <deque>

#ifndef SQLITE_EXTENSION
#error "SQLITE_EXTENSION names the program's collation as a loadable SQLite extension"
#endif

using namespace tandoril;
using namespace tandoril::bench;

namespace {

constexpr qint64 kBookLines = 100000;
constexpr int kBookYear = 2024;
const QString kDatabase = QStringLiteral("bench");

// Passes every step on to the books and keeps the statements with their values.
class Recorder final : public sql::Connection {
public:
    explicit Recorder(sql::Connection& books) : m_books(books) {}
    sql::Kind kind() const override { return m_books.kind(); }
    sql::Result execute(const QString& text, const QVariantList& params) override {
        statements.push_back({text, params});
        return m_books.execute(text, params);
    }
    bool begin(sql::Error* error) override { return m_books.begin(error); }
    bool commit(sql::Error* error) override { return m_books.commit(error); }
    bool rollback(sql::Error* error) override { return m_books.rollback(error); }
    Statements statements;

private:
    sql::Connection& m_books;
};

QString firstValue(sql::Connection& books, const QString& query) {
    const sql::Result result = books.execute(query);
    return result.ok && !result.rows.Eof() ? result.rows.value(0, 0).toString().trimmed() : QString();
}

// Ten lines on accounts and a partner of the demo chart: four expenses, the tax, an invoice and its
// payment on a partner account, a dollar line on it, and two cash credits.
std::optional<posting::Voucher> tenLines(sql::Connection& books) {
    const QString partnerAccount = firstValue(
        books, QStringLiteral("select min(cuenta) from zep_plan where cta='S' and length(trim(cuenta))>2"));
    const QString expense = firstValue(
        books, QStringLiteral("select min(cuenta) from zep_plan where cuenta>='6' and cta<>'S' and "
                              "length(trim(cuenta))>2"));
    const QString cash = firstValue(
        books, QStringLiteral("select min(cuenta) from zep_plan where cuenta>='10' and cta<>'S' and "
                              "length(trim(cuenta))>2"));
    const QString rut = firstValue(books, QStringLiteral("select min(rut) from zep_pc"));
    if (partnerAccount.isEmpty() || expense.isEmpty() || cash.isEmpty() || rut.isEmpty())
        return std::nullopt;
    posting::Voucher voucher{QStringLiteral("06"), 0, QDate(kBookYear, 12, 14), {}, {}};
    const auto line = [&](const QString& cuenta, const char* debe, const char* haber, const char* moneda) {
        posting::VoucherLine l;
        l.cuenta = cuenta;
        l.debe = text::Decimal::fromString(QString::fromLatin1(debe));
        l.haber = text::Decimal::fromString(QString::fromLatin1(haber));
        l.moneda = QString::fromLatin1(moneda);
        l.tc = text::Decimal::fromString(QStringLiteral("3.755"));
        l.rut = rut;
        l.doc = QStringLiteral("01");
        l.numero = QStringLiteral("F999-123");
        l.glosa = QStringLiteral("COMPRA DE UTILES DE OFICINA");
        voucher.lines.push_back(l);
    };
    for (const char* amount : {"100.00", "50.00", "25.00", "25.00"})
        line(expense, amount, "0", "S");
    line(expense, "36.00", "0", "S");
    line(partnerAccount, "0", "236.00", "S");
    line(partnerAccount, "236.00", "0", "S");
    line(partnerAccount, "10.00", "0", "D");
    line(cash, "0", "236.00", "S");
    line(cash, "0", "37.55", "S");
    return voucher;
}

constexpr int kPeerRepeats = 20;

// The statements in one transaction, `repeats` times over.
Statements repeated(const Statements& statements, int repeats) {
    Statements all;
    for (int i = 0; i < repeats; ++i) {
        all.push_back({QStringLiteral("BEGIN"), {}});
        all.insert(all.end(), statements.begin(), statements.end());
        all.push_back({QStringLiteral("COMMIT"), {}});
    }
    return all;
}

QString script(const Statements& statements) {
    QStringList texts;
    for (const sql::Statement& statement : statements)
        texts << withValues(statement);
    return texts.join(QStringLiteral(";\n")) + u';';
}

// The peer's time of one transaction of the statements, in ms; nullopt when the client failed.
std::optional<double> peerTime(const std::function<bool(const Statements&)>& client,
                               const Statements& statements) {
    QElapsedTimer timer;
    timer.start();
    if (!client(repeated({}, kPeerRepeats)))
        return std::nullopt;
    const double empty = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    if (!client(repeated(statements, kPeerRepeats)))
        return std::nullopt;
    const double full = double(timer.nsecsElapsed()) / 1e6;
    return std::max(0.0, full - empty) / kPeerRepeats;
}

// Runs a client program with the script on its standard input (too long for an argument).
bool runClient(const QString& program, const QStringList& arguments, const QString& text) {
    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start(program, arguments);
    client.write(text.toUtf8());
    client.closeWriteChannel();
    if (!client.waitForFinished(60000) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), client.readAllStandardError().constData());
        return false;
    }
    return true;
}

// One figure: `runs` postings timed, each just after its peer's run of the same statements.
bool measure(Figure& figure, sql::Connection& books, int runs,
             const std::function<bool(const Statements&)>& peer) {
    const std::optional<posting::Voucher> voucher = tenLines(books);
    if (!voucher) {
        std::fprintf(stderr, "%s: the demo books lack the accounts of the voucher\n", figure.kind.c_str());
        return false;
    }
    posting::PostingContext context{
        QStringLiteral("BENCH"), QStringLiteral("12"), false, QStringLiteral(" "), {}, {}};
    // One posting unmeasured first, recorded for the peer.
    Recorder recorder(books);
    if (!posting::postVoucher(recorder, context, *voucher).ok)
        return false;
    for (int run = 0; run < runs; ++run) {
        const std::optional<double> peerMs = peerTime(peer, recorder.statements);
        if (!peerMs)
            return false;
        figure.peer.add(*peerMs);
        figure.load.add(loadAverage());
        const double before = residentMemoryMb();
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        const posting::PostingResult result = posting::postVoucher(books, context, *voucher);
        figure.time.add(double(timer.nsecsElapsed()) / 1e6);
        figure.addMemory(before, peakMemoryMb());
        if (!result.ok) {
            std::fprintf(stderr, "%s: %s\n", figure.kind.c_str(), qPrintable(result.message));
            return false;
        }
        figure.addRatio();
    }
    return true;
}

Figure postingFigure(const char* kind, const char* peerName) {
    Figure figure;
    figure.name = "posting/10 lines";
    figure.kind = kind;
    figure.peerName = peerName;
    figure.ratioGoal = 1.5;
    figure.msGoal = 20.0;
    return figure;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 20;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(5, std::atoi(argv[i] + 7));

    demo::Options options;
    options.lines = kBookLines;
    options.year = kBookYear;
    QString error;
    const QString cached = cachedFileBooks(options, &error);
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("POSTING.mdb"));
    if (cached.isEmpty() || !QFile::copy(cached, file)) {
        std::fprintf(stderr, "bench_posting: no file company: %s\n", qPrintable(error));
        return 1;
    }
    const auto server = startPrivateServer();
    if (!server || !makeMariaBooks(*server, kDatabase, options, &error)) {
        std::fprintf(stderr, "bench_posting: no MariaDB books: %s\n", qPrintable(error));
        return 1;
    }
    auto maria = sql::open(server->options(kDatabase)).connection;
    auto fileBooks = sql::open({sql::Kind::File, {}, file, {}, {}}).connection;
    if (!maria || !fileBooks) {
        std::fprintf(stderr, "bench_posting: a company did not open\n");
        return 1;
    }

    std::deque<Figure> figures;
    figures.push_back(postingFigure("MariaDB", "mariadb client"));
    if (!measure(figures.back(), *maria, runs, [&](const Statements& statements) {
            return runClient(QStringLiteral("mariadb"),
                             {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + server->socket(),
                              QStringLiteral("--user=root"), kDatabase},
                             script(statements));
        }))
        return 1;
    figures.push_back(postingFigure("file", "sqlite3 shell"));
    if (!measure(figures.back(), *fileBooks, runs, [&](const Statements& statements) {
            // The company's connection stays open: between two postings it holds no lock on the file.
            return runClient(QStringLiteral("sqlite3"),
                             {QStringLiteral("-cmd"), QStringLiteral(".load " SQLITE_EXTENSION), file},
                             script(statements));
        }))
        return 1;
    printSummary(stdout, figures);
    return 0;
}
