// Field values: text padded or cut, numbers rounded half away from zero and refused when they do not fit,
// dates and logicals; the blank row past the end reads empty and cannot be written.
#include "xbasetest.h"

using namespace tandoril::xbase;
using namespace tandoril::xbase::testing;

// Writes field values through the setters of one work area and reads them back, both as the
// full-width stored text and as typed values. SetUp creates the table anew and appends one row, so
// a test starts on a blank, current record 1. Fields are reached by name or by position, and a
// missing field or a wrong type raises Error. The last test steps past that single row to show
// that reads come back blank there and writes leave the table alone.
class XbaseFields : public XbaseTest {
protected:
    void SetUp() override {
        createAccounts();
        area = &ws.use(path("cuentas"), QStringLiteral("c"));
        ASSERT_TRUE(area->tryAppend());
    }
    WorkArea* area = nullptr;
};

TEST_F(XbaseFields, TextIsPaddedOrCutToTheWidth) {
    area->setText("codigo", QStringLiteral("12"));
    EXPECT_EQ(area->text("codigo"), QStringLiteral("12    "));
    // The field is six wide, so ten digits keep their first six. Names match in any case.
    area->setText("CODIGO", QStringLiteral("1234567890"));
    EXPECT_EQ(area->text("Codigo"), QStringLiteral("123456"));
    // Positions count from 1. The nine characters are filled with eleven blanks to a width of
    // twenty; the euro sign exists in Windows-1252, the last letter does not and turns into '?'.
    area->setText(2, QStringLiteral("Ñandú \u20AC \u0141"));
    EXPECT_EQ(area->text(2), QStringLiteral("Ñandú \u20AC ?") + QString(11, u' '));
}

// UTF-8 text straight from a record set is stored as its QString would be: cut at the width in characters,
// characters outside Windows-1252 as '?', malformed bytes and a byte order mark as Qt reads them.
TEST_F(XbaseFields, Utf8TextIsStoredAsItsQStringIs) {
    // The byte order mark stands in a literal of its own because a hex escape takes in every hex
    // digit after it, and "ab" would become part of the last byte.
    const std::string_view cases[] = {
        "",
        "12",
        "Ñandú € Ł",
        "ñññññññññññññññññññññññññññ",
        "😀日本 x",
        "a\xC3",
        "\xFF\xFEz",
        "\xC0\xAFok",
        "\xED\xA0\x80s",
        "\xE2\x82!",
        "\xEF\xBB\xBF"
        "ab",
        "b\xEF\xBB\xBF",
        "trailing   ",
    };
    for (const std::string_view utf8 : cases) {
        SCOPED_TRACE(std::string(utf8));
        for (const int field : {1, 2}) {
            area->setText(field, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
            const QString expected = area->text(field);
            // Overwritten first, so that a UTF-8 write that did nothing could not pass on the text
            // left by the QString write.
            area->setText(field, QStringLiteral("x"));
            area->setTextUtf8(field, utf8);
            EXPECT_EQ(area->text(field), expected);
        }
    }
}

TEST_F(XbaseFields, NumbersAreRoundedOrRefused) {
    struct Case {
        const char* value;
        const char* stored; // the field's text, or null when refused
    };
    // The field holds ten characters with two decimals. 1234567.89 just fits, while 9999999.995
    // rounds to 10000000.00 and needs eleven; a minus sign takes a place too, so -1000000.00 is
    // refused.
    const Case cases[] = {
        {"2.675", "      2.68"},      {"-2.675", "     -2.68"},     {"0.005", "      0.01"},
        {"-0.004", "      0.00"},     {"1234567.89", "1234567.89"}, {"9999999.995", nullptr},
        {"-999999.99", "-999999.99"}, {"-1000000", nullptr},        {"12345678", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        area->setNumber("monto", dec("1"));
        if (c.stored == nullptr) {
            EXPECT_THROW(area->setNumber("monto", dec(c.value)), Error);
            EXPECT_EQ(area->number("monto"), dec("1")); // unchanged
        } else {
            area->setNumber("monto", dec(c.value));
            EXPECT_EQ(area->text("monto"), QString::fromLatin1(c.stored));
            EXPECT_EQ(area->number("monto"), dec(c.value).amount());
        }
    }
}

TEST_F(XbaseFields, DatesAndLogicals) {
    area->setDate("fecha", QDate(2022, 12, 22));
    EXPECT_EQ(area->text("fecha"), QStringLiteral("20221222"));
    EXPECT_EQ(area->date("fecha"), QDate(2022, 12, 22));
    area->setDate("fecha", QDate());
    EXPECT_EQ(area->text("fecha"), QStringLiteral("        "));
    EXPECT_EQ(area->date("fecha"), QDate());
    area->setLogical("activo", true);
    EXPECT_EQ(area->text("activo"), QStringLiteral("T"));
    // std::get throws if the variant holds anything but a bool, so this checks the type as well as
    // the value.
    EXPECT_EQ(std::get<bool>(area->value("activo")), true);
}

TEST_F(XbaseFields, AppendedRowsAreBlank) {
    EXPECT_EQ(area->text("codigo"), QStringLiteral("      "));
    EXPECT_EQ(area->number("monto"), dec("0"));
    EXPECT_EQ(area->date("fecha"), QDate());
    EXPECT_FALSE(area->logical("activo"));
}

TEST_F(XbaseFields, MissingFieldsAndWrongTypesAreErrors) {
    EXPECT_EQ(area->fieldPos("NOMBRE"), 2);
    EXPECT_EQ(area->fieldPos("rutap2"), 0);
    EXPECT_THROW(area->text("rutap2"), Error);
    EXPECT_THROW(area->setText(9, QStringLiteral("x")), Error);
    EXPECT_THROW(area->number("codigo"), Error);
    EXPECT_THROW(area->setText("monto", QStringLiteral("12")), Error);
    // Refused although these eight digits are the very form in which a date is stored.
    EXPECT_THROW(area->setValue("fecha", QStringLiteral("20240101")), Error);
    // The throw itself is already required above; this second call only looks at the message,
    // which must give the full file name although the table was opened without its extension.
    try {
        area->text("rutap2");
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("rutap2")));
        EXPECT_TRUE(error.message().contains(path("cuentas.dbf")));
    }
}

TEST_F(XbaseFields, TheRowPastTheEndReadsBlankAndIgnoresWrites) {
    area->setText("codigo", QStringLiteral("A1"));
    area->setNumber("monto", dec("5"));
    area->skip();
    ASSERT_TRUE(area->eof());
    EXPECT_EQ(area->recNo(), 2u);
    EXPECT_EQ(area->text("codigo"), QStringLiteral("      "));
    EXPECT_EQ(area->number("monto"), dec("0"));
    EXPECT_EQ(area->date("fecha"), QDate());
    EXPECT_FALSE(area->logical("activo"));
    // These writes must neither add a record 2 nor fall back on record 1, which is why the count,
    // the codes and the amount are all checked afterwards.
    area->setText("codigo", QStringLiteral("B2"));
    area->setNumber("monto", dec("7"));
    area->deleteRow();
    EXPECT_EQ(area->recCount(), 1u);
    EXPECT_EQ(codes(*area), QStringList{QStringLiteral("A1")});
    area->goTop();
    EXPECT_EQ(area->number("monto"), dec("5"));
}
