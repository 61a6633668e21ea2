// A template rendered to PDF: the header from "var", the column headings, the group and grand sums and
// the page numbers come out as text in the file, with as many pages as the layout made.
#include "reporttest.h"

#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "support/smalldisk.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tandoril::report::testing {
namespace {

class ReportPdf : public ::testing::Test {
protected:
    void SetUp() override { guiApp(); }
    QTemporaryDir dir;
};

TEST_F(ReportPdf, ShipsHeaderSumsAndPageCount) {
    const TemplateResult loaded = loadTemplate(sourceFile(QStringLiteral("install/reportes/prueba.fr3")));
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
    const Document document = layoutReport(*loaded.report, {ledgerSet(3, 40), varSet()});
    ASSERT_GE(document.pageCount(), 3);
    EXPECT_TRUE(document.warnings.isEmpty()) << document.warnings.join(u'\n').toStdString();

    const QString pdf = dir.filePath(QStringLiteral("prueba.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(document, pdf, &error)) << error.toStdString();
    EXPECT_EQ(pdfPages(pdf), document.pageCount());

    const QString text = pdfText(pdf);
    const QString firstPage = text.section(u'\f', 0, 0);
    for (const char* expected : {"COMERCIAL ANDINA S.A.C.", "R.U.C.: 20512345678", "Av. Los Próceres 1450",
                                 "MOVIMIENTOS POR CUENTA AL MES DE MARZO", "Fecha", "Glosa", "Debe", "Haber",
                                 "Cuenta 1041101", "01/03/2024"})
        EXPECT_TRUE(firstPage.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(firstPage.contains(QStringLiteral("Página 1 de %1").arg(document.pageCount())));
    // Account 1: lines 1 to 40, debits n.50 except every third line, which credits 10.
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("Total cuenta 1041101\\s+560.50\\s+130.00"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("TOTAL GENERAL\\s+4,840.00\\s+400.00"))));
    const QString lastPage = text.section(u'\f', document.pageCount() - 1, document.pageCount() - 1);
    EXPECT_TRUE(lastPage.contains(QStringLiteral("Página %1 de %1").arg(document.pageCount())));
}

// A total wider than its picture and its box prints whole: no asterisks, no digit cut off.
TEST_F(ReportPdf, LargeTotalPrintsWhole) {
    DataSet data;
    data.name = QStringLiteral("data");
    data.fields = {{QStringLiteral("monto"), FieldKind::Number, 17, 2}};
    data.rows = {{dec("-100000000.12")}, {dec("-23456789")}};
    const Document document = layoutReport(parsed(R"(<report version="1">
  <summary height="6">
    <text x="0" w="40">TOTAL GENERAL</text>
    <text x="70" w="18" align="right" format="@Z 99,999,999.99">[sum(data.monto)]</text>
  </summary>
</report>)"),
                                           {data, varSet()});
    const QString pdf = dir.filePath(QStringLiteral("total.pdf"));
    ASSERT_TRUE(writePdf(document, pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("TOTAL GENERAL\\s+-123,456,789.12"))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u'*'));

    // The leading digits are drawn left of the box, not clipped away by it (the PDF's text layer keeps
    // clipped text, so the page is looked at as painted).
    ASSERT_EQ(document.pages[0].elements.size(), 2u);
    const QRectF box = document.pages[0].elements[1].rect;
    constexpr double kPixelsPerMm = 8;
    QImage page(qRound(document.width * kPixelsPerMm), qRound(document.height * kPixelsPerMm),
                QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        paintPage(painter, document, 0, kPixelsPerMm);
    }
    int inked = 0;
    for (int y = qRound(box.top() * kPixelsPerMm); y < qRound(box.bottom() * kPixelsPerMm); ++y)
        for (int x = qRound((box.left() - 5) * kPixelsPerMm); x < qRound(box.left() * kPixelsPerMm); ++x)
            inked += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(inked, 0);
}

// Words that the faces of the templates draw with ligatures ("ti", "fi", "ffl") come out of the PDF as
// printed, in every face a template may name.
TEST_F(ReportPdf, TextOfThePdfReadsAsPrinted) {
    const QStringList words = {QStringLiteral("Utilidad/Pérdida"), QStringLiteral("Setiembre"),
                               QStringLiteral("oficina"),          QStringLiteral("afluencia"),
                               QStringLiteral("Gráfico"),          QStringLiteral("Rectificación")};
    QString texts;
    int y = 0;
    for (const char* face : {"Calibri", "Arial", "Courier New", "Times New Roman", "Segoe UI Light"})
        for (const char* bold : {"false", "true"}) {
            texts +=
                QStringLiteral("    <text x=\"0\" y=\"%1\" w=\"190\" font=\"%2\" bold=\"%3\">%4</text>\n")
                    .arg(y)
                    .arg(QString::fromLatin1(face), QString::fromLatin1(bold), words.join(u' '));
            y += 6;
        }
    const Document document = layoutReport(
        parsed(QStringLiteral("<report version=\"1\">\n  <title height=\"%1\">\n%2  </title>\n</report>")
                   .arg(y)
                   .arg(texts)
                   .toUtf8()),
        {});
    const QString pdf = dir.filePath(QStringLiteral("palabras.pdf"));
    ASSERT_TRUE(writePdf(document, pdf));
    const QStringList lines = pdfText(pdf).split(u'\n', Qt::SkipEmptyParts);
    int checked = 0;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        ++checked;
        EXPECT_EQ(line.simplified(), words.join(u' ')) << line.toStdString();
    }
    EXPECT_EQ(checked, 10);
}

TEST_F(ReportPdf, UnwritableFolderIsReportedAndLeavesNoFile) {
    const Document document = layoutReport(parsed("<report version=\"1\"/>"), {});
    const QString pdf = dir.filePath(QStringLiteral("no/existe/reporte.pdf"));
    QString error;
    EXPECT_FALSE(writePdf(document, pdf, &error));
    EXPECT_TRUE(error.contains(pdf)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// A PDF that does not fit the disk is refused with its reason; the earlier file of the name stays.
TEST_F(ReportPdf, FullDiskKeepsTheEarlierFile) {
    tandoril::testing::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.error.toStdString();
    const TemplateResult loaded = loadTemplate(sourceFile(QStringLiteral("install/reportes/prueba.fr3")));
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
    const Document document = layoutReport(*loaded.report, {ledgerSet(3, 40), varSet()});
    const QString pdf = disk.filePath(QStringLiteral("reporte.pdf"));
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("%PDF anterior");
    earlier.close();
    ASSERT_TRUE(disk.fill(4));
    QString error;
    EXPECT_FALSE(writePdf(document, pdf, &error));
    EXPECT_EQ(error,
              QStringLiteral("No se pudo escribir el archivo %1: no queda espacio en el disco.").arg(pdf));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("%PDF anterior"));
    EXPECT_EQ(disk.entries(), (QStringList{"relleno", "reporte.pdf"}));
}

} // namespace
} // namespace tandoril::report::testing
