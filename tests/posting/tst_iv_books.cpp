// Voucher posting on real books of both kinds: the month totals, partner balances and settlement months
// after posting, deleting and reposting, checked by SQL against the lines; a refusal at any step leaving the
// books exactly as they were; amounts the books cannot hold refused before any statement; totals to the cent
// after thousands of postings; a commit whose answer is lost told as the books hold it; the voucher counter
// and the line keys, at their limits and from two connections at once; the rate of a day rewritten.

#include "appstate/appstate.h"
#include "platform/xbase/workspace.h"
#include "posting/failingconnection.h"
#include "posting/iv.h"
#include "posting/iv_statements.h"
#include "posting/postingbooks.h"
#include "support/appstatescope.h"
#include "support/lostcommit.h"
#include "support/printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace tandoril;
using namespace tandoril::posting;
using sql::Kind;
using tandoril::testing::bookMismatches;
using tandoril::testing::bookRows;
using tandoril::testing::FailingConnection;
using tandoril::testing::monthCode;
using tandoril::testing::sampleContext;
using tandoril::testing::sampleVoucher;
using text::Decimal;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// The first value of a query: a number with two decimals, a text trimmed, "NULL".
QString valueOf(sql::Connection& books, const QString& query, const QVariantList& params = {}) {
    const sql::Result result = books.execute(query, params);
    if (!result.ok)
        return result.error.report();
    if (result.rows.Eof())
        return QStringLiteral("(none)");
    const sql::Value value = result.rows.value(0, 0);
    switch (value.type()) {
    case sql::Value::Type::Number:
        return value.toDecimal().toString(value.toDecimal() == value.toDecimal().amount() ? 2 : 7);
    case sql::Value::Type::Text:
        return value.toString().trimmed();
    default:
        return sql::describe(value);
    }
}

QStringList withoutCounters(QStringList rows) {
    rows.removeIf([](const QString& row) { return row.startsWith(QLatin1String("tov=")); });
    return rows;
}

} // namespace

class PostingBooks : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        m_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_post"), QStringLiteral("POSTING.mdb"),
            [](sql::Connection& books, Kind, QString* failure) {
                return tandoril::testing::writePostingBooks(books, failure);
            });
        ASSERT_TRUE(m_books->made());
        ASSERT_TRUE(bookMismatches(books()).isEmpty());
    }
    sql::Connection& books() { return *m_books->books(GetParam()); }
    std::shared_ptr<sql::Connection> shared() { return m_books->books(GetParam()); }

    std::unique_ptr<tandoril::testing::BooksOnBothKinds> m_books;
    PostingContext context = sampleContext();
};

// Posting moves the month totals of the account and its parent in both currencies, the partner balances
// and the settlement months, numbers the voucher from its origin's counter and gives every line a key.
TEST_P(PostingBooks, PostingKeepsTotalsBalancesAndSettlementInStep) {
    const PostingResult first = postVoucher(books(), context, sampleVoucher());
    ASSERT_TRUE(first.ok) << qPrintable(first.message);
    EXPECT_EQ(bookMismatches(books()), QStringList());
    EXPECT_EQ(first.number, 1);
    ASSERT_EQ(first.keys.size(), 9);
    EXPECT_EQ(first.keys.front(), "DEMO 05200000");
    EXPECT_EQ(first.keys.back(), "DEMO 05200008");
    EXPECT_EQ(context.lastKey, "DEMO 05200008");

    struct Figure {
        const char* query;
        const char* want;
    };
    const Figure figures[] = {
        // 100.00 + 50.00 + 0.30; in dollars 26.63 + 13.32, the line at rate 0 adds none
        {"select debe05 from zep_plan where cuenta='6011'", "150.30"},
        {"select debed05 from zep_plan where cuenta='6011'", "39.95"},
        {"select debed05 from zep_plan where cuenta='60'", "39.95"},
        // a dollar line of 40.00 at 3.755 is 150.20 in soles
        {"select debe05 from zep_plan where cuenta='12'", "150.20"},
        {"select debed05 from zep_plan where cuenta='1212'", "40.00"},
        {"select haber05 from zep_plan where cuenta='10'", "327.20"},
        {"select saldos from zep_pc where rut='20100000001'", "0.00"},
        {"select saldod from zep_pc where rut='20100000002'", "40.00"},
        {"select min(mesc) from zep_vou where numero='F001-1' and cuenta='4212'", "05"},
        {"select max(mesc) from zep_vou where numero='E001-9'", ""},
        {"select numero05 from zep_to where tov='06'", "1.00"},
    };
    for (const Figure& figure : figures) {
        SCOPED_TRACE(figure.query);
        EXPECT_EQ(valueOf(books(), QLatin1String(figure.query)), QLatin1String(figure.want));
    }

    const PostingResult second = postVoucher(books(), context, sampleVoucher());
    ASSERT_TRUE(second.ok) << qPrintable(second.message);
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.keys.front(), "DEMO 05200009");
    EXPECT_EQ(bookMismatches(books()), QStringList());
}

