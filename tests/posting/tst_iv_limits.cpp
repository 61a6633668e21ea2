// Voucher posting at the limits of the books' columns, on real books of both kinds: month totals and
// partner balances grown by large postings stay equal to their lines to the cent while their columns hold
// them exactly, and the posting that would leave one the column cannot hold is refused with nothing
// written; a rate that the rate column would keep as 0 is refused.

#include "posting/failingconnection.h"
#include "posting/iv.h"
#include "posting/postingbooks.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::posting;
using sql::Kind;
using tandoril::testing::bookMismatches;
using tandoril::testing::bookRows;
using tandoril::testing::FailingConnection;
using tandoril::testing::sampleContext;
using text::Decimal;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

VoucherLine lineOf(const char* cuenta, const char* debe, const char* haber, const char* tc = "1",
                   const char* rut = "") {
    VoucherLine line;
    line.cuenta = QString::fromLatin1(cuenta);
    line.debe = dec(debe);
    line.haber = dec(haber);
    line.tc = dec(tc);
    line.rut = QString::fromLatin1(rut);
    line.doc = QStringLiteral("01");
    line.numero = QStringLiteral("F001-1");
    return line;
}

Voucher voucherOf(std::vector<VoucherLine> lines) {
    return Voucher{QStringLiteral("06"), 0, QDate(2024, 5, 14), std::move(lines), {}};
}

const QString kTooWide =
    QStringLiteral(" no cabe en los libros, que guardan hasta 15 enteros y 2 decimales. No se grabó nada.");
const QString kNotExact =
    QStringLiteral(" no se puede guardar exacto en el archivo de la empresa. No se grabó nada.");

} // namespace

class PostingLimits : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        m_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_post_limits"), QStringLiteral("LIMITS.mdb"),
            [](sql::Connection& books, Kind, QString* failure) {
                return tandoril::testing::writePostingBooks(books, failure);
            });
        ASSERT_TRUE(m_books->made());
    }
    sql::Connection& books() { return *m_books->books(GetParam()); }
    std::shared_ptr<sql::Connection> shared() { return m_books->books(GetParam()); }

    std::unique_ptr<tandoril::testing::BooksOnBothKinds> m_books;
    PostingContext context = sampleContext();
};

// The same large voucher posted again and again: every total and balance is the exact sum of its lines as
// long as it goes in. A MariaDB company takes it until the total would pass 15 whole digits; a file company
// keeps numbers as doubles, which hold 89999999999999.91 as 89999999999999.9, so it takes it eight times.
// The refused posting writes nothing, the lines of the voucher included.
TEST_P(PostingLimits, ATotalItsColumnCannotHoldExactlyRefusesThePosting) {
    const Voucher voucher = voucherOf({lineOf("6011", "9999999999999.99", "0"),
                                       lineOf("4212", "0", "9999999999999.99", "1", "20100000001")});
    const bool file = GetParam() == Kind::File;
    const int fits = file ? 8 : 100;
    for (int posting = 1; posting <= fits; ++posting) {
        SCOPED_TRACE(posting);
        const PostingResult result = postVoucher(books(), context, voucher);
        ASSERT_TRUE(result.ok) << qPrintable(result.message);
        // Every total and the balance against the exact sum (SQL sums of the lines would be doubles on a
        // file company, a cent off here themselves).
        const Decimal sum = dec("9999999999999.99") * Decimal(posting);
        const sql::Result plan = books().execute(
            QStringLiteral("select cuenta, debe05, haber05, debed05, haberd05 from zep_plan"));
        ASSERT_TRUE(plan.ok);
        for (sql::RecordSet rows = plan.rows; !rows.Eof(); rows.MoveNext()) {
            const QString cuenta = rows.Fields(u"cuenta").toString().trimmed();
            const bool debits = cuenta.startsWith(QLatin1String("60"));
            const bool credits = cuenta.startsWith(QLatin1String("42"));
            for (const auto& [column, moved] :
                 {std::pair{"debe05", debits}, std::pair{"debed05", debits}, std::pair{"haber05", credits},
                  std::pair{"haberd05", credits}})
                EXPECT_EQ(rows.Fields(QLatin1String(column)).numberOr(0), moved ? sum : Decimal())
                    << qPrintable(cuenta) << " " << column;
        }
        const sql::Result balance =
            books().execute(QStringLiteral("select saldos from zep_pc where rut='20100000001'"));
        ASSERT_TRUE(balance.ok && !balance.rows.Eof());
        EXPECT_EQ(balance.rows.value(0, 0).toDecimal(), -sum);
    }
    const QStringList before = bookRows(books());
    FailingConnection watched(shared(), 0);
    const PostingResult refused = postVoucher(watched, context, voucher);
    EXPECT_FALSE(refused.ok);
    const char* total = file ? "89999999999999.91" : "1009999999999998.99";
    EXPECT_EQ(refused.message,
              QStringLiteral("El importe %1 que quedaría en el total haber05 de la cuenta 42")
                      .arg(QLatin1String(total)) +
                  (file ? kNotExact : kTooWide));
    EXPECT_TRUE(refused.keys.isEmpty());
    EXPECT_EQ(watched.statements().filter(QStringLiteral("update zep_plan")), QStringList());
    EXPECT_EQ(bookRows(books()), before);
}

