// Laying a template out over data: pages break where the bands no longer fit, groups print their headers,
// footers and sums, page numbers know the page count, a field the data lacks prints blank while the rest
// prints, values are cut to their column, and formats follow the system's pictures.
#include "reporttest.h"

#include "platform/report/fonts.h"
#include "platform/report/format.h"
#include "platform/report/layout.h"
#include "platform/text/picturecases.h"

namespace tandoril::report::testing {
namespace {

class ReportLayout : public ::testing::Test {
protected:
    // Measuring text with Qt's fonts needs a GUI application object, so it must exist before a
    // test lays anything out. The formatting test at the end does no layout and goes without this
    // fixture.
    void SetUp() override { guiApp(); }
};

// Margins of 10 mm, a 20 mm page header and a 10 mm page footer leave 247 mm: 49 detail rows of 5 mm.
constexpr char kPaged[] = R"(<report version="1">
  <page margins="10"/>
  <page-header height="20"><text x="0" w="100">[var.var30]</text></page-header>
  <title height="0"/>
  <detail height="5">
    <text x="0" w="30">[data.cuenta]</text>
    <text x="30" w="20" align="right">[data.vou]</text>
    <text x="60" w="30" align="right">[data.noexiste]</text>
    <text x="100" w="30" align="right" format="@Z 999,999.99">[data.debe]</text>
  </detail>
  <page-footer height="10">
    <text x="0" w="60">Suma página [sum(data.debe)|@Z 999,999.99]</text>
    <text x="100" w="90" align="right">Página [page] de [pages]</text>
  </page-footer>
</report>)";

TEST_F(ReportLayout, BreaksPagesAndNumbersThem) {
    const Document document = layoutReport(parsed(kPaged), {ledgerSet(1, 100), varSet()});
    ASSERT_EQ(document.pageCount(), 3); // 49 + 49 + 2 rows
    const QString second = document.pageText(1);
    // pageText() gives each printed text its own line, in print order: the page header, then the
    // account and number of row 50, the first row after the 49 of page 1.
    EXPECT_TRUE(second.startsWith(QStringLiteral("COMERCIAL ANDINA S.A.C.\n1041101\n50\n")))
        << second.toStdString();
    // The total behind [pages] is known only once the last page is laid out, yet it must stand on
    // the earlier pages too.
    EXPECT_TRUE(second.contains(QStringLiteral("Página 2 de 3")));
    // Rows 50 to 98 on page 2: debits n.50 except every third row.
    text::Decimal pageSum;
    for (int n = 50; n <= 98; ++n) {
        if (n % 3 != 0)
            pageSum += text::Decimal(n) + dec("0.50");
    }
    // A sum in the page footer covers the rows of its own page only. Of rows 50 to 98, 33 carry a
    // debit: their numbers add up to 2,450 and the halves to 16.50, so page 2 shows 2,466.50,
    // without the debits of page 1.
    EXPECT_TRUE(second.contains(QStringLiteral("Suma página ") +
                                formatValue(pageSum, 2, QStringLiteral("999,999.99"))));
    EXPECT_TRUE(document.pageText(2).contains(QStringLiteral("Página 3 de 3")));
}

TEST_F(ReportLayout, UnknownFieldPrintsBlankAndTheRestPrints) {
    const Document document = layoutReport(parsed(kPaged), {ledgerSet(1, 3), varSet()});
    ASSERT_EQ(document.pageCount(), 1);
    // The unknown field's column leaves no line at all. Row 3 has no debit, and "@Z" prints zero
    // as blank, so the footer follows its number directly; the sum is 1.50 + 2.50 = 4.00.
    EXPECT_EQ(document.pageText(0),
              QStringLiteral("COMERCIAL ANDINA S.A.C.\n1041101\n1\n1.50\n1041101\n2\n2.50\n"
                             "1041101\n3\nSuma página 4.00\nPágina 1 de 1"));
    // The three rows all ask for the missing field, but it is reported once, not once per row.
    ASSERT_EQ(document.warnings.size(), 1);
    EXPECT_TRUE(document.warnings[0].contains(QStringLiteral("\"noexiste\"")));
}

TEST_F(ReportLayout, GroupsPrintHeadersFootersSumsAndOutline) {
    const Document document = layoutReport(parsed(R"(<report version="1">
  <group field="cuenta" outline="[data.cuenta] [data.nombre]">
    <group-header height="6"><text x="0" w="80">Cuenta [data.cuenta]</text></group-header>
    <group-footer height="6"><text x="0" w="80">Total [sum(data.debe)] [sum(data.haber)]</text></group-footer>
  </group>
  <detail height="5"><text x="0" w="30">[data.vou]</text></detail>
  <summary height="6"><text x="0" w="80">General [sum(data.debe)] [sum(data.haber)]</text></summary>
</report>)"),
                                           {ledgerSet(2, 3), varSet()});
    // A group's sums start again with each account while the summary's run over all rows. Account
    // 1 has debits 1.50 + 2.50 = 4.00 and account 2 has 4.50 + 5.50 = 10.00, together 14.00; rows
    // 3 and 6 credit 10 each.
    EXPECT_EQ(document.pageText(0), QStringLiteral("Cuenta 1041101\n1\n2\n3\nTotal 4.00 10.00\n"
                                                   "Cuenta 1041102\n4\n5\n6\nTotal 10.00 10.00\n"
                                                   "General 14.00 20.00"));
    ASSERT_EQ(document.outline.size(), 2u);
    // The entry's text comes from the group's outline attribute, not from what its header prints.
    EXPECT_EQ(document.outline[1].text, QStringLiteral("1041102 Banco cuenta 2"));
    EXPECT_EQ(document.outline[1].page, 0);
}

TEST_F(ReportLayout, EmptyDataIsOnePageWithHeadersAndSummary) {
    const Document document = layoutReport(parsed(R"(<report version="1">
  <title height="8"><text x="0" w="100">[var.titulo1]</text></title>
  <column-header height="6"><text x="0" w="30">Cuenta</text></column-header>
  <detail height="5"><text x="0" w="30">[data.cuenta]</text></detail>
  <summary height="6"><text x="0" w="60">Total: [sum(data.debe)]</text><text x="60" w="30">[sum(data.debe)|@Z 999.99]</text></summary>
</report>)"),
                                           {ledgerSet(0, 0), varSet()});
    ASSERT_EQ(document.pageCount(), 1);
    // With no rows the detail band is left out, but the sums still have a value, zero: it prints
    // as "0.00" without a picture, and as nothing under "@Z", so the second summary text adds no
    // line.
    EXPECT_EQ(document.pageText(0), QStringLiteral("MOVIMIENTOS POR CUENTA\nCuenta\nTotal: 0.00"));
    // A template without bands, as when the template file is missing: one blank page.
    const Document blank = layoutReport(ReportTemplate{}, {ledgerSet(1, 5), varSet()});
    ASSERT_EQ(blank.pageCount(), 1);
    // The five rows of data make no difference: without a detail band there is nothing to print
    // them with.
    EXPECT_TRUE(blank.pages[0].elements.empty());
}

TEST_F(ReportLayout, LongTextsOfARowWrapHeadersAreCutAmountsPrintWhole) {
    DataSet data = ledgerSet(2, 1);
    const QString glosa = QStringLiteral("Pago de la factura 001-000123 del proveedor Distribuidora del Sur");
    // Column 4 is glosa and column 5 is debe, the two fields the template below prints.
    data.rows[0][4] = glosa;
    data.rows[0][5] = text::Decimal(123456789);
    const Document document = layoutReport(parsed(R"(<report version="1">
  <page-header height="6"><text x="0" w="25">[var.var30] y una cola que no cabe en la cabecera</text></page-header>
  <detail height="5">
    <text x="0" w="25" padding="0.5">[data.glosa]</text>
    <text x="30" w="12" align="right" format="@Z 999,999,999.99">[data.debe]</text>
  </detail>
</report>)"),
                                           {data, varSet()});
    ASSERT_EQ(document.pageCount(), 1);
    const auto& elements = document.pages[0].elements;
    TextMeasurer measurer;
    // A header's text is cut to its box.
    const QString header = elements[0].text;
    EXPECT_GT(header.size(), 5);
    // The limit is the 25 mm box less 0.5 mm of padding on either side; the same 24 mm hold for
    // the wrapped column below.
    EXPECT_LE(measurer.width(document.fonts[0], header), 24.0);
    EXPECT_FALSE(header.endsWith(QStringLiteral("cabecera")));
    // A row's text runs on below its box, whole, each line in the column's width.
    QStringList lines;
    std::size_t i = 1;
    // Element 0 is the page header, so the lines of the first row start at 1. The amount's box
    // begins 30 mm further right than the wrapped column, so the loop stops there and leaves i on
    // the amount.
    for (; i < elements.size() && elements[i].rect.left() < 12; ++i) {
        EXPECT_LE(measurer.width(document.fonts[0], elements[i].text), 24.0)
            << elements[i].text.toStdString();
        lines << elements[i].text;
    }
    EXPECT_GT(lines.size(), 1);
    // Each break takes the place of one blank, so joining the lines with blanks must give back the
    // whole text.
    EXPECT_EQ(lines.join(u' '), glosa);
    // Line l is element l + 1, because the header comes first; each line must lie lower than the
    // one before.
    for (qsizetype l = 1; l < lines.size(); ++l)
        EXPECT_GT(elements[static_cast<std::size_t>(l) + 1].rect.top(),
                  elements[static_cast<std::size_t>(l)].rect.top());
    // An amount is never cut nor hidden: it prints whole, past its box.
    ASSERT_LT(i, elements.size());
    EXPECT_EQ(elements[i].text, QStringLiteral("123,456,789.00"));
    EXPECT_GT(measurer.width(document.fonts[0], elements[i].text), 12.0);
    // The next row starts below the last line of the first.
    ASSERT_GT(elements.size(), i + 1);
    // Element i - 1 is the last wrapped line and i + 1 the first text of the next row. The small
    // tolerance absorbs rounding in the added heights.
    EXPECT_GE(elements[i + 1].rect.top() + 1e-6, elements[i - 1].rect.bottom());
}

// A wrapped text breaks at blanks, keeps its indentation on every line and loses nothing; a word wider
// than the column breaks where it must.
TEST_F(ReportLayout, WrappedLinesKeepTheIndentAndEveryCharacter) {
    TextMeasurer measurer;
    const FontFace face{QStringLiteral("Calibri"), 7.5};
    const QStringList lines = measurer.wrap(face, QStringLiteral("   COMPRA DE MERCADERIAS NACIONALES"), 20);
    ASSERT_GT(lines.size(), 1);
    QStringList words;
    for (const QString& line : lines) {
        // Exactly three blanks: fewer would lose the indentation, and a fourth would be a blank
        // left over from the break.
        EXPECT_TRUE(line.startsWith(QStringLiteral("   ")) && !line.startsWith(QStringLiteral("    ")))
            << line.toStdString();
        EXPECT_LE(measurer.width(face, line), 20.0) << line.toStdString();
        words << line.trimmed();
    }
    EXPECT_EQ(words.join(u' '), QStringLiteral("COMPRA DE MERCADERIAS NACIONALES"));
    // There is no blank to break at, so the pieces are joined with nothing between them, and every
    // character must still be there.
    const QStringList pieces = measurer.wrap(face, QStringLiteral("F001-00000000000000001234"), 8);
    EXPECT_GT(pieces.size(), 1);
    EXPECT_EQ(pieces.join(QString()), QStringLiteral("F001-00000000000000001234"));
    EXPECT_EQ(measurer.wrap(face, QStringLiteral("CAJA"), 30), QStringList{QStringLiteral("CAJA")});
}

// A text item with a format prints each value as the grid's cell shows it, without the blanks that place it.
TEST_F(ReportLayout, FormattedItemsPrintAsTheGridShows) {
    for (const auto& c : tandoril::testing::pictureCases()) {
        SCOPED_TRACE(std::string(c.picture) + " -> " + c.shown);
        // The field's kind follows from the type the case's value holds; whatever is not text,
        // number or date counts as logical.
        const FieldKind kind = std::visit(
            [](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, QString>)
                    return FieldKind::Text;
                else if constexpr (std::is_same_v<T, text::Decimal>)
                    return FieldKind::Number;
                else if constexpr (std::is_same_v<T, QDate>)
                    return FieldKind::Date;
                else
                    return FieldKind::Logical;
            },
            c.value);
        DataSet data;
        data.name = QStringLiteral("data");
        data.fields = {{QStringLiteral("v"), kind, 17, tandoril::testing::kCaseNumberField.decimals}};
        data.rows = {{tandoril::testing::heldValue(c)}};
        // The bars keep the item from being empty when the value prints blank, and they expose
        // blanks left at either end of it. The picture goes into the attribute as it is, so a new
        // case's picture must not hold a double quote, an ampersand or a less-than sign.
        const QByteArray xml = QStringLiteral(R"(<report version="1"><detail height="5">)"
                                              R"(<text x="0" w="190" format="%1">|[data.v]|</text>)"
                                              R"(</detail></report>)")
                                   .arg(QString::fromLatin1(c.picture))
                                   .toUtf8();
        const Document document = layoutReport(parsed(xml), {data, varSet()});
        ASSERT_EQ(document.pageCount(), 1);
        ASSERT_EQ(document.pages[0].elements.size(), 1u);
        EXPECT_EQ(document.pages[0].elements[0].text, u'|' + QString::fromUtf8(c.shown).trimmed() + u'|');
    }
}