// A document paid in full is settled on every line with the month of its last payment, whatever its amounts:
// a file company's engine adds doubles, in which 500000000.30 less 200000000.10 and 300000000.20 is not
// quite zero. One more line unsettles every line of it; deleting that line settles it again.
TEST_P(PostingBooks, ADocumentPaidInFullIsSettledOnEveryLineWhateverItsAmounts) {
    struct Case {
        const char* invoice;
        std::vector<const char*> payments; // the first in month 05, each next one a month later
    };
    const Case cases[] = {
        {"177.00", {"100.00", "77.00"}},
        {"0.30", {"0.10", "0.20"}},
        {"500000000.30", {"200000000.10", "300000000.20"}},
        {"999999999.99", {"333333333.33", "666666666.66"}},
        {"197623440.70",
         {"28000000.42", "5000000.58", "20000000.30", "10000000.27", "22000000.51", "112623438.62"}},
    };
    const QString rut = QStringLiteral("20100000001");
    const auto line = [&](const char* cuenta, const Decimal& debe, const Decimal& haber,
                          const QString& numero, bool partner) {
        VoucherLine l;
        l.cuenta = QString::fromLatin1(cuenta);
        l.debe = debe;
        l.haber = haber;
        l.tc = dec("3.755");
        l.doc = QStringLiteral("01");
        if (partner) {
            l.rut = rut;
            l.numero = numero;
        }
        return l;
    };
    const auto post = [&](const QString& month, std::vector<VoucherLine> lines) {
        context.month = month;
        return postVoucher(books(), context,
                           Voucher{QStringLiteral("06"), 0, QDate(2024, 5, 14), std::move(lines), {}});
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString numero = QStringLiteral("F002-%1").arg(++index);
        SCOPED_TRACE(QStringLiteral("%1 paid by %2 parts")
                         .arg(QLatin1String(c.invoice))
                         .arg(c.payments.size())
                         .toStdString());
        // The settlement month of each of the document's lines, in the order they were posted.
        const auto settlement = [&] {
            QStringList months;
            const sql::Result read = books().execute(
                QStringLiteral("select mesc from zep_vou where cuenta='4212' and numero=? order by mtv"),
                {numero});
            for (sql::RecordSet rows = read.rows; !rows.Eof(); rows.MoveNext())
                months << rows.Fields(u"mesc").toString();
            return read.ok ? months : QStringList{read.error.report()};
        };
        const Decimal invoice = dec(c.invoice);
        ASSERT_TRUE(post(QStringLiteral("04"), {line("6011", invoice, Decimal(), numero, false),
                                                line("4212", Decimal(), invoice, numero, true)})
                        .ok);
        QString last;
        for (size_t i = 0; i < c.payments.size(); ++i) {
            last = monthCode(5 + static_cast<int>(i));
            const Decimal payment = dec(c.payments[i]);
            const PostingResult paid = post(last, {line("4212", payment, Decimal(), numero, true),
                                                   line("1011", Decimal(), payment, numero, false)});
            ASSERT_TRUE(paid.ok) << qPrintable(paid.message);
            if (i + 1 < c.payments.size()) {
                EXPECT_EQ(settlement(), QStringList(static_cast<qsizetype>(i) + 2, QStringLiteral("  ")));
            }
        }
        const QStringList settled(static_cast<qsizetype>(c.payments.size()) + 1, last);
        EXPECT_EQ(settlement(), settled);

        const PostingResult extra =
            post(QStringLiteral("11"), {line("4212", dec("0.01"), Decimal(), numero, true)});
        ASSERT_TRUE(extra.ok) << qPrintable(extra.message);
        EXPECT_EQ(settlement(), QStringList(settled.size() + 1, QStringLiteral("  ")));
        ASSERT_TRUE(deleteVoucher(books(), context, QStringLiteral("06"), extra.number).ok);
        EXPECT_EQ(settlement(), settled);
    }
    EXPECT_EQ(bookMismatches(books()), QStringList());
    EXPECT_EQ(valueOf(books(), QStringLiteral("select saldos from zep_pc where rut=?"), {rut}), "0.00");
}

