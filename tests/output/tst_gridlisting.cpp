// The grid's own listing printed to a PDF: its words read back as printed.
#include "output/brwbtnbar.h"
#include "platform/gui/gridtest.h"
#include "platform/gui/gridview.h"

#include <QPrinter>
#include <QProcess>
#include <QTableView>

using namespace tandoril;

// The fixture supplies the work area ws with its table, addRows to fill it and path for files of
// the test.
class GridListing : public tandoril::testing::GridTest {};

TEST_F(GridListing, TextOfThePdfReadsAsPrinted) {
    addRows({{"5901", "Utilidad/Pérdida del ejercicio", "2250", "0"},
             {"5902", "Setiembre affiche", "-5.5", "0"}});
    gui::GridView grid(
        ws, QStringLiteral("tmpsbco"),
        {{"cuenta", "Cuenta"}, {"nombre", "Nombre"}, {"montos", "Monto S/", {}, "@Z 999,999.99"}},
        gui::GridStyle{}, 1);
    // A face with ligatures (ti, ff, fi) as the users' list fonts have.
    for (const char* family : {"Calibri", "DejaVu Serif"}) {
        SCOPED_TRACE(family);
        grid.table().setFont(QFont(QString::fromLatin1(family), 10));
        const QString pdf = path(QStringLiteral("listado.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The painting must be finished when this returns: the printer is still alive while
        // pdftotext reads the file.
        output::paintGridListing(grid, QStringLiteral("PLAN DE CUENTAS"), printer);
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(reader.waitForFinished());
        const QString text = QString::fromUtf8(reader.readAllStandardOutput());
        // "Setiembre" and "affiche" hold the letter pairs that a font may join into one glyph. If
        // the PDF did not map such a glyph back to its letters, the word would not be found.
        for (const char* word : {"Utilidad/Pérdida", "ejercicio", "Setiembre", "affiche", "PLAN DE CUENTAS"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << "\n" << text.toStdString();
    }
}
