// The aging's computation without books or widgets: the bucket of each day boundary, the query with the side
// bound as a value, the row arithmetic (dollars at the day's rate, skipped lines, rounded buckets and their
// totals, hidden partners), the closing rows marked as such, the chart's signs and the drill-down's request.

#include "analysis/r_ad_compute.h"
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

const QDate kToday(2024, 5, 15);

struct Line {
    const char* rut;
    const char* rs; // nullptr: NULL (a partner missing from zep_pc)
    const char* moneda;
    const char* debe;
    const char* haber;
    const char* tc;
    QDate fechav; // null: NULL
};

sql::RecordSet lines(const std::vector<Line>& rows) {
    sql::RecordSetBuilder builder({"moneda", "debe", "haber", "tc", "fechav", "rut", "rs"});
    for (const Line& line : rows) {
        builder.appendText(QString::fromLatin1(line.moneda));
        builder.appendNumber(dec(line.debe));
        builder.appendNumber(dec(line.haber));
        builder.appendNumber(dec(line.tc));
        if (line.fechav.isValid())
            builder.appendDate(line.fechav);
        else
            builder.appendNull();
        builder.appendText(QString::fromLatin1(line.rut));
        if (line.rs)
            builder.appendText(QString::fromLatin1(line.rs));
        else
            builder.appendNull();
        builder.endRow();
    }
    return builder.finish();
}

AgingAmounts amounts(std::initializer_list<const char*> values) {
    AgingAmounts result{};
    std::size_t i = 0;
    for (const char* value : values)
        result[i++] = dec(value);
    return result;
}

} // namespace