// Texts longer than their column are cut to it; empty dates are stored as 01/01/1970 and the parts of
// serie are joined with blanks.
TEST_P(PostingBooks, TextsAreCutToTheirColumns) {
    Voucher voucher = sampleVoucher();
    voucher.lines.resize(1);
    voucher.lines[0].glosa = QString(80, QLatin1Char('G'));
    voucher.lines[0].numero = QString(50, QLatin1Char('N'));
    voucher.lines[0].rcodtasa = QStringLiteral("1234567");
    const PostingResult result = postVoucher(books(), context, voucher);
    ASSERT_TRUE(result.ok) << qPrintable(result.message);
    const sql::Result row = books().execute(
        QStringLiteral("select glosa, numero, rcodtasa, serie, fechad, sfecha from zep_vou where mtv=?"),
        {result.keys.front()});
    ASSERT_TRUE(row.ok && !row.rows.Eof());
    EXPECT_EQ(row.rows.Fields(u"glosa").toString().trimmed(), QString(60, QLatin1Char('G')));
    EXPECT_EQ(row.rows.Fields(u"numero").toString().trimmed(), QString(40, QLatin1Char('N')));
    EXPECT_EQ(row.rows.Fields(u"rcodtasa").toString().trimmed(), "12345");
    EXPECT_EQ(row.rows.Fields(u"serie").toString().left(9), "         ");
    EXPECT_EQ(row.rows.Fields(u"fechad").toDate(), QDate(1970, 1, 1));
    EXPECT_EQ(row.rows.Fields(u"sfecha").toDate(), QDate(1970, 1, 1));
}

// Deleting a voucher takes out of the totals and balances what its lines hold in the books, and settles
// its documents again: the books are as they were before it was posted.
TEST_P(PostingBooks, DeletingTakesOutTheLinesItDeletes) {
    ASSERT_TRUE(postVoucher(books(), context, sampleVoucher()).ok);
    const QStringList before = withoutCounters(bookRows(books()));
    // The second voucher charges the settled invoice again, so deleting it must settle it back.
    Voucher second = sampleVoucher();
    second.lines = {second.lines[3], second.lines[5]};
    const PostingResult posted = postVoucher(books(), context, second);
    ASSERT_TRUE(posted.ok);
    EXPECT_EQ(valueOf(books(), QStringLiteral("select max(mesc) from zep_vou where cuenta='4212'")), "");

    const PostingResult deleted = deleteVoucher(books(), context, QStringLiteral("06"), posted.number);
    ASSERT_TRUE(deleted.ok) << qPrintable(deleted.message);
    EXPECT_EQ(withoutCounters(bookRows(books())), before);
    EXPECT_EQ(bookMismatches(books()), QStringList());
}

// Two lines under one key the caller chose: deleting the key takes out both lines' amounts.
TEST_P(PostingBooks, DeletingAKeyTakesOutEveryLineOfIt) {
    ASSERT_TRUE(postVoucher(books(), context, sampleVoucher()).ok);
    const QStringList before = withoutCounters(bookRows(books()));
    Voucher voucher = sampleVoucher();
    for (VoucherLine& line : voucher.lines)
        line.mtv = QStringLiteral("DEMO 05300000");
    ASSERT_TRUE(postVoucher(books(), context, voucher).ok);
    EXPECT_EQ(valueOf(books(), QStringLiteral("select count(*) from zep_vou where mtv='DEMO 05300000'")),
              "9.00");
    ASSERT_TRUE(deleteKey(books(), context, QStringLiteral("DEMO 05300000")).ok);
    EXPECT_EQ(withoutCounters(bookRows(books())), before);
}

// A voucher opened and saved again unchanged (its lines under their keys, the same number) leaves the
// books exactly as they were.
TEST_P(PostingBooks, RepostingUnchangedLeavesTheBooksAsTheyWere) {
    const PostingResult posted = postVoucher(books(), context, sampleVoucher());
    ASSERT_TRUE(posted.ok);
    const QStringList before = bookRows(books());
    Voucher again = sampleVoucher(QStringLiteral("06"), posted.number);
    for (size_t i = 0; i < again.lines.size(); ++i)
        again.lines[i].mtv = posted.keys[static_cast<qsizetype>(i)];
    const PostingResult reposted = repostVoucher(books(), context, again);
    ASSERT_TRUE(reposted.ok) << qPrintable(reposted.message);
    EXPECT_EQ(reposted.number, posted.number);
    EXPECT_EQ(bookRows(books()), before);
}

