// The current accounts' computation without books or widgets: the partner query with the type bound as
// text, the rows at the day's rate and their totals, the type's caption, the detail's condition and query
// (partner bound, a stated order), its running balance and the accounts it leaves out.

#include "analysis/c_cta_compute.h"
#include "platform/sql/recordset.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::analysis;
using text::Decimal;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

// The request is type, level and rate. Level 1 adds the condition on balances, where one nonzero
// currency is enough; level 2 leaves the type as the sole condition.
TEST(CtaQuery, BindsTheTypeAsTextAndKeepsTheBalanceConditionToLevelOne) {
    const sql::Statement withBalance = ctaQuery({3, 1, 1});
    EXPECT_EQ(withBalance.text,
              "SELECT rut,tipo,saldod,saldos,rs  FROM  zep_pc  WHERE  (saldos<>0 or saldod<>0) "
              "and tipo=? ORDER BY rut");
    EXPECT_EQ(withBalance.params, QVariantList{QStringLiteral("3")});
    // The value's own type is checked too: it must be a string, so that tipo is compared with text
    // and not with a number.
    EXPECT_EQ(withBalance.params.front().typeId(), QMetaType::QString);
    EXPECT_EQ(ctaQuery({9, 2, 1}).text,
              "SELECT rut,tipo,saldod,saldos,rs  FROM  zep_pc  WHERE  tipo=? ORDER BY rut");
}

TEST(CtaRows, ConvertTheDollarsAtTheDaysRateAndTotalUnrounded) {
    // Values are appended in the order of these column names, and endRow closes each record.
    sql::RecordSetBuilder builder({"rut", "tipo", "saldod", "saldos", "rs"});
    // A null name stands for a partner whose rs is NULL in the books.
    const auto add = [&builder](const char* rut, const char* saldod, const char* saldos, const char* rs) {
        builder.appendText(QString::fromLatin1(rut));
        builder.appendText(QStringLiteral("1"));
        builder.appendNumber(dec(saldod));
        builder.appendNumber(dec(saldos));
        if (rs)
            builder.appendText(QString::fromUtf8(rs));
        else
            builder.appendNull();
        builder.endRow();
    };
    add("20100000001", "200", "1000", "Cliente ñandú");
    add("20100000002", "0.33", "0", nullptr);
    add("20100000003", "0", "-50.5", "otro");
    const CtaList list = ctaRows(builder.finish(), dec("3.70"));
    // Each row's balance is rounded to cents: 0.33 x 3.70 = 1.221 becomes 1.22. Capitals also
    // apply to ñ and accented letters, and a NULL name becomes one space.
    const std::vector<CtaRow> expected = {
        {"20100000001", "CLIENTE ÑANDÚ", dec("200"), dec("1000"), dec("1740")},
        {"20100000002", " ", dec("0.33"), dec("0"), dec("1.22")}, // 1.221
        {"20100000003", "OTRO", dec("0"), dec("-50.5"), dec("-50.5")},
    };
    EXPECT_EQ(list.rows, expected);
    // The total adds the unrounded balances: 1740 + 1.221 - 50.5 = 1690.721. Adding the rounded
    // rows would give 1690.72.
    EXPECT_EQ(list.totals, (CtaTotals{dec("200.33"), dec("949.5"), dec("1690.721")}));
    // Labels are trimmed, so the single space of the nameless partner turns into an empty label
    // that still holds its place beside its value.
    EXPECT_EQ(ctaLabels(list), (QStringList{"CLIENTE ÑANDÚ", "", "OTRO"}));
    EXPECT_EQ(ctaValues(list), (QList<double>{1740, 1.22, -50.5}));
}

TEST(CtaRows, TypeOutsideOneToNineOrAFailedQueryGiveNothing) {
    int asked = 0;
    // A null result is how a query reports failure; the counter shows whether the books were asked
    // at all.
    const sql::Query failing = [&asked](const sql::Statement&) {
        ++asked;
        return nullptr;
    };
    // 0 and 10 lie just outside the valid types and return before any query, while 3 is valid and
    // meets the failing query. All three give the same empty list.
    for (int type : {0, 10, 3}) {
        const CtaList list = computeCta({type, 1, 1}, failing);
        EXPECT_TRUE(list.rows.empty());
        EXPECT_EQ(list.totals, CtaTotals());
    }
    EXPECT_EQ(asked, 1); // only type 3 reached the books
}

TEST(CtaTypeCaption, TypesOneToEightTheirOwnAnyOtherTheNinth) {
    // The caption for type n is at index n - 1, and the result comes in capitals.
    const QStringList captions{"Clientes", "Proveedores", "c3", "c4", "c5", "c6", "c7", "c8", "Otros"};
    EXPECT_EQ(ctaTypeCaption(captions, 1), "CLIENTES");
    EXPECT_EQ(ctaTypeCaption(captions, 8), "C8");
    EXPECT_EQ(ctaTypeCaption(captions, 9), "OTROS");
    // Zero must not become index -1; it takes the last caption.
    EXPECT_EQ(ctaTypeCaption(captions, 0), "OTROS");
}

