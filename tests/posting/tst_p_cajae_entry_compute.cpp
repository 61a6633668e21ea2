// The petty-cash entry's computation: the amounts by document kind, the lines of the voucher each kind
// posts (credit notes swapped), an unbalanced voucher refused, and which rows the entry may change.

#include "posting/p_cajae_entry_compute.h"

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::posting;
using text::Decimal;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// The rates are fractions, not percentages: 0.18 on a base of 150 gives the 27.00 expected for the
// invoice, and 0.08 on 2000 gives the 160.00 of the fee receipt. Changing either one means
// recomputing the amounts in the tables below.
PettyCashSettings settings() {
    PettyCashSettings s;
    s.taxRate = dec("0.18");
    s.withholdingRate = dec("0.08");
    s.deductionRate = dec("0");
    s.origin = QStringLiteral("06");
    return s;
}

// The expected lines depend on the order of these initialisers: 1011 is the cash line, 40111 the
// tax line of an invoice and 40172 the withholding line of a fee receipt.
const EntryAccounts kAccounts{QStringLiteral("1011"), QStringLiteral("40111"), QStringLiteral("40172"),
                              QStringLiteral("40173"), QStringLiteral("40114")};

// Amounts fill the expenses from slot 0, each on its own account, so {"100", "50"} gives 100 on
// 6361 and 50 on 6362. The list must fit in expenses, because the index is used as it comes. The
// default doc "01" is an ordinary document.
PettyCashEntry entry(DocumentKind kind, std::initializer_list<const char*> amounts, const char* doc = "01") {
    PettyCashEntry e;
    e.kind = kind;
    e.doc = QString::fromLatin1(doc);
    int i = 0;
    for (const char* amount : amounts) {
        e.expenses[size_t(i)].cuenta = QStringLiteral("636%1").arg(i + 1);
        e.expenses[size_t(i)].amount = dec(amount);
        ++i;
    }
    return e;
}

// "cuenta:debe/haber" per line.
QStringList lines(const Voucher& voucher) {
    QStringList shown;
    for (const VoucherLine& line : voucher.lines)
        shown << QStringLiteral("%1:%2/%3").arg(line.cuenta, line.debe.toString(2), line.haber.toString(2));
    return shown;
}

} // namespace

TEST(PettyCashEntryCompute, AmountsAndLinesByKind) {
    // Debits and credits agree in each case. For the invoice, 100 + 50 = 150, the tax is 27 and
    // cash pays 177. The credit note has the same kind and amounts, so doc "07" alone swaps the
    // sides. A fee receipt of 2000 withholds 160 and pays 1840, while one of 1500 withholds
    // nothing but still keeps its withholding line at zero.
    const struct {
        const char* name;
        PettyCashEntry entry;
        QStringList lines;
    } cases[] = {
        {"invoice",
         entry(DocumentKind::Invoice, {"100", "50"}),
         {"6361:100.00/0.00", "6362:50.00/0.00", "40111:27.00/0.00", "1011:0.00/177.00"}},
        {"credit note",
         entry(DocumentKind::Invoice, {"100", "50"}, "07"),
         {"6361:0.00/100.00", "6362:0.00/50.00", "40111:0.00/27.00", "1011:177.00/0.00"}},
        {"fee receipt",
         entry(DocumentKind::FeeReceipt, {"2000"}),
         {"6361:2000.00/0.00", "40172:0.00/160.00", "1011:0.00/1840.00"}},
        {"fee receipt under the floor",
         entry(DocumentKind::FeeReceipt, {"1500"}),
         {"6361:1500.00/0.00", "40172:0.00/0.00", "1011:0.00/1500.00"}},
        {"other receipt",
         entry(DocumentKind::Other, {"30", "20", "5"}),
         {"6361:30.00/0.00", "6362:20.00/0.00", "6363:5.00/0.00", "1011:0.00/55.00"}},
    };
    // The copy is deliberate: the table is const, and AFECTO2 writes its results into the entry it
    // is given.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // AFECTO2 comes before the voucher is built, because the computed amounts travel inside
        // the entry and are not returned.
        AFECTO2(c.entry, settings());
        const BuiltVoucher built = pettyCashVoucher(c.entry, kAccounts, QStringLiteral("06"), 0);
        // A refusal leaves no voucher, so this stops the test before the dereferences below and
        // prints the reason.
        ASSERT_TRUE(built.voucher) << qPrintable(built.refusal);
        EXPECT_EQ(lines(*built.voucher), c.lines);
        EXPECT_EQ(built.voucher->origin, QStringLiteral("06"));
        // The cash line comes last whatever the number of expenses, and it carries the payment
        // code for every kind.
        EXPECT_EQ(built.voucher->lines.back().mpago, QStringLiteral("008"));
    }
}

TEST(PettyCashEntryCompute, InvoiceAtTenPercentAndItsRegisterAmounts) {
    PettyCashEntry e = entry(DocumentKind::Invoice, {"200"});
    // The flag overrides the configured 0.18: 200 gives a tax of 20, where the setting would give
    // 36.
    e.tenPercent = true;
    AFECTO2(e, settings());
    EXPECT_EQ(e.afecto, dec("200"));
    EXPECT_EQ(e.igv, dec("20"));
    const BuiltVoucher built = pettyCashVoucher(e, kAccounts, QStringLiteral("06"), 7);
    ASSERT_TRUE(built.voucher);
    EXPECT_EQ(built.voucher->number, 7);
    // With a single expense at index 0, the tax line sits at index 1. A second expense would move
    // it.
    const VoucherLine& tax = built.voucher->lines[1];
    EXPECT_EQ(tax.neto[0], dec("200"));
    EXPECT_EQ(tax.igv, dec("20"));
    EXPECT_EQ(tax.tl, QStringLiteral("C"));
}