// A refusal at any step of a posting, a deletion or a reposting (the n-th statement, the begin or the
// commit) rolls the whole voucher back and answers the database's words.
TEST_P(PostingBooks, ARefusalAtAnyStepLeavesTheBooksAsTheyWere) {
    ASSERT_TRUE(postVoucher(books(), context, sampleVoucher()).ok);
    using Action = std::function<PostingResult(sql::Connection&, PostingContext&)>;
    const std::pair<const char*, Action> actions[] = {
        {"post", [](sql::Connection& c, PostingContext& p) { return postVoucher(c, p, sampleVoucher()); }},
        {"delete", [](sql::Connection& c, PostingContext& p) { return deleteVoucher(c, p, "06", 1); }},
        {"repost",
         [](sql::Connection& c, PostingContext& p) { return repostVoucher(c, p, sampleVoucher("06", 1)); }},
        {"rate", [](sql::Connection& c, PostingContext& p) {
             return TCCVMES(c, p, "06", dec("3.8"), QDate(2024, 5, 14));
         }}};
    for (const auto& [name, action] : actions) {
        // Step n refused, for every n in turn, until the action has fewer steps than n and goes through.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(QStringLiteral("%1, step %2").arg(QLatin1String(name)).arg(n).toStdString());
            const QStringList before = bookRows(books());
            FailingConnection failing(shared(), n);
            PostingContext attempt = context;
            const PostingResult result = action(failing, attempt);
            if (failing.steps() < n) {
                EXPECT_TRUE(result.ok) << qPrintable(result.message);
                EXPECT_GT(n, 3);
                break;
            }
            EXPECT_FALSE(result.ok);
            // A commit that did not reach the books is found not done there.
            if (failing.failedTheCommit())
                EXPECT_TRUE(result.message.endsWith(QStringLiteral("no quedó registrado: no se grabó nada.")))
                    << qPrintable(result.message);
            else
                EXPECT_EQ(result.message, "Lost connection to server during query");
            EXPECT_EQ(result.error.nativeCode, "2013");
            EXPECT_TRUE(result.keys.isEmpty());
            EXPECT_EQ(attempt.lastKey, context.lastKey);
            EXPECT_EQ(bookRows(books()), before);
        }
        EXPECT_EQ(bookMismatches(books()), QStringList());
    }
}

// An amount that its column cannot hold is refused before any statement reaches the books, with a message
// that names the field and the value; MariaDB would refuse it half-way ("Out of range value") and a file
// company would wrap it or lose its digits.
TEST_P(PostingBooks, AmountsTheBooksCannotHoldAreRefusedBeforeAnyStatement) {
    ASSERT_TRUE(postVoucher(books(), context, sampleVoucher()).ok);
    const QStringList before = bookRows(books());
    const QString tail =
        QStringLiteral(" no cabe en los libros, que guardan hasta 15 enteros y 2 decimales. No "
                       "se grabó nada.");
    const struct {
        const char* name;
        std::function<void(VoucherLine&)> change;
        QString message;
    } cases[] = {
        {"twenty digits", [](VoucherLine& l) { l.debe = dec("10000000000000000000"); },
         "El importe 10000000000000000000 del campo debe de la línea 2 (cuenta 6011)" + tail},
        {"eighteen digits and cents", [](VoucherLine& l) { l.haber = dec("123456789012345678.25"); },
         "El importe 123456789012345678.25 del campo haber de la línea 2 (cuenta 6011)" + tail},
        {"finer than the cent", [](VoucherLine& l) { l.neto[2] = dec("100.005"); },
         "El importe 100.005 del campo neto3 de la línea 2 (cuenta 6011)" + tail},
        {"a rate of six digits", [](VoucherLine& l) { l.tc = dec("100000"); },
         QStringLiteral("El tipo de cambio 100000 del campo tc de la línea 2 (cuenta 6011) no cabe en los "
                        "libros, que guardan hasta 5 enteros y 7 decimales. No se grabó nada.")},
        {"its soles too large for the month total",
         [](VoucherLine& l) {
             l.moneda = QStringLiteral("D");
             l.debe = dec("500000000000000");
         },
         "El importe 1877500000000000 que la línea 2 (cuenta 6011) suma al total debe05" + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Voucher voucher = sampleVoucher();
        c.change(voucher.lines[1]);
        for (bool repost : {false, true}) {
            FailingConnection watched(shared(), 0);
            voucher.number = repost ? 1 : 0;
            const PostingResult result =
                repost ? repostVoucher(watched, context, voucher) : postVoucher(watched, context, voucher);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.message, c.message);
            EXPECT_EQ(watched.statements(), QStringList());
            EXPECT_EQ(watched.steps(), 0);
        }
        EXPECT_EQ(bookRows(books()), before);
    }
    // A file company keeps numbers as doubles: cents past 2^46 are not all doubles of their own.
    Voucher voucher = sampleVoucher();
    voucher.lines[1].debe = dec("70368744177664.01");
    const PostingResult result = postVoucher(books(), context, voucher);
    if (GetParam() == Kind::File) {
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message,
                  QStringLiteral("El importe 70368744177664.01 del campo debe de la línea 2 "
                                 "(cuenta 6011) no se puede guardar exacto en el archivo de la "
                                 "empresa. No se grabó nada."));
        EXPECT_EQ(bookRows(books()), before);
    } else {
        EXPECT_TRUE(result.ok) << qPrintable(result.message);
        EXPECT_EQ(bookMismatches(books()), QStringList());
    }
}