// A total or a balance that would pass its column in either direction is refused on both kinds, and so is
// one that a deletion would leave; a posting that brings a large total back down goes through.
TEST_P(PostingLimits, TotalsAndBalancesAreCheckedAsTheyWouldBeLeft) {
    const auto set = [&](const QString& statement) {
        ASSERT_TRUE(tandoril::testing::runOnBooks(books(), statement));
    };
    set(QStringLiteral("update zep_plan set debe05=999999999999990, haber05=-999999999999990 "
                       "where cuenta in ('60','6011')"));
    set(QStringLiteral("update zep_pc set saldos=-999999999999990 where rut='20100000002'"));
    const struct {
        const char* name;
        Voucher voucher;
        const char* message; // empty: posted
    } cases[] = {
        {"a debit total past 15 digits", voucherOf({lineOf("6011", "10.00", "0", "0")}),
         "El importe 1000000000000000 que quedaría en el total debe05 de la cuenta 60"},
        {"a negative total past 15 digits", voucherOf({lineOf("6011", "0", "-10", "0")}),
         "El importe -1000000000000000 que quedaría en el total haber05 de la cuenta 60"},
        {"a partner balance past 15 digits", voucherOf({lineOf("4212", "0", "10.00", "1", "20100000002")}),
         "El importe -1000000000000000 que quedaría en el saldo saldos del cliente o proveedor 20100000002"},
        {"a total brought back down", voucherOf({lineOf("6011", "-10.00", "0", "0")}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = bookRows(books());
        const PostingResult result = postVoucher(books(), context, c.voucher);
        if (*c.message == '\0') {
            EXPECT_TRUE(result.ok) << qPrintable(result.message);
            continue;
        }
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, QString::fromUtf8(c.message) + kTooWide);
        EXPECT_EQ(bookRows(books()), before);
    }
    // Taking the line of -10.00 out again would leave the total past its column.
    set(QStringLiteral("update zep_plan set debe05=999999999999995 where cuenta='60'"));
    const QStringList before = bookRows(books());
    const PostingResult deleted = deleteVoucher(books(), context, QStringLiteral("06"), 1);
    EXPECT_FALSE(deleted.ok);
    EXPECT_EQ(deleted.message,
              QStringLiteral("El importe 1000000000000005 que quedaría en el total debe05 de la cuenta 60") +
                  kTooWide);
    EXPECT_EQ(bookRows(books()), before);
}

// A rate that the books' seven decimals would keep as 0 would turn the line into an exchange-difference line
// that every reader skips: it is refused before any statement; the smallest rate that stays above 0 goes in.
TEST_P(PostingLimits, ARateTheBooksWouldKeepAsZeroIsRefused) {
    const struct {
        const char* tc;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"0.00000001", nullptr},     {"-0.00000004", nullptr},   {"0.0000000499", nullptr},
        {"0.00000005", "0.0000001"}, {"0.0000001", "0.0000001"}, {"0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tc);
        Voucher voucher = voucherOf({lineOf("1011", "0.01", "0", "1"), lineOf("1212", "0", "0.01", c.tc)});
        voucher.lines[1].moneda = QStringLiteral("D");
        FailingConnection watched(shared(), 0);
        const PostingResult result = postVoucher(watched, context, voucher);
        if (c.stored == nullptr) {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.message,
                      QStringLiteral("El tipo de cambio %1 del campo tc de la línea 2 (cuenta "
                                     "1212) quedaría en 0 en los libros, que guardan hasta 7 "
                                     "decimales. No se grabó nada.")
                          .arg(QLatin1String(c.tc)));
            EXPECT_EQ(watched.statements(), QStringList());
            continue;
        }
        ASSERT_TRUE(result.ok) << qPrintable(result.message);
        const sql::Result stored =
            books().execute(QStringLiteral("select tc from zep_vou where mtv=?"), {result.keys.back()});
        ASSERT_TRUE(stored.ok && !stored.rows.Eof());
        EXPECT_EQ(stored.rows.value(0, 0).toDecimal(), dec(c.stored));
    }
    EXPECT_EQ(bookMismatches(books()), QStringList());

    // The rate of a day rewritten: to its four decimals.
    const QStringList before = bookRows(books());
    const PostingResult rewritten =
        TCCVMES(books(), context, QStringLiteral("06"), dec("0.00004"), QDate(2024, 5, 14));
    EXPECT_FALSE(rewritten.ok);
    EXPECT_EQ(rewritten.message, QStringLiteral("El tipo de cambio 0.00004, que se graba con 4 decimales, "
                                                "quedaría en 0. No se grabó nada."));
    EXPECT_EQ(bookRows(books()), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PostingLimits, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);