// The day boundaries: d = today - due date, positive when overdue.
TEST(AgingBucket, FollowsTheDayBoundaries) {
    struct Case {
        QDate due;
        qint64 days;
        int bucket; // 0 = m90 .. 7 = m97
    };
    const Case cases[] = {
        {QDate(2024, 3, 14), 62, 0},  {QDate(2024, 3, 15), 61, 0},  {QDate(2024, 3, 16), 60, 1},
        {QDate(2024, 4, 15), 30, 2},  {QDate(2024, 4, 29), 16, 2},  {QDate(2024, 4, 30), 15, 3},
        {QDate(2024, 5, 15), 0, 3},   {QDate(2024, 5, 16), -1, 4},  {QDate(2024, 5, 30), -15, 4},
        {QDate(2024, 5, 31), -16, 5}, {QDate(2024, 6, 14), -30, 5}, {QDate(2024, 6, 15), -31, 6},
        {QDate(2024, 7, 14), -60, 6}, {QDate(2024, 7, 15), -61, 7}, {QDate(1970, 1, 1), 19858, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(c.due.daysTo(kToday), c.days);
        EXPECT_EQ(agingBucket(c.days), c.bucket);
    }
    EXPECT_EQ(agingBucket(31), 1);
    EXPECT_EQ(agingBucket(-31), 6);
}

TEST(AgingQuery, BindsTheSidesAccountKindAndOrdersByPartner) {
    for (const auto& [side, rnf] :
         {std::pair{AgingSide::Receivable, "A"}, std::pair{AgingSide::Payable, "P"}}) {
        const sql::Statement query = agingQuery(side);
        EXPECT_EQ(query.params, QVariantList{QString::fromLatin1(rnf)});
        EXPECT_TRUE(query.text.contains("plan0.cta='S' and plan0.rnf=? and mesc='  '"));
        EXPECT_TRUE(query.text.endsWith("ORDER BY zep_vou.rut"));
    }
}

// Two partners with lines in several buckets, dollars at 3.751, a cent kept in each partner's bucket so
// that the totals add up from the rounded rows; skipped lines; a partner netting to zero is hidden but
// stays in the totals; a partner code beginning with "9" and one sorting after "9999999999" are partners.
TEST(AgingRows, RoundEachPartnersBucketsAndTotalThem) {
    const Aging aging = agingRows(
        lines({
            {"20100000001", "CLIENTE UNO SOCIEDAD ANONIMA CERRADA", "S", "1000", "0", "3.7",
             QDate(2024, 3, 1)},
            {"20100000001", "CLIENTE UNO SOCIEDAD ANONIMA CERRADA", "D", "100.005", "0", "3.7",
             QDate(2024, 5, 20)},
            {"20100000001", "CLIENTE UNO SOCIEDAD ANONIMA CERRADA", "S", "0", "200", "3.7", {}},
            {"20100000001", "CLIENTE UNO SOCIEDAD ANONIMA CERRADA", "S", "55", "0", "0", QDate(2024, 5, 20)},
            {"20100000001", "CLIENTE UNO SOCIEDAD ANONIMA CERRADA", "S", "0.004", "0", "3.7",
             QDate(2024, 5, 20)},
            {"20200000002", "CLIENTE DOS", "S", "300", "0", "3.7", QDate(2024, 5, 1)},
            {"20200000002", "CLIENTE DOS", "S", "0", "300", "3.7", QDate(2024, 8, 1)},
            {"90000000009", nullptr, "D", "10.001", "0", "3.7", QDate(2024, 6, 20)},
            {"90000000009", nullptr, "D", "10.001", "0", "3.7", QDate(2024, 6, 21)},
            {"ZZ1", "ZETA", "S", "0", "40", "3.7", QDate(2024, 5, 15)},
        }),
        {AgingSide::Receivable, kToday, dec("3.751")});

    const std::vector<AgingRow> expected = {
        {AgingRowKind::Partner, "20100000001", "CLIENTE UNO SOCIEDAD ANONIMA C",
         amounts({"800", "0", "0", "0", "375.12", "0", "0", "0"}), dec("1175.12")},
        {AgingRowKind::Partner, "90000000009", "", amounts({"0", "0", "0", "0", "0", "0", "75.03", "0"}),
         dec("75.03")},
        {AgingRowKind::Partner, "ZZ1", "ZETA", amounts({"0", "0", "0", "-40", "0", "0", "0", "0"}),
         dec("-40")},
        {AgingRowKind::Separator, "", "================", {}, {}},
        {AgingRowKind::Totals, "", "TOTALES",
         amounts({"800", "0", "0", "260", "375.12", "0", "75.03", "-300"}), dec("1210.15")},
    };
    EXPECT_EQ(aging.rows, expected);
    EXPECT_EQ(aging.totals, expected.back().buckets);
}

TEST(AgingRows, WithoutLinesGiveOnlyTheClosingRowsWithZeroTotals) {
    const sql::Stream failing = [](const sql::Statement&, const sql::ChunkSink&) { return false; };
    for (const Aging& aging : {agingRows(lines({}), {AgingSide::Payable, kToday, dec("3.75")}),
                               computeAging({AgingSide::Payable, kToday, dec("3.75")}, failing)}) {
        ASSERT_EQ(aging.rows.size(), 2u);
        EXPECT_EQ(aging.rows[0].kind, AgingRowKind::Separator);
        EXPECT_EQ(aging.rows[1].kind, AgingRowKind::Totals);
        EXPECT_EQ(aging.rows[1].total, Decimal());
        EXPECT_EQ(aging.totals, AgingAmounts{});
    }
}

// Lines that come in chunks, one partner's across two of them, give the rows of the lines read at once; a
// failure after some chunks gives none of them.
TEST(AgingRows, StreamedInChunksGiveTheSameRows) {
    const std::vector<Line> all = {
        {"P1", "UNO", "D", "10.001", "0", "3.7", QDate(2024, 6, 20)},
        {"P1", "UNO", "D", "10.001", "0", "3.7", QDate(2024, 6, 21)},
        {"P2", "DOS", "S", "0", "40", "3.7", kToday},
    };
    const AgingOptions options{AgingSide::Receivable, kToday, dec("3.751")};
    const sql::RecordSet first = lines({all[0]}), second = lines({all[1], all[2]});
    std::vector<sql::Statement> asked;
    bool fails = false;
    const sql::Stream stream = [&](const sql::Statement& statement, const sql::ChunkSink& sink) {
        asked.push_back(statement);
        return sink(first) && sink(second) && !fails;
    };
    const Aging streamed = computeAging(options, stream);
    EXPECT_EQ(streamed.rows, agingRows(lines(all), options).rows);
    EXPECT_EQ(streamed.rows.front().buckets[6], dec("75.03"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(), agingQuery(AgingSide::Receivable));

    fails = true;
    EXPECT_EQ(computeAging(options, stream).rows.size(), 2u);
}

// Closing rows are recognised by their mark, never by their code.
TEST(AgingMark, RoundTripsEveryKindAndSortsThePartnersFirst) {
    for (AgingRowKind kind : {AgingRowKind::Partner, AgingRowKind::Separator, AgingRowKind::Totals})
        EXPECT_EQ(agingKind(agingMark(kind)), kind);
    EXPECT_LT(agingMark(AgingRowKind::Partner), agingMark(AgingRowKind::Separator));
    EXPECT_LT(agingMark(AgingRowKind::Separator), agingMark(AgingRowKind::Totals));
    EXPECT_TRUE(hasAgingStatement("90000000009    ", AgingRowKind::Partner));
    EXPECT_FALSE(hasAgingStatement("               ", AgingRowKind::Partner));
    EXPECT_FALSE(hasAgingStatement("9999999999", AgingRowKind::Totals));
}

// Overdue bars point down on the receivable side and the others on the payable side.
TEST(AgingChart, NegatesTheOverdueReceivablesAndTheNotYetDuePayables) {
    Aging aging;
    aging.totals = amounts({"1", "2", "3", "4", "5", "6", "7", "8"});
    EXPECT_EQ(agingValues(aging, AgingSide::Receivable), (QList<double>{-1, -2, -3, -4, 5, 6, 7, 8}));
    EXPECT_EQ(agingValues(aging, AgingSide::Payable), (QList<double>{1, 2, 3, 4, -5, -6, -7, -8}));
    EXPECT_EQ(agingLabels().size(), kAgingBuckets);
}

TEST(AgingStatement, OpensThePartnersOpenLinesOnTheSideAskedFor) {
    const EcarOptions receivable = agingStatementOptions(AgingSide::Receivable, "20100000001    ", 1);
    EXPECT_EQ(receivable.mode, 2);
    EXPECT_EQ(receivable.code, kReceivable);
    EXPECT_EQ(receivable.partner, "20100000001    ");
    EXPECT_EQ(receivable.from, QDate(1970, 1, 1));
    EXPECT_EQ(receivable.to, QDate(2999, 1, 1));
    EXPECT_EQ(agingStatementOptions(AgingSide::Payable, "X", 1).code, kPayable);
}
