// The business-unit assignment's computation: the lines it lists, the unit a code gives, the update of
// one line by its key, and an assignment that counts only what the books took.

#include "masters/p_mcc_compute.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;
using text::Decimal;

namespace {

// Checks the assignment of a unit to a voucher line with no books behind it: first the listing
// query, the unit a code gives and the update built from both, then the run of that update. A
// lambda plays the books, recording what it is sent and returning prepared rows. This lets the
// last step be tested for an update that is taken, one that changes nothing and one that is
// refused. A blank unit is stored as ten blanks, the width to which shorter units are padded.
const QString kBlankUnit(10, u' ');

// Builds the answer to the read-back query, one row per entry. An empty list gives a set without
// rows, which is how a deleted line looks.
sql::RecordSet unitRows(const std::vector<const char*>& units) {
    sql::RecordSetBuilder rows({"cc"});
    for (const char* unit : units) {
        rows.appendText(QString::fromLatin1(unit));
        rows.endRow();
    }
    return rows.finish();
}

} // namespace

TEST(UnitAssignmentCompute, ListsLinesOfResultAccountsWithoutAUnit) {
    const sql::Statement query = unassignedLinesQuery();
    // Only the joins, the condition and the order are pinned, so the selected columns may change
    // without breaking this test.
    for (const char* part :
         {"left join zep_pc as pc0 on zep_vou.rut=pc0.rut",
          "left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta", "WHERE plan0.cru<>? and zep_vou.cc=?",
          "ORDER BY zep_vou.cuenta,zep_vou.t,zep_vou.vou"})
        EXPECT_TRUE(query.text.contains(QLatin1String(part))) << part;
    EXPECT_FALSE(query.text.contains(QLatin1String("mesv"))) << "lines of every month";
    // The parameters follow the order of the placeholders: one blank for cru, then the full ten
    // blanks for cc.
    EXPECT_EQ(query.params, (QVariantList{QStringLiteral(" "), kBlankUnit}));
}

// Length is judged after trimming: " 01       " has ten characters but counts as two and gives the
// blank unit. "010" is padded to ten, and a code of eleven loses its last character.
TEST(UnitAssignmentCompute, ACodeShorterThanThreeCharactersGivesNoUnit) {
    const struct {
        const char* code;
        QString unit;
    } cases[] = {
        {"", kBlankUnit},      {"01", kBlankUnit},           {" 01       ", kBlankUnit},
        {"010", "010       "}, {"0101      ", "0101      "}, {"ABCDEFGHIJK", "ABCDEFGHIJ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unitToWrite(QString::fromLatin1(c.code)), c.unit) << c.code;
}

TEST(UnitAssignmentCompute, TheUpdateAddressesTheLineByItsKeyAlone) {
    // A key of blanks gives no statement at all, so no line can be addressed by an empty key.
    EXPECT_FALSE(unitAssignment(QStringLiteral("             "), QStringLiteral("0101")));

    // "01" is too short to be a unit, so blanks are written, and the update needs no EXISTS clause
    // to look the unit up.
    const std::optional<sql::Statement> blank =
        unitAssignment(QStringLiteral("DEMO 03200001 "), QStringLiteral("01"));
    ASSERT_TRUE(blank);
    EXPECT_EQ(*blank, (sql::Statement{"UPDATE zep_vou SET cc=? WHERE mtv=?", {kBlankUnit, "DEMO 03200001"}}));

    // A unit is written only while the books hold it.
    const std::optional<sql::Statement> unit =
        unitAssignment(QStringLiteral("DEMO 03200001"), QStringLiteral("0101"));
    ASSERT_TRUE(unit);
    // The unit is bound twice in different forms: padded to ten for the column, and trimmed for
    // the lookup in zep_cc.
    EXPECT_EQ(*unit, (sql::Statement{"UPDATE zep_vou SET cc=? WHERE mtv=? AND EXISTS "
                                     "(SELECT codigo FROM zep_cc WHERE codigo=?)",
                                     {"0101      ", "DEMO 03200001", "0101"}}));
    EXPECT_FALSE(unit->text.contains(QLatin1String("numero")));
}

TEST(UnitAssignmentCompute, OnlyAUnitTheBooksTookCountsAsWritten) {
    const struct {
        const char* name;
        bool updateRuns;
        std::vector<const char*> readBack; // the line's unit after the update; none: the line is gone
        bool ok;
        const char* message;
    } cases[] = {
        {"taken", true, {"0101      "}, true, ""},
        {"unit not in the books", true, {"          "}, false, "La unidad de negocio 0101 no existe."},
        {"line deleted elsewhere", true, {}, false, "La línea K1 ya no está en la base de datos"},
        {"update refused", false, {}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the statements in the order sent, so the test can tell whether the read-back
        // followed the update.
        std::vector<sql::Statement> sent;
        // Lives outside the lambda because the query returns a pointer to it, which must stay
        // valid after the call.
        sql::RecordSet rows;
        const sql::Query query = [&](const sql::Statement& statement) -> const sql::RecordSet* {
            sent.push_back(statement);
            // A null pointer stands for a refused statement; a set without rows still means that
            // the update ran.
            if (statement.text.startsWith(QLatin1String("UPDATE")))
                return c.updateRuns ? &rows : nullptr;
            // An update that matches nothing also runs without error, so success is judged by what
            // this second query finds in the line.
            rows = unitRows(c.readBack);
            return &rows;
        };
        const UnitAssignmentResult result = assignUnit(query, QStringLiteral("K1"), QStringLiteral("0101"));
        EXPECT_EQ(result.ok, c.ok);
        const QString expected = QString::fromUtf8(c.message);
        // Compares only as many characters as expected, so the message may go on after them; an
        // empty expectation therefore accepts whatever text there is.
        EXPECT_EQ(result.message.left(expected.size()), expected);
        // A refused update ends the assignment after one statement; otherwise the line is read
        // back as the second.
        ASSERT_EQ(sent.size(), c.updateRuns ? 2u : 1u);
        if (c.updateRuns) {
            EXPECT_EQ(sent.back(), lineUnitQuery(QStringLiteral("K1")));
        }
    }

    // A blank key reaches no statement.
    bool ran = false;
    const UnitAssignmentResult none = assignUnit(
        [&](const sql::Statement&) -> const sql::RecordSet* {
            ran = true;
            return nullptr;
        },
        QStringLiteral(" "), QStringLiteral("0101"));
    // The blank key fails with a message of its own before the query is called even once.
    EXPECT_FALSE(none.ok);
    EXPECT_FALSE(none.message.isEmpty());
    EXPECT_FALSE(ran);
}

TEST(UnitAssignmentCompute, RowTexts) {
    EXPECT_EQ(lineDocument(QStringLiteral("01"), QStringLiteral("F001-1")), QStringLiteral("01 F001-1"));
    // With nothing in debe the amount is haber, 250.40, without a minus sign; with both filled,
    // 300 and 100, it is their difference, 200.
    EXPECT_EQ(lineAmount(Decimal(0), Decimal::fromString(QStringLiteral("250.40"))),
              Decimal::fromString(QStringLiteral("250.40")));
    EXPECT_EQ(lineAmount(Decimal(300), Decimal(100)), Decimal(200));
    // The number is right-aligned in five places, so 12 is preceded by three blanks.
    EXPECT_EQ(lineVoucher(QStringLiteral("05"), 12), QStringLiteral("05/   12"));
}
