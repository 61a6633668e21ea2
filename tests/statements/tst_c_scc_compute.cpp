// The balances per business unit on hand-made query rows: which ranges are read, the bound codes at full
// width, the order of headings, units and their concepts (a unit's concepts before its sub-units), a
// short concept code never merged into a longer one, lines without concept in a row of their own, month
// and running modes, the closing month left out, dollar lines at their rate, footers over the unit rows
// only, and the total of a unit with its sub-units.

#include "statements/c_scc_compute.h"
#include "support/printers.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

struct Line {
    const char *cc, *nom, *icg, *nomicg, *mesv, *debe, *haber, *moneda, *tc;
};

sql::RecordSet lines(const std::vector<Line>& rows) {
    sql::RecordSetBuilder builder({"cuenta", "nombre", "icg", "nomicg", "cc", "codigo", "nom", "mesv", "debe",
                                   "haber", "moneda", "tc"});
    for (const Line& l : rows) {
        builder.appendText(QStringLiteral("6011"));
        builder.appendText(QStringLiteral("Cuenta"));
        if (l.icg == nullptr) {
            builder.appendNull();
            builder.appendNull();
        } else {
            builder.appendText(QString::fromLatin1(l.icg));
            builder.appendText(QString::fromLatin1(l.nomicg));
        }
        builder.appendText(QString::fromLatin1(l.cc).leftJustified(10, u' '));
        builder.appendText(QString::fromLatin1(l.cc));
        if (l.nom == nullptr)
            builder.appendNull();
        else
            builder.appendText(QString::fromLatin1(l.nom));
        builder.appendText(QString::fromLatin1(l.mesv));
        for (const char* n : {l.debe, l.haber})
            builder.appendNumber(Decimal::fromString(QString::fromLatin1(n)));
        builder.appendText(QString::fromLatin1(l.moneda));
        builder.appendNumber(Decimal::fromString(QString::fromLatin1(l.tc)));
        builder.endRow();
    }
    return builder.finish();
}

// A row as "code|name|ape ene feb mar|tot"; the months after March must be zero unless `running`.
QStringList shown(const SccStatement& statement) {
    QStringList rows;
    for (const SccRow& r : statement.rows) {
        QStringList amounts;
        for (int m = 0; m < 4; ++m)
            amounts << r.row.months[m].toString();
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(r.row.cuenta, r.row.nombre, amounts.join(u' '), r.row.tot.toString());
    }
    return rows;
}

const std::vector<BusinessUnit> kUnits = {
    {"01        ", "ADMIN"}, {"0101      ", "LIMA"}, {"02        ", "VENTAS"}, {"03        ", "SIN LINEAS"}};

// Units 01 (lines of its own), 0101 and 02 in the query's order (unit, then account).
const std::vector<Line> kLines = {
    {"01", "ADMIN", "70", "Corto", "01", "0", "10", "S", "1"},
    {"01", "ADMIN", "7001", "Largo", "02", "0", "20", "S", "1"},
    {"01", "ADMIN", "70", "Corto", "03", "0", "5", "S", "1"},
    {"0101", "LIMA", nullptr, nullptr, "00", "7", "0", "S", "1"},
    {"0101", "LIMA", "6001", "Personal", "01", "10.01", "0", "D", "3.3333"}, // 33.366333 -> 33.37
    {"0101", "LIMA", "6001", "Personal", "13", "999", "0", "S", "1"},        // closing: not shown
    {"0101", "LIMA", "6001", "Personal", "xx", "999", "0", "S", "1"},        // no month
    {"02", nullptr, "7001", "Largo", "02", "0", "100", "S", "1"},
};

} // namespace

