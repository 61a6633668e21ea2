// Record sets in memory: the cursor, columns by name, NULL apart from "" and 0, and columns whose values
// change kind (as SQLite allows).

#include "platform/sql/recordset.h"

#include <gtest/gtest.h>

using namespace tandoril::sql;
using tandoril::text::Decimal;

namespace {

// Two rows of three columns, which the tests address by index: the NULL is at (0, 1), the empty
// text at (1, 0) and the zero at (1, 2). Moving one of them changes what the tests below check.
RecordSet sample() {
    RecordSetBuilder builder(
        {QStringLiteral("cuenta"), QStringLiteral("cc0.codigo"), QStringLiteral("DEBE")});
    // Values go in by column order, one for each of the three columns, and endRow() closes the
    // row.
    builder.appendText(QStringLiteral("1041      "));
    builder.appendNull();
    builder.appendNumber(Decimal::fromString(QStringLiteral("12.30")));
    builder.endRow();
    builder.appendText(QStringLiteral(""));
    builder.appendText(QStringLiteral("0101      "));
    builder.appendNumber(Decimal());
    builder.endRow();
    return builder.finish();
}

} // namespace

TEST(RecordSet, WalksItsRowsAndFindsColumnsWithoutCaseOrAlias) {
    RecordSet rows = sample();
    ASSERT_FALSE(rows.Eof());
    EXPECT_FALSE(rows.Bof());
    EXPECT_EQ(rows.Fields("CUENTA").toString(), QStringLiteral("1041      "));
    // The sample wrote 12.30, so a trailing zero must not matter to equality.
    EXPECT_EQ(rows.Fields(u"Debe").toDecimal(), Decimal::fromString(QStringLiteral("12.3")));
    EXPECT_TRUE(rows.Fields(u"codigo").isNull());
    EXPECT_TRUE(rows.Fields(QStringLiteral("cc0.codigo")).isNull());
    rows.MoveNext();
    // The same short name that gave NULL on the first row gives text here, so the lookup does
    // reach the column named with the cc0 prefix.
    EXPECT_EQ(rows.Fields(u"codigo").toString(), QStringLiteral("0101      "));
    rows.MoveNext();
    EXPECT_TRUE(rows.Eof());
    EXPECT_TRUE(rows.Fields(u"cuenta").isNull()); // past the end: no value, no crash
    rows.MoveFirst();
    EXPECT_EQ(rows.cursor(), 0);
}

TEST(RecordSet, KeepsNullApartFromEmptyTextAndZero) {
    const RecordSet rows = sample();
    const Value null = rows.value(0, 1), empty = rows.value(1, 0), zero = rows.value(1, 2);
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_FALSE(zero.isNull());
    EXPECT_NE(null, empty);
    EXPECT_NE(null, zero);
    EXPECT_EQ(empty.type(), Value::Type::Text);
    EXPECT_EQ(zero.type(), Value::Type::Number);
    // The fallback is a blank and not "", so it can't be mistaken for an empty text.
    EXPECT_EQ(null.textOr(QStringLiteral(" ")), QStringLiteral(" "));

    // The UTF-8 bytes of texts only.
    EXPECT_EQ(rows.utf8(0, 0), std::optional<std::string_view>("1041      "));
    // An empty text gives an optional that holds an empty view; nullopt would mean that there is
    // no text.
    EXPECT_EQ(rows.utf8(1, 0), std::optional<std::string_view>(""));
    EXPECT_EQ(rows.utf8(0, 1), std::nullopt);
    EXPECT_EQ(rows.utf8(0, 2), std::nullopt);
    // Rows run from 0 to 1 and columns from 0 to 2, so this and the next check are each one past
    // the end.
    EXPECT_EQ(rows.utf8(2, 0), std::nullopt);
    EXPECT_EQ(rows.utf8(0, 3), std::nullopt);
}

TEST(RecordSet, EmptySlotAndEmptyResultAreAtBothEnds) {
    RecordSet slot;
    EXPECT_TRUE(slot.Eof() && slot.Bof());
    RecordSet none = RecordSetBuilder({QStringLiteral("a")}).finish();
    EXPECT_TRUE(none.Eof() && none.Bof());
    EXPECT_EQ(none.columnCount(), 1);
}

TEST(RecordSet, ColumnThatChangesKindKeepsEveryValue) {
    RecordSetBuilder builder({QStringLiteral("x")});
    // NULL comes first, before the column has met any kind, and a number returns after the text
    // and the date.
    const std::vector<Value> values = {Value(), Value::number(Decimal(5)),
                                       Value::text(QStringLiteral("cinco")), Value::date(QDate(2024, 3, 5)),
                                       Value::number(Decimal(-1))};
    for (const Value& value : values) {
        builder.append(value);
        builder.endRow();
    }
    const RecordSet rows = builder.finish();
    // Stops here on a wrong count, before the loop reads rows by index.
    ASSERT_EQ(rows.rowCount(), qsizetype(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(rows.value(static_cast<qsizetype>(i), 0), values[i]) << i;
    const RecordSet copy = rows;
    EXPECT_EQ(copy, rows);
    // Row 2 holds the text "cinco", so the nullopt comes from the column's mix and not from the
    // value's own kind.
    EXPECT_EQ(rows.utf8(2, 0), std::nullopt); // a column of mixed kinds: read through value()
}

TEST(RecordSet, LongTextsAndManyRowsSurviveStorage) {
    RecordSetBuilder builder({QStringLiteral("t")});
    // ñ takes two bytes in UTF-8, so these 2097152 characters become 4 MiB of stored text.
    const QString big(2 * 1024 * 1024, QChar(u'ñ'));
    for (int i = 0; i < 20000; ++i) {
        builder.appendText(i == 7 ? big : QStringLiteral("fila %1 áé").arg(i));
        builder.endRow();
    }
    const RecordSet rows = builder.finish();
    EXPECT_EQ(rows.value(7, 0).toString(), big);
    EXPECT_EQ(rows.value(19999, 0).toString(), QStringLiteral("fila 19999 áé"));
    // The temporary string lives until the comparison ends; a view kept beyond this statement
    // would dangle.
    EXPECT_EQ(rows.utf8(7, 0), std::optional<std::string_view>(big.toStdString()));
    EXPECT_EQ(rows.utf8(19999, 0), std::optional<std::string_view>("fila 19999 áé"));
}
