// Reading templates: a good file gives its bands, items and bindings; a damaged or foreign file gives a
// Spanish message that names the file (and the line), never a half-read template.
#include "reporttest.h"

namespace tandoril::report::testing {
namespace {

// The tests drive the template reader at three levels: parseSegments on the text of a single item,
// parsed and parseTemplate on a whole template held in memory, and loadTemplate on a path. Good
// input is checked through the resulting object tree, from report to band to item to segment. Bad
// input runs as a table of BadTemplate rows through one loop, so a new case needs only a new row.
// A refusal is expected as a TemplateResult whose ok() is false and whose error is a finished
// sentence for the user. The tests share no state and can run in any order.
TEST(ReportTemplate, ReadsBandsGroupsAndItems) {
    const ReportTemplate report = parsed(R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" name="Saldos">
  <page size="A4" orientation="landscape" margins="12" margin-left="20" font="Arial" font-size="8"/>
  <page-header height="20">
    <text x="0" y="0" w="100" h="6" bold="true" font-size="12">[var.var30]</text>
    <line x1="0" y1="19" x2="277" y2="19" width="0.4"/>
  </page-header>
  <group field="cuenta" outline="[data.cuenta] [data.nombre]">
    <group-header height="6"><text x="0" w="80">Cuenta [data.cuenta]</text></group-header>
    <group-footer height="6"><text x="100" w="30" align="right" format="@Z 999,999.99">[sum(data.monto)]</text></group-footer>
  </group>
  <detail height="5">
    <text x="0" w="30">[data.cuenta]</text>
    <box x="30" y="0" w="40" h="5" fill="#eeeeee" border="top bottom"/>
  </detail>
  <page-footer height="8"><text x="200" w="77" align="right">Página [page] de [pages]</text></page-footer>
</report>)");
    EXPECT_EQ(report.name, QStringLiteral("Saldos"));
    EXPECT_TRUE(report.page.landscape);
    // A4 is 210 by 297 mm, so landscape makes the long side the width.
    EXPECT_DOUBLE_EQ(report.page.width(), 297);
    // A margin given for one side wins over the general one: left takes 20 while top keeps the 12
    // of margins.
    EXPECT_DOUBLE_EQ(report.page.marginLeft, 20);
    EXPECT_DOUBLE_EQ(report.page.marginTop, 12);
    // This has to be an ASSERT: the lines below dereference these bands, and an EXPECT would carry
    // on into a missing one.
    ASSERT_TRUE(report.pageHeader && report.detail && report.pageFooter);
    EXPECT_FALSE(report.title || report.columnHeader || report.summary);
    ASSERT_EQ(report.pageHeader->items.size(), 2u);
    const Item& company = report.pageHeader->items[0];
    EXPECT_EQ(company.font.family, QStringLiteral("Arial"));
    // An item's own font attributes replace the page's one by one: the size is 12 instead of 8,
    // while the family still comes from the page.
    EXPECT_DOUBLE_EQ(company.font.points, 12);
    EXPECT_TRUE(company.font.bold);
    // A text that is nothing but a placeholder gives exactly one segment, with no empty literal
    // before or after it.
    ASSERT_EQ(company.segments.size(), 1u);
    EXPECT_EQ(company.segments[0].kind, Segment::Kind::Field);
    EXPECT_EQ(company.segments[0].dataSet, DataSetId::Var);
    EXPECT_EQ(report.pageHeader->items[1].kind, Item::Kind::Line);
    // The file gives a line by its two ends, the item holds its extent: from x1 0 to x2 277 is a
    // width of 277.
    EXPECT_DOUBLE_EQ(report.pageHeader->items[1].w, 277);

    ASSERT_EQ(report.groups.size(), 1u);
    EXPECT_EQ(report.groups[0].field, QStringLiteral("cuenta"));
    ASSERT_TRUE(report.groups[0].header && report.groups[0].footer);
    const Item& sum = report.groups[0].footer->items[0];
    EXPECT_EQ(sum.align, HAlign::Right);
    // A format attribute belongs to the item, whereas a picture written after a bar inside the
    // brackets belongs to that segment.
    EXPECT_EQ(sum.picture, QStringLiteral("@Z 999,999.99"));
    EXPECT_EQ(sum.segments[0].kind, Segment::Kind::Sum);
    // An item's height defaults to the rest of its band; a box gets its border sides.
    EXPECT_DOUBLE_EQ(report.detail->items[0].h, 5);
    // The second and fourth flags are the top and bottom sides; sides the attribute does not name
    // stay false.
    EXPECT_EQ(report.detail->items[1].borders, (Borders{false, true, false, true}));
    EXPECT_EQ(report.detail->items[1].fill, QColor(0xee, 0xee, 0xee));
}

TEST(ReportTemplate, SplitsTextIntoLiteralsAndPlaceholders) {
    const std::vector<Segment> segments = parseSegments(
        QStringLiteral("Total [US$] [sum( data.Debe )] de [DATA.cuenta | @!] pág. [page]/[pages] [otro.x]"));
    // Literals and placeholders alternate here: even indexes are text (2 is " de ", 6 is "/"), odd
    // ones are placeholders.
    ASSERT_EQ(segments.size(), 9u);
    // Brackets that hold no known placeholder stay in the literal, joined to the text around them,
    // so [US$] does not start a segment.
    EXPECT_EQ(segments[0].text, QStringLiteral("Total [US$] "));
    EXPECT_EQ(segments[1].kind, Segment::Kind::Sum);
    // Only the field name is kept: the data set prefix and the inner blanks go, the capital letter
    // stays.
    EXPECT_EQ(segments[1].text, QStringLiteral("Debe"));
    EXPECT_EQ(segments[3].kind, Segment::Kind::Field);
    // The data set's name is matched whatever its case.
    EXPECT_EQ(segments[3].dataSet, DataSetId::Data);
    EXPECT_EQ(segments[3].picture, QStringLiteral("@!"));
    EXPECT_EQ(segments[5].kind, Segment::Kind::Page);
    EXPECT_EQ(segments[7].kind, Segment::Kind::Pages);
    EXPECT_EQ(segments[8].text, QStringLiteral(" [otro.x]"));
}

// One row of the refusal table. The strings are UTF-8, and a text ends at its first zero byte
// because the loop measures it with strlen.
struct BadTemplate {
    const char* what;
    const char* text;
    const char* message; // part of the message after the file's name
};

TEST(ReportTemplate, DamagedOrForeignFilesAreRefusedWithTheirName) {
    // Rows without a page element are read with the default page, which is what the 400 high band
    // is measured against. The nan rows matter because NaN makes every ordered comparison false,
    // so a check such as "less than zero" alone would let it pass.
    const BadTemplate cases[] = {
        {"empty", "   \n", "está vacía"},
        {"binary", "\x89PNG\r\n\x1a\n\x00\x01garbage", "no tiene un formato conocido"},
        {"another engine's template",
         "<?xml version=\"1.0\"?><TfrxReport Version=\"6\"><TfrxReportPage/></TfrxReport>",
         "no tiene un formato conocido"},
        {"later version", "<report version=\"2\"/>", "no tiene un formato conocido"},
        {"cut short", "<report version=\"1\">\n<detail height=\"5\">\n<text x=\"0\">[data.a]", "(línea 3)"},
        {"unclosed tag", "<report version=\"1\">\n<detail height=\"5\">\n</report>",
         "no es XML bien formado"},
        {"unknown band", "<report version=\"1\">\n<detalle height=\"5\"/>\n</report>",
         "elemento desconocido <detalle>"},
        {"misspelt attribute", "<report version=\"1\">\n<detail heigth=\"5\"/>\n</report>",
         "atributo desconocido \"heigth\" en <detail>"},
        {"missing height", "<report version=\"1\"><summary/></report>",
         "falta el atributo \"height\" en <summary>"},
        {"bad number", "<report version=\"1\"><detail height=\"cinco\"/></report>",
         "valor no válido \"cinco\""},
        {"not a number as a height", "<report version=\"1\"><detail height=\"nan\"/></report>",
         "valor no válido \"nan\" para el atributo \"height\""},
        {"not a number as a margin", "<report version=\"1\"><page margin-left=\"NaN\"/></report>",
         "valor no válido \"NaN\" para el atributo \"margin-left\""},
        {"infinite position",
         "<report version=\"1\"><detail height=\"5\"><text x=\"inf\">x</text></detail></report>",
         "valor no válido \"inf\" para el atributo \"x\""},
        {"not a number as a font size",
         "<report version=\"1\"><detail height=\"5\"><text font-size=\"-nan\">x</text></detail></report>",
         "valor no válido \"-nan\" para el atributo \"font-size\""},
        {"bad colour",
         "<report version=\"1\"><detail height=\"5\"><text fill=\"azulado\">x</text></detail></report>",
         "color no válido \"azulado\""},
        {"band twice", "<report version=\"1\"><detail height=\"5\"/><detail height=\"5\"/></report>",
         "<detail> aparece dos veces"},
        {"group without field", "<report version=\"1\"><group><group-header height=\"5\"/></group></report>",
         "necesita el atributo \"field\""},
        {"band taller than the page", "<report version=\"1\"><detail height=\"400\"/></report>", "más alta"},
        {"stray text", "<report version=\"1\"><detail height=\"5\">Hola</detail></report>",
         "texto suelto \"Hola\""},
    };
    for (const BadTemplate& bad : cases) {
        // The checks below do not stop the loop, so the trace is what tells which row failed.
        SCOPED_TRACE(bad.what);
        // The name serves only for the message; the content comes from the bytes.
        const TemplateResult result =
            parseTemplate(QByteArray(bad.text, static_cast<qsizetype>(std::strlen(bad.text))),
                          QStringLiteral("reportes/kvtbco.fr3"));
        EXPECT_FALSE(result.ok());
        // The opening is compared with its quotes and closing space, so the reason must follow the
        // name directly.
        EXPECT_TRUE(
            result.error.startsWith(QStringLiteral("La plantilla de reporte \"reportes/kvtbco.fr3\" ")))
            << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(bad.message))) << result.error.toStdString();
    }
}

TEST(ReportTemplate, ShippedTemplateAndNewTemplateRead) {
    EXPECT_TRUE(loadTemplate(sourceFile(QStringLiteral("install/reportes/prueba.fr3"))).ok());
    // The starting text for a new template has to satisfy the same parser as a file.
    EXPECT_TRUE(parseTemplate(newTemplateText().toUtf8(), QStringLiteral("nueva.fr3")).ok());
    // The second argument is the name shown to the user: the message carries it in place of the
    // path that was tried.
    const TemplateResult missing =
        loadTemplate(QStringLiteral("/no/existe.fr3"), QStringLiteral("reportes/x.fr3"));
    EXPECT_EQ(missing.error, QStringLiteral("No se puede leer la plantilla de reporte \"reportes/x.fr3\"."));
}

} // namespace
} // namespace tandoril::report::testing