TEST(SccCompute, RangesThatAreRead) {
    const struct {
        const char *from, *to;
        bool read;
    } cases[] = {{"01", "0199", true}, {"01", "01", true},  {"02", "01", false},
                 {"", "01", false},    {"01", "  ", false}, {"0101", "01", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        EXPECT_EQ(isUnitRange(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.read);
    }
}

TEST(SccCompute, QueryBindsBothCodesAtFullWidth) {
    SccOptions options;
    options.from = QStringLiteral("01");
    options.to = QStringLiteral("0199");
    const sql::Statement statement = sccQuery(options);
    EXPECT_TRUE(statement.text.contains(QStringLiteral("where cc >= ? and cc<= ?")));
    EXPECT_EQ(statement.params, (QVariantList{QStringLiteral("01        "), QStringLiteral("0199      ")}));
}

TEST(SccCompute, MonthModeWithConceptsOrdersHeadingsUnitsAndConcepts) {
    SccOptions options;
    options.level = 2;
    const SccStatement statement = sccStatement(lines(kLines), options, kUnits);
    EXPECT_EQ(shown(statement), (QStringList{
                                    "01        |ADMIN|0 0 0 0|0", // heading
                                    "01|ADMIN|0 10 20 5|35",
                                    "    70|    Corto|0 10 0 5|15", // never merged into 7001
                                    "    7001|    Largo|0 0 20 0|20",
                                    "0101|LIMA|-7 -33.37 0 0|-40.37",
                                    "    |    Sin concepto|-7 0 0 0|-7",
                                    "    6001|    Personal|0 -33.37 0 0|-33.37",
                                    "02        |VENTAS|0 0 0 0|0",
                                    "02||0 0 100 0|100",
                                    "    7001|    Largo|0 0 100 0|100",
                                }));
    // The footers sum the unit rows only.
    EXPECT_EQ(statement.footers[0], Decimal(-7));
    EXPECT_EQ(statement.footers[1], Decimal::fromString("-23.37"));
    EXPECT_EQ(statement.footers[2], Decimal(120));
    EXPECT_EQ(statement.total, Decimal::fromString("94.63"));
    EXPECT_EQ(statement.rows[5].row.ccosto, QStringLiteral("0101      999"));
    // The cross-check with the operating result by unit: 01 with 0101, not 02.
    EXPECT_EQ(unitAndSubUnitsTotal(statement, QStringLiteral("01        ")), Decimal::fromString("-5.37"));
    EXPECT_EQ(unitAndSubUnitsTotal(statement, QStringLiteral("0101")), Decimal::fromString("-40.37"));
}

TEST(SccCompute, RunningModeCarriesToDecemberWithoutTotal) {
    SccOptions options;
    options.period = 2;
    const SccStatement statement = sccStatement(lines(kLines), options, kUnits);
    ASSERT_EQ(statement.rows.size(), 5u);
    const AclaRow& lima = statement.rows[2].row;
    EXPECT_EQ(lima.cuenta, QStringLiteral("0101"));
    EXPECT_EQ(lima.months[0], Decimal(-7));
    EXPECT_EQ(lima.months[1], Decimal::fromString("-40.37"));
    EXPECT_EQ(lima.months[12], Decimal::fromString("-40.37"));
    EXPECT_EQ(lima.tot, Decimal());
    EXPECT_EQ(statement.total, Decimal());
    EXPECT_EQ(statement.footers[12], Decimal::fromString("94.63"));
}

TEST(SccCompute, RunStreamsOnlyForARangeAndGivesTheSameRowsChunkByChunk) {
    int runs = 0;
    // One line per chunk: every unit's run goes on across chunks.
    const sql::Stream oneLineAChunk = [&](const sql::Statement&, const sql::ChunkSink& sink) {
        ++runs;
        for (const Line& line : kLines)
            if (!sink(lines({line})))
                return false;
        return true;
    };
    SccOptions options;
    options.level = 2;
    options.from = QStringLiteral("02");
    options.to = QStringLiteral("01");
    EXPECT_TRUE(computeScc(options, kUnits, oneLineAChunk).rows.empty());
    EXPECT_EQ(runs, 0);
    options.from = QStringLiteral("01");
    options.to = QStringLiteral("02");
    EXPECT_EQ(computeScc(options, kUnits, oneLineAChunk), sccStatement(lines(kLines), options, kUnits));
    EXPECT_EQ(runs, 1);
    const SccStatement failed =
        computeScc(options, kUnits, [](const sql::Statement&, const sql::ChunkSink&) { return false; });
    EXPECT_TRUE(failed.rows.empty());
    EXPECT_EQ(failed.total, Decimal());
}
