// The statements of the master-table frame: names as the program gives them, every typed value bound, the
// key last in an update and trailing blanks gone; the business units' rows and the delete question.

#include "masters/a_cc_compute.h"
#include "masters/maintenance_compute.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;

namespace {

// Calls the statement and text builders directly and compares what they return with literals, so
// no books are opened. The statement cases share this description of one table: its name, its key
// column, the columns an insert lists and the columns an update sets when the caller names none.
// The key is left out of that last list, which is why an update carries it only in its WHERE. The
// later cases feed small literals to the unit row, the usage count and its note, the delete
// question and the field length check.
const BookTable kFormat{"zep_epg", "cuenta", {"cuenta", "nombre", "cta3"}, {"nombre", "cta3"}};

} // namespace

TEST(MaintenanceStatements, BindEveryValueAndNameOnlyTheProgramsColumns) {
    // The key carries two trailing blanks that must be gone from the parameters, while the quote
    // and the percent sign of the name must arrive there unchanged.
    const MasterRow row{{"cuenta", "A999  "}, {"nombre", "O'Brien 100%"}, {"cta3", "A001+A002"}};
    const struct {
        sql::Statement statement;
        sql::Statement expected;
    } cases[] = {
        {insertStatement(kFormat, row),
         {"INSERT INTO zep_epg (cuenta,nombre,cta3) VALUES (?,?,?)", {"A999", "O'Brien 100%", "A001+A002"}}},
        {updateStatement(kFormat, row),
         {"UPDATE zep_epg SET nombre=?,cta3=? WHERE cuenta=?", {"O'Brien 100%", "A001+A002", "A999"}}},
        {updateStatement(kFormat, row, {"cta3"}),
         {"UPDATE zep_epg SET cta3=? WHERE cuenta=?", {"A001+A002", "A999"}}},
        {deleteStatement(kFormat, "A999 "), {"DELETE FROM zep_epg WHERE cuenta=?", {"A999"}}},
        {keyQuery(kFormat, "a999"), {"SELECT cuenta FROM zep_epg WHERE cuenta=?", {"a999"}}},
        {unitUsageQuery(" B01 "), {"SELECT count(*) AS lineas FROM zep_vou WHERE cc=?", {"B01"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.text.toStdString());
        EXPECT_EQ(c.statement.text, c.expected.text);
        EXPECT_EQ(c.statement.params, c.expected.params);
    }
}

// The flag decides whether the row holds its code: with true "ab01" goes in as "AB01", with false
// the column is absent, so an update built from the row cannot touch it.
TEST(MaintenanceStatements, AUnitRowKeepsItsCodeWhenModified) {
    EXPECT_EQ(unitRow("ab01", "Ventas", true), (MasterRow{{"codigo", "AB01"}, {"nom", "Ventas"}}));
    EXPECT_EQ(unitRow("ab01", "Ventas", false), (MasterRow{{"nom", "Ventas"}}));
}

TEST(MaintenanceStatements, UsageCountAndItsNote) {
    sql::RecordSetBuilder builder({"lineas"});
    builder.append(sql::Value::number(text::Decimal(3)));
    builder.endRow();
    const sql::RecordSet rows = builder.finish();
    EXPECT_EQ(unitUsageCount(&rows), 3);
    // A null record set counts as no use at all, the same as a count of 0, for which the note is
    // empty.
    EXPECT_EQ(unitUsageCount(nullptr), 0);
    EXPECT_EQ(unitUsageNote(3), QStringLiteral("3 líneas de comprobantes usan esta unidad de negocio."));
    EXPECT_EQ(unitUsageNote(1), QStringLiteral("Una línea de comprobante usa esta unidad de negocio."));
    EXPECT_TRUE(unitUsageNote(0).isEmpty());
}

TEST(MaintenanceStatements, DeleteQuestionNamesTheRowAndItsNote) {
    EXPECT_EQ(deleteQuestion("¿Está seguro de querer borrar este código ?", "B01", "VENTAS"),
              QStringLiteral("Atención:\r\n¿Está seguro de querer borrar este código ?\r\n\r\nB01 VENTAS"));
    // The optional note follows the row after one blank line; without it the question ends at the
    // row's name.
    EXPECT_TRUE(
        deleteQuestion("q", "B01", "VENTAS", "2 líneas").endsWith(QStringLiteral("VENTAS\r\n\r\n2 líneas")));
}

TEST(MaintenanceStatements, TextFitsItsFieldWithoutTrailingBlanks) {
    // Six characters fit a field of three because the trailing blanks are not counted; "ABCD" has
    // four that are.
    EXPECT_TRUE(fitsField("ABC   ", 3));
    EXPECT_FALSE(fitsField("ABCD", 3));
}