// A non-taxed part of an invoice enters the cash credit but has no debit: the voucher would not balance
// and is refused, as is a voucher without amount.
TEST(PettyCashEntryCompute, UnbalancedOrEmptyVoucherIsRefused) {
    PettyCashEntry e = entry(DocumentKind::Invoice, {"100"});
    AFECTO2(e, settings());
    // Set after AFECTO2, this leaves the computed tax as it was. The debits stay at 100 + 18 = 118
    // while the cash credit becomes 128, and that difference of 10 is what gets refused.
    e.monto4 = dec("10");
    const BuiltVoucher unbalanced = pettyCashVoucher(e, kAccounts, QStringLiteral("06"), 0);
    EXPECT_FALSE(unbalanced.voucher);
    EXPECT_TRUE(unbalanced.refusal.contains(QStringLiteral("no cuadra"))) << qPrintable(unbalanced.refusal);

    const BuiltVoucher empty =
        pettyCashVoucher(entry(DocumentKind::Other, {}), kAccounts, QStringLiteral("06"), 0);
    EXPECT_FALSE(empty.voucher);
}

TEST(PettyCashEntryCompute, OnlyPettyCashExpensesOfAnOpenMonthMayChange) {
    // The first row is the only one allowed, and the others depart from it: a closed month, a
    // different origin, vou 0, and a line with an amount in debe.
    const struct {
        const char* origin;
        int vou;
        const char* debe;
        bool closed;
        bool allowed;
    } cases[] = {
        {"06", 3, "0", false, true},  {"06", 3, "0", true, false},    {"01", 3, "0", false, false},
        {"06", 0, "0", false, false}, {"06", 2, "300", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + " " + std::to_string(c.vou) + " " + c.debe);
        // An empty refusal text means that the change is allowed, hence the comparison with
        // isEmpty().
        EXPECT_EQ(
            entryRefusal(QString::fromLatin1(c.origin), c.vou, dec(c.debe), QStringLiteral("06"), c.closed)
                .isEmpty(),
            c.allowed);
    }
}

TEST(PettyCashEntryCompute, RegisterFieldsFollowTheKind) {
    PettyCashSettings s = settings();
    // The trailing blank is there to show that labels come out trimmed, as the expected "IGV" has
    // none.
    s.taxName = QStringLiteral("IGV ");
    s.deductionName = QStringLiteral("ONP");
    EXPECT_EQ(registerFields(DocumentKind::Invoice, s),
              (RegisterFields{"B.I.A.G.E.", "IGV", "Ad.no Grav.", true, true, true}));
    EXPECT_EQ(registerFields(DocumentKind::FeeReceipt, s),
              (RegisterFields{"AFECTO", "", "ONP", true, false, true}));
    EXPECT_EQ(registerFields(DocumentKind::Other, s), RegisterFields{});
}

TEST(PettyCashEntryCompute, DuplicateDocumentLooksAtTheRegisterLineOfItsKind) {
    PettyCashEntry e = entry(DocumentKind::Invoice, {"100"});
    // This blank must not reach the query: the expected parameter is the number without it, since
    // the comparison in SQL is by equality.
    e.rut = QStringLiteral("20100000001 ");
    e.numero = QStringLiteral("F001-77");
    // Voucher number 0 stands for an entry not yet posted, so no exclusion is added to the query.
    // The number 7 used further down adds one.
    const auto invoice = duplicateDocumentQuery(e, kAccounts, QStringLiteral("06"), 0, QStringLiteral("02"));
    ASSERT_TRUE(invoice);
    EXPECT_EQ(*invoice,
              (sql::Statement{"SELECT mtv FROM zep_vou WHERE cuenta=? AND rut=? AND doc=? AND numero=? "
                              "AND tl<>?",
                              {"40111", "20100000001", "01", "F001-77", " "}}));

    // A changed voucher leaves its own lines out; a fee receipt looks at the withholding account.
    e.kind = DocumentKind::FeeReceipt;
    const auto changed = duplicateDocumentQuery(e, kAccounts, QStringLiteral("06"), 7, QStringLiteral("02"));
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->text.endsWith(QLatin1String(" AND NOT (t=? AND vou=? AND mesv=?)")));
    // Parameter order follows the question marks in the text, so the three values of the exclusion
    // come last. Only the account differs from the invoice query, because doc and numero stay in
    // the entry.
    EXPECT_EQ(changed->params, (QVariantList{"40172", "20100000001", "01", "F001-77", " ", "06", 7, "02"}));

    // This kind posts no tax or withholding line to search, so there is no query at all rather
    // than one that finds nothing.
    e.kind = DocumentKind::Other;
    EXPECT_FALSE(duplicateDocumentQuery(e, kAccounts, QStringLiteral("06"), 0, QStringLiteral("02")));
}