// Every month total and partner balance is what its lines add up to, to the cent and nothing beside, after
// thousands of postings of random amounts in both currencies (a file company's floating sums once drifted
// from them by millionths).
TEST_P(PostingBooks, ThousandsOfRandomPostingsLeaveEveryTotalEqualToItsLines) {
    std::mt19937_64 random(20240514);
    const auto below = [&](std::uint64_t bound) { return static_cast<long long>(random() % bound); };
    const QString accounts[] = {"6011", "4011", "1011", "4212", "1212"};
    const QString partners[] = {"20100000001", "20100000002"};
    int lines = 0;
    for (int v = 0; v < 250; ++v) {
        Voucher voucher{QStringLiteral("06"), 0, QDate(2024, 5, 14), {}, {}};
        for (int l = 0; l < 12; ++l, ++lines) {
            VoucherLine line;
            line.cuenta = accounts[below(5)];
            // Up to a thousand million with any cents, so that the totals reach hundreds of thousands of
            // millions, where a double's last place is a few hundred-thousandths.
            (below(2) ? line.debe : line.haber) =
                Decimal::fromUnits(__int128(below(100'000'000'000)) * Decimal(1).units() / 100);
            line.moneda = below(3) == 0 ? QStringLiteral("D") : QStringLiteral("S");
            line.tc = below(20) == 0 && line.moneda == QLatin1String("S")
                          ? Decimal()
                          : Decimal::fromUnits(__int128(30000 + below(10000)) * Decimal(1).units() / 10000);
            line.rut = partners[below(2)];
            line.doc = QStringLiteral("01");
            line.numero = QStringLiteral("F%1").arg(v % 40);
            voucher.lines.push_back(line);
        }
        const PostingResult posted = postVoucher(books(), context, voucher);
        ASSERT_TRUE(posted.ok) << qPrintable(posted.message);
    }
    EXPECT_EQ(lines, 3000);

    // The exact sums of the lines as the books hold them.
    const sql::Result read = books().execute(
        QStringLiteral("select v.cuenta as cuenta, v.moneda as moneda, v.debe as debe, "
                       "v.haber as haber, v.tc as tc, v.rut as rut, p.cta as cta from zep_vou v "
                       "join zep_plan p on p.cuenta=v.cuenta"));
    ASSERT_TRUE(read.ok) << qPrintable(read.error.report());
    ASSERT_EQ(read.rows.rowCount(), lines);
    std::map<QString, MonthAmounts> totals;
    std::map<QString, Decimal> balances; // "rut saldos"
    for (sql::RecordSet rows = read.rows; !rows.Eof(); rows.MoveNext()) {
        const auto number = [&](const char* column) {
            return rows.Fields(QLatin1String(column)).toDecimal();
        };
        const QString cuenta = rows.Fields(u"cuenta").toString().trimmed();
        const QString moneda = rows.Fields(u"moneda").toString();
        const MonthAmounts amounts = monthAmounts(moneda, number("debe"), number("haber"), number("tc"));
        totals[cuenta] += amounts;
        totals[cuenta.left(2)] += amounts;
        if (rows.Fields(u"cta").toString().trimmed() == QLatin1String("S") && !number("tc").isZero())
            balances[rows.Fields(u"rut").toString().trimmed() + (moneda == QLatin1String("D")
                                                                     ? QStringLiteral(" saldod")
                                                                     : QStringLiteral(" saldos"))] +=
                number("debe") - number("haber");
    }
    const sql::Result plan =
        books().execute(QStringLiteral("select cuenta, debe05, haber05, debed05, haberd05 from zep_plan"));
    ASSERT_TRUE(plan.ok);
    int compared = 0;
    for (sql::RecordSet rows = plan.rows; !rows.Eof(); rows.MoveNext()) {
        const QString cuenta = rows.Fields(u"cuenta").toString().trimmed();
        const auto held = [&](const char* column) { return rows.Fields(QLatin1String(column)).numberOr(0); };
        const MonthAmounts want = totals[cuenta];
        SCOPED_TRACE(cuenta.toStdString());
        EXPECT_EQ(held("debe05"), want.debe);
        EXPECT_EQ(held("haber05"), want.haber);
        EXPECT_EQ(held("debed05"), want.debed);
        EXPECT_EQ(held("haberd05"), want.haberd);
        compared += want.isZero() ? 0 : 1;
    }
    EXPECT_EQ(compared, 10);
    const sql::Result pc = books().execute(QStringLiteral("select rut, saldos, saldod from zep_pc"));
    ASSERT_TRUE(pc.ok);
    for (sql::RecordSet rows = pc.rows; !rows.Eof(); rows.MoveNext()) {
        const QString rut = rows.Fields(u"rut").toString().trimmed();
        EXPECT_EQ(rows.Fields(u"saldos").numberOr(0), balances[rut + " saldos"]) << qPrintable(rut);
        EXPECT_EQ(rows.Fields(u"saldod").numberOr(0), balances[rut + " saldod"]) << qPrintable(rut);
    }
}

// A commit that the books took, whose answer was lost on the way back, is told as done, and the books hold
// it once; one that did not reach them is told as not done; only when the books cannot be read again is the
// user told that it is not known, with the voucher and its keys to look for.
TEST_P(PostingBooks, ACommitWhoseAnswerIsLostIsToldAsTheBooksHoldIt) {
    ASSERT_TRUE(postVoucher(books(), context, sampleVoucher()).ok);
    const auto voucherLineCount = [&](int number) {
        return valueOf(books(), QStringLiteral("select count(*) from zep_vou where t='06' and vou=?"),
                       {number});
    };
    const QString lost = QStringLiteral("Se perdió la conexión con la base de datos al confirmar ");

    FailingConnection took(shared(), 0);
    took.failTheCommit();
    took.passBeforeFailing();
    const PostingResult posted = postVoucher(took, context, sampleVoucher());
    EXPECT_TRUE(posted.ok);
    EXPECT_EQ(posted.message, lost + QStringLiteral("la grabación del voucher 2 del origen 06 en el mes 05. "
                                                    "Revisados los libros, quedó registrado."));
    EXPECT_EQ(posted.keys.size(), 9);
    EXPECT_EQ(context.lastKey, posted.keys.back());
    EXPECT_EQ(voucherLineCount(2), "9.00");
    EXPECT_EQ(bookMismatches(books()), QStringList());

    FailingConnection tookTheDeletion(shared(), 0);
    tookTheDeletion.failTheCommit();
    tookTheDeletion.passBeforeFailing();
    const PostingResult deleted = deleteVoucher(tookTheDeletion, context, QStringLiteral("06"), 1);
    EXPECT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.message, lost + QStringLiteral("el borrado del voucher 1 del origen 06 en el mes 05. "
                                                     "Revisados los libros, quedó registrado."));
    EXPECT_EQ(voucherLineCount(1), "0.00");
    EXPECT_EQ(bookMismatches(books()), QStringList());

    const QStringList before = bookRows(books());
    FailingConnection refused(shared(), 0);
    refused.failTheCommit();
    const PostingResult notPosted = postVoucher(refused, context, sampleVoucher());
    EXPECT_FALSE(notPosted.ok);
    EXPECT_EQ(notPosted.message,
              lost + QStringLiteral("la grabación del voucher 3 del origen 06 en el mes 05. "
                                    "Revisados los libros, no quedó registrado: no se "
                                    "grabó nada."));
    EXPECT_EQ(bookRows(books()), before);

    FailingConnection gone(shared(), 0);
    gone.failTheCommit();
    gone.passBeforeFailing();
    gone.unreachableAfterFailing();
    const PostingResult unknown = postVoucher(gone, context, sampleVoucher());
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(
        unknown.message,
        lost + QStringLiteral("la grabación del voucher 3 del origen 06 en el mes 05 y no se pudo volver a "
                              "leer los libros: no se sabe si quedó registrado. Revise en los libros el "
                              "voucher 3 del origen 06 en el mes 05 (claves DEMO 05200018 a DEMO "
                              "05200026) antes de volver a intentarlo."));
    EXPECT_EQ(voucherLineCount(3), "9.00"); // it was: the user is told to look
    // The next key is drawn past the keys that may be in the books.
    EXPECT_EQ(context.lastKey, "DEMO 05200026");
    EXPECT_EQ(bookMismatches(books()), QStringList());
}

// The origin's voucher counter and the user's key counter refuse to pass their widths: nothing of the
// voucher is posted, and the user is told why.
TEST_P(PostingBooks, CountersAtTheirLimitRefuseTheVoucher) {
    struct Case {
        const char* name;
        const char* counter; // zep_to's numero05 of the origin, or nullptr for no row
        QString lastKey;
        const char* message;
    };
    const Case cases[] = {
        {"voucher counter full", "99999", " ",
         "El origen 06 ya usó todos los números de voucher del mes 05."},
        {"key counter full after one line", "7", "DEMO 05999998",
         "El usuario DEMO ya usó todas las claves de voucher del mes 05."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tandoril::testing::runOnBooks(books(), QStringLiteral("delete from zep_to")));
        ASSERT_TRUE(tandoril::testing::runOnBooks(
            books(), QStringLiteral("insert into zep_to (tov,numero05) values ('06',?)"),
            {QString::fromLatin1(c.counter)}));
        const QStringList before = bookRows(books());
        context.lastKey = c.lastKey;
        const PostingResult result = postVoucher(books(), context, sampleVoucher());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        EXPECT_EQ(bookRows(books()), before);
    }
    // One key left: a voucher of one line takes it.
    context.lastKey = QStringLiteral("DEMO 05999998");
    Voucher one = sampleVoucher();
    one.lines.resize(1);
    ASSERT_TRUE(tandoril::testing::runOnBooks(books(), QStringLiteral("update zep_to set numero05=7")));
    const PostingResult result = postVoucher(books(), context, one);
    ASSERT_TRUE(result.ok) << qPrintable(result.message);
    EXPECT_EQ(result.number, 8);
    EXPECT_EQ(result.keys, QStringList{"DEMO 05999999"});
}

// Two connections posting to the same origin at once, as the same user: no voucher number and no line key
// is handed out twice, and the totals stay in step.
TEST_P(PostingBooks, TwoConnectionsNeverShareANumberOrAKey) {
    const sql::ConnectionOptions options =
        GetParam() == Kind::MySql
            ? tandoril::testing::fixtureOptions(QStringLiteral("tandoril_post"))
            : sql::ConnectionOptions{
                  Kind::File,
                  {},
                  valueOf(books(), "select file from pragma_database_list where name='main'").remove(u'\''),
                  {},
                  {}};
    constexpr int kVouchers = 12;
    std::vector<PostingResult> results[2];
    QString failures[2];
    const auto poster = [&](int who) {
        const sql::OpenResult opened = sql::open(options);
        if (!opened.connection) {
            failures[who] = opened.error.report();
            return;
        }
        PostingContext mine = sampleContext();
        Voucher voucher = sampleVoucher();
        voucher.lines.resize(4);
        for (int i = 0; i < kVouchers; ++i)
            results[who].push_back(postVoucher(*opened.connection, mine, voucher));
    };
    std::thread first(poster, 0), second(poster, 1);
    first.join();
    second.join();
    std::set<int> numbers;
    std::set<QString> keys;
    for (int who = 0; who < 2; ++who) {
        ASSERT_TRUE(failures[who].isEmpty()) << qPrintable(failures[who]);
        for (const PostingResult& result : results[who]) {
            ASSERT_TRUE(result.ok) << qPrintable(result.message);
            EXPECT_TRUE(numbers.insert(result.number).second) << result.number;
            for (const QString& key : result.keys)
                EXPECT_TRUE(keys.insert(key).second) << qPrintable(key);
        }
    }
    EXPECT_EQ(numbers.size(), size_t{2 * kVouchers});
    EXPECT_EQ(*numbers.rbegin(), 2 * kVouchers);
    EXPECT_EQ(bookMismatches(books()), QStringList());
}

// The rate of a day's lines of the origin is rewritten, each line taken out of the totals at its old rate
// and put back at the new one; other days, other origins and exchange-difference lines keep theirs.
TEST_P(PostingBooks, RewritingTheRateOfADayKeepsTheTotalsInStep) {
    ASSERT_TRUE(postVoucher(books(), context, sampleVoucher()).ok);
    Voucher otherDay = sampleVoucher();
    otherDay.fecha = QDate(2024, 5, 15);
    ASSERT_TRUE(postVoucher(books(), context, otherDay).ok);
    ASSERT_TRUE(postVoucher(books(), context, sampleVoucher(QStringLiteral("07"))).ok);

    const PostingResult result =
        TCCVMES(books(), context, QStringLiteral("06"), dec("3.80004"), QDate(2024, 5, 14));
    ASSERT_TRUE(result.ok) << qPrintable(result.message);
    EXPECT_EQ(bookMismatches(books()), QStringList());
    const auto rates = [&](const char* where, const QVariantList& params) {
        const QString condition = QStringLiteral(" from zep_vou where ") + QLatin1String(where);
        return valueOf(books(), QStringLiteral("select count(distinct tc)") + condition, params) + u' ' +
               valueOf(books(), QStringLiteral("select max(tc)") + condition, params);
    };
    EXPECT_EQ(rates("t='06' and fecha=? and tc<>0", {QDate(2024, 5, 14)}), "1.00 3.80");
    EXPECT_EQ(rates("t='06' and fecha=? and tc<>0", {QDate(2024, 5, 15)}), "1.00 3.7550000");
    EXPECT_EQ(rates("t='07' and tc<>0", {}), "1.00 3.7550000");
    EXPECT_EQ(valueOf(books(), "select count(*) from zep_vou where tc=0"), "3.00");
}

INSTANTIATE_TEST_SUITE_P(Kinds, PostingBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

// On MariaDB the connection itself is lost right after the server did the commit: the posting and the
// deletion are told as done, the connection connects again on its own, and the books hold each once.
TEST(PostingOnMariaDb, TheConnectionLostRightAfterTheCommitIsToldDoneAndConnectsAgain) {
    QString failure;
    const auto fresh = tandoril::testing::freshMariaBooks(
        QStringLiteral("tandoril_post_lost"),
        [&](sql::Connection& c) { return tandoril::testing::writePostingBooks(c, &failure); }, &failure);
    ASSERT_TRUE(fresh) << qPrintable(failure);
    const auto books = std::make_shared<tandoril::testing::CommitLosingConnection>(fresh);
    PostingContext context = sampleContext();

    books->loseConnectionAfterNextCommit();
    const PostingResult posted = postVoucher(*books, context, sampleVoucher());
    EXPECT_TRUE(posted.ok) << qPrintable(posted.message);
    EXPECT_TRUE(posted.message.endsWith(QStringLiteral("Revisados los libros, quedó registrado.")))
        << qPrintable(posted.message);
    EXPECT_EQ(valueOf(*books, QStringLiteral("select count(*) from zep_vou where vou=?"), {posted.number}),
              "9.00");
    EXPECT_EQ(bookMismatches(*books), QStringList());

    books->loseConnectionAfterNextCommit();
    const PostingResult deleted = deleteVoucher(*books, context, QStringLiteral("06"), posted.number);
    EXPECT_TRUE(deleted.ok) << qPrintable(deleted.message);
    EXPECT_TRUE(deleted.message.startsWith(QStringLiteral("Se perdió la conexión con la base de datos al "
                                                          "confirmar el borrado del voucher 1")))
        << qPrintable(deleted.message);
    EXPECT_EQ(valueOf(*books, QStringLiteral("select count(*) from zep_vou")), "0.00");
    EXPECT_EQ(bookMismatches(*books), QStringList());
}

// Posting on the open company takes the user, the month and the key counter from the session and leaves
// the last key in ZEP_MTV and WWWMTV; a refused line of a file company is kept in the NoPaso log, with the
// books untouched.
TEST_P(PostingBooks, TheOpenCompanyPostsWithTheSessionsKeysAndLogsARefusedLine) {
    tandoril::testing::AppStateScope scope;
    QTemporaryDir work;
    xbase::Workspace& ws = xbase::Workspace::instance();
    const QString logPath = work.filePath(QStringLiteral("nopaso"));
    ws.createTable(logPath, {{QStringLiteral("tabla"), xbase::FieldType::Character, 30, 0},
                             {QStringLiteral("dato"), xbase::FieldType::Character, 250, 0}});
    xbase::WorkArea& log = ws.use(logPath, QStringLiteral("nopaso"));
    AppState& state = appState();
    state.W_USER = QStringLiteral("DEMO ");
    state.W_MMES = QStringLiteral("05");
    state.ZEP_MTV = QStringLiteral("DEMO 05200417");
    tandoril::testing::useCompany(shared());

    const PostingResult posted = IV(sampleVoucher());
    ASSERT_TRUE(posted.ok) << qPrintable(posted.message);
    EXPECT_EQ(posted.keys.front(), "DEMO 05200418");
    EXPECT_EQ(state.ZEP_MTV, "DEMO 05200426");
    EXPECT_EQ(state.WWWMTV, "DEMO 05200426");

    const QStringList before = bookRows(books());
    auto refusing = std::make_shared<FailingConnection>(shared(), 0);
    refusing->failOn(QStringLiteral("insert into zep_vou"));
    tandoril::testing::useCompany(refusing);
    const PostingResult refused = IV(sampleVoucher());
    tandoril::testing::useCompany(nullptr);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "Lost connection to server during query");
    EXPECT_EQ(bookRows(books()), before);
    EXPECT_EQ(state.ZEP_MTV, "DEMO 05200426");
    log.goTop();
    if (GetParam() == Kind::MySql) {
        EXPECT_TRUE(log.eof()); // a MySQL company is told, not logged
    } else {
        ASSERT_FALSE(log.eof());
        EXPECT_EQ(log.text("tabla").trimmed(), "voucher");
        QFile onDisk(logPath + QStringLiteral(".dbf")); // written at once, not when the log closes
        ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
        EXPECT_TRUE(onDisk.readAll().contains("'DEMO 05200427'"));
        // The values in column order: user, date and time written, currency, origin, key, number, account.
        const QString dato = log.text("dato");
        EXPECT_TRUE(dato.startsWith(QLatin1String("'DEMO ','"))) << qPrintable(dato);
        EXPECT_TRUE(dato.contains(QLatin1String(",'S','06','DEMO 05200427',2,'6011',100,")))
            << qPrintable(dato);
    }
    ws.close(u"nopaso");
}