// One value with the picture it is formatted by and the text expected. decimals belongs to the
// field and counts when the picture is empty: 15.5 with 2 decimals gives "15.50". A numeric
// picture brings its own, so 12.3456 under "99.999" gives "12.346" although the field has 2.
struct FormatCase {
    Value value;
    int decimals;
    const char* picture;
    const char* shown;
};

TEST(ReportFormat, FollowsThePictures) {
    // Rounding comes before the test for zero: 0.004 becomes 0.00, which "@Z" then blanks. It may
    // also carry into a new digit: 999.995 without decimals gives "1,000". A picture too narrow
    // for its number widens instead of cutting it, as 1234567 under "99,999" shows. A zero before
    // the point prints only if the picture has a place for it, so ".99" gives ".50". Texts lose
    // their trailing blanks, and a null date prints nothing.
    const FormatCase cases[] = {
        {dec("1234567.891"), 2, "@Z 999,999,999.99", "1,234,567.89"},
        {dec("-1234.5"), 2, "@Z 999,999,999.99", "-1,234.50"},
        {dec("0.004"), 2, "@Z 999,999,999.99", ""},
        {dec("0"), 2, "999,999.99", "0.00"},
        {dec("0.5"), 2, "999,999.99", "0.50"},
        {dec("0.5"), 2, ".99", ".50"},
        {dec("1.5"), 2, "999999999999999.99999999999999999999", "1.50000000000000000000"},
        {dec("999.995"), 2, "@Z 999,999,999", "1,000"},
        {dec("1234567"), 2, "@Z 99,999", "1,234,567"},
        {dec("-999"), 2, "999", "-999"},
        {dec("12.3456"), 2, "99.999", "12.346"},
        {dec("15.5"), 2, "", "15.50"},
        {dec("0"), 2, "@Z", ""},
        {dec("7"), 0, "", "7"},
        {QStringLiteral("Banco  "), 0, "", "Banco"},
        {QStringLiteral("señor"), 0, "@!", "SEÑOR"},
        {QDate(2024, 3, 9), 0, "", "09/03/2024"},
        {QDate(), 0, "", ""},
        {true, 0, "", "S"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.picture);
        // The picture is read as Latin-1 and the expected text as UTF-8, since only the latter
        // holds letters beyond ASCII, such as the one in "SEÑOR".
        EXPECT_EQ(formatValue(c.value, c.decimals, QString::fromLatin1(c.picture)),
                  QString::fromUtf8(c.shown));
    }
}

} // namespace
} // namespace tandoril::report::testing