TEST(CtadQuery, ConditionByCurrencyAndHistoryAndThePartnerBound) {
    // The first argument picks the currency, S or D; the second, when 2, adds the blank mesc that
    // leaves out settled lines.
    EXPECT_EQ(ctadCondition(1, 1), "moneda='S' ");
    EXPECT_EQ(ctadCondition(1, 2), "moneda='S' and mesc = '  '");
    EXPECT_EQ(ctadCondition(2, 1), "moneda='D' ");
    EXPECT_EQ(ctadCondition(2, 2), "moneda='D' and mesc = '  '");

    // The trailing blanks are part of the value and must reach the parameter unchanged, while the
    // code itself must not appear in the SQL text.
    const QString partner = QStringLiteral("O'HARA_%     ");
    const sql::Statement query = ctadQuery(partner, {1, 1, {}, {}});
    EXPECT_EQ(query.params, QVariantList{partner});
    EXPECT_FALSE(query.text.contains(partner));
    EXPECT_TRUE(query.text.contains("where zep_vou.rut=? and moneda='S'  and tc<>0 and plan0.cta='S' "));
    // A running balance depends on the sequence of its lines, so ties on the due date are settled
    // by further columns.
    EXPECT_TRUE(query.text.endsWith("ORDER BY zep_vou.fechav,zep_vou.fechad,zep_vou.mtv,zep_vou.cuenta"));
}

// The running balance starts at zero for each partner and leaves out the two excluded accounts.
TEST(CtadRows, RunTheBalanceOverTheLinesLeftIn) {
    sql::RecordSetBuilder builder({"doc", "numero", "vou", "t", "fechad", "fechav", "mesv", "glosa", "debe",
                                   "haber", "cuenta", "moneda", "tc"});
    // Account, amounts and the presence of a glosa vary; the other columns are the same in each
    // line.
    const auto add = [&builder](const char* cuenta, const char* debe, const char* haber, bool glosa) {
        builder.appendText(QStringLiteral("01"));
        builder.appendText(QStringLiteral("F001-1"));
        builder.appendNumber(7);
        builder.appendText(QStringLiteral("05"));
        builder.appendDate(QDate(2024, 1, 2));
        builder.appendDate(QDate(2024, 2, 1));
        builder.appendText(QStringLiteral("01"));
        if (glosa)
            builder.appendText(QStringLiteral("VENTA"));
        else
            builder.appendNull();
        builder.appendNumber(dec(debe));
        builder.appendNumber(dec(haber));
        builder.appendText(QString::fromLatin1(cuenta));
        builder.appendText(QStringLiteral("S"));
        builder.appendNumber(dec("3.7"));
        builder.endRow();
    };
    // With 1219 and 4212 left out, the balance goes 500, then 500 - 200 = 300, then 300 + 100 =
    // 400. The 999 and the 1 must not show in any later balance.
    add("1212", "500", "0", true);
    add("1219", "999", "0", true);
    add("1212", "0", "200", false);
    add("4212", "1", "0", true);
    add("1213", "100", "0", true);
    // Kept in a local, because the query further down hands out a pointer to it for each partner.
    const sql::RecordSet lines = builder.finish();

    // The second account is padded on purpose: trailing blanks must not stop it from matching
    // 4212.
    const std::vector<CtadRow> rows = ctadRows(lines, "P1", "UNO", {1, 1, "1219", "4212      "});
    QStringList balances;
    for (const CtadRow& row : rows)
        balances << row.cuenta + ":" + row.saldo.toString(2);
    EXPECT_EQ(balances, (QStringList{"1212:500.00", "1212:300.00", "1213:400.00"}));
    // The line without a glosa gets one space, as a partner without a name does.
    EXPECT_EQ(rows[1].glosa, " ");
    EXPECT_EQ(rows[0].ndoc, "F001-1");
    EXPECT_EQ(rows[0].vou, 7);
    EXPECT_EQ(ctadRows(lines, "P1", "UNO", {1, 1, " ", ""}).size(), 5u); // blank excludes nothing

    // Two partners through the runner: each balance from zero.
    std::vector<sql::Statement> asked;
    // Both partners receive the same five lines, of which three stay, so the second partner's rows
    // begin at index 3.
    const std::vector<CtadRow> both =
        computeCtad({1, 1, "1219", "4212"}, {{"P1", "UNO"}, {"P2", "DOS"}}, [&](const sql::Statement& s) {
            asked.push_back(s);
            return &lines;
        });
    ASSERT_EQ(both.size(), 6u);
    EXPECT_EQ(both[3].rut, "P2");
    // A balance carried over from the first partner would give 400 + 500 = 900 here.
    EXPECT_EQ(both[3].saldo, dec("500"));
    // One statement is run per partner, each with its own code bound.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].params, QVariantList{QStringLiteral("P2")});
}
