// The preview and the designer offscreen: the preview's title, its buttons, page navigation, find, export
// to PDF and printing; the designer's field lists, its live preview after an edit and saving.
#include "reporttest.h"

#include "platform/report/designerdialog.h"
#include "platform/report/layout.h"
#include "platform/report/pageview.h"
#include "platform/report/previewdialog.h"
#include "support/recordingpresenter.h"
#include "support/smalldisk.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace tandoril::report::testing {
namespace {

const QString kTitle = QStringLiteral("Diseñador Veramix");

// The group on cuenta gives the preview one outline entry per account, and the name "Libro" comes
// back in the suggested PDF file name.
constexpr char kLedger[] = R"(<report version="1" name="Libro">
  <page-header height="10"><text x="0" w="100">[var.var30]</text></page-header>
  <group field="cuenta"><group-header height="6"><text x="0" w="80">Cuenta [data.cuenta]</text></group-header></group>
  <detail height="5"><text x="0" w="120">[data.glosa]</text></detail>
  <page-footer height="8"><text x="0" w="60">Página [page] de [pages]</text></page-footer>
</report>)";

// Lays out accounts times perAccount rows, numbered straight through: with (3, 40) the second
// account opens at row 41 and the third at row 81.
std::shared_ptr<const Document> ledgerDocument(int accounts, int perAccount) {
    return std::make_shared<const Document>(
        layoutReport(parsed(kLedger), {ledgerSet(accounts, perAccount), varSet()}));
}

class ReportDialogs : public ::testing::Test {
protected:
    void SetUp() override { guiApp(); }
    QTemporaryDir dir;
    // Declared before scoped, which is built on it: members are destroyed in reverse order, so the
    // presenter outlives the scope that refers to it.
    tandoril::testing::RecordingPresenter presenter;
    gui::ScopedPresenter scoped{presenter};
};

TEST_F(ReportDialogs, PreviewHasTheEngineButtonsAndNavigates) {
    PreviewDialog preview(ledgerDocument(3, 40));
    EXPECT_EQ(preview.windowTitle(), kTitle);
    for (const char* name : {"imprimir", "exportarPdf", "alejar", "acercar", "buscarSiguiente", "indice",
                             "primeraPagina", "paginaAnterior", "paginaSiguiente", "ultimaPagina"})
        EXPECT_NE(preview.findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
    ASSERT_NE(preview.findChild<QComboBox*>(QStringLiteral("zoom")), nullptr);
    // 120 rows of 5 mm make 600 mm, more than two A4 pages hold, so there is a first, a middle and
    // a last page to move between.
    const int pages = preview.document().pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("paginas"))->text(),
              QStringLiteral(" de %1 ").arg(pages));

    preview.findChild<QAction*>(QStringLiteral("ultimaPagina"))->trigger();
    // The view counts pages from 0 and the spin box from 1: on the last of 3 pages they read 2 and
    // 3.
    EXPECT_EQ(preview.pageView().page(), pages - 1);
    EXPECT_EQ(preview.findChild<QSpinBox*>(QStringLiteral("pagina"))->value(), pages);
    preview.findChild<QAction*>(QStringLiteral("paginaAnterior"))->trigger();
    EXPECT_EQ(preview.pageView().page(), pages - 2);
    preview.findChild<QSpinBox*>(QStringLiteral("pagina"))->setValue(1);
    EXPECT_EQ(preview.pageView().page(), 0);

    auto* zoom = preview.findChild<QComboBox*>(QStringLiteral("zoom"));
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    // QComboBox emits activated() only when the user picks an entry, not on setCurrentIndex(), so
    // the test sends it itself.
    emit zoom->activated(zoom->currentIndex());
    EXPECT_DOUBLE_EQ(preview.pageView().zoom(), 2);

    // The outline lists the groups; choosing one shows its page.
    auto* outline = preview.findChild<QTreeWidget*>(QStringLiteral("esquema"));
    ASSERT_EQ(outline->topLevelItemCount(), 3);
    emit outline->itemActivated(outline->topLevelItem(2), 0);
    EXPECT_EQ(preview.pageView().page(), preview.document().outline[2].page);
    // 80 rows, 400 mm, come before the third account, so its page cannot be the first. Without
    // this check the comparison above would also hold if the view and the outline both stayed at
    // 0.
    EXPECT_GT(preview.pageView().page(), 0);
}

TEST_F(ReportDialogs, FindGoesFromHitToHitAndSaysWhenNothingMatches) {
    PreviewDialog preview(ledgerDocument(3, 40));
    // "factura 1041" stands on the row of line 41, the first of the second account.
    ASSERT_TRUE(preview.findNext(QStringLiteral("FACTURA 1041")));
    // The search was made in capitals while the page has small letters, so the hit also shows that
    // case is ignored.
    const int page = preview.pageView().page();
    EXPECT_TRUE(preview.document().pageText(page).contains(QStringLiteral("factura 1041")));
    // The three account numbers begin with 10411, so this text stands in three group headers, and
    // asking twice must find a place both times.
    ASSERT_TRUE(preview.findNext(QStringLiteral("Cuenta 10411")));
    ASSERT_TRUE(preview.findNext(QStringLiteral("Cuenta 10411")));
    EXPECT_FALSE(preview.findNext(QStringLiteral("no está en el reporte")));
    EXPECT_EQ(preview.statusText(), QStringLiteral("No se encontró \"no está en el reporte\"."));
}

TEST_F(ReportDialogs, ExportsPdfAndPrintsThroughTheirHandlers) {
    PreviewDialog preview(ledgerDocument(1, 10));
    // The name has no extension, yet the file is read back as "libro.pdf": the export must add the
    // suffix to a chosen name that lacks it.
    const QString pdf = dir.filePath(QStringLiteral("libro"));
    preview.setPdfFileChooser([&](QWidget*, const QString& suggested) {
        EXPECT_TRUE(suggested.endsWith(QStringLiteral("Libro.pdf")));
        return pdf;
    });
    preview.findChild<QAction*>(QStringLiteral("exportarPdf"))->trigger();
    EXPECT_TRUE(pdfText(pdf + QStringLiteral(".pdf")).contains(QStringLiteral("Cuenta 1041101")));
    EXPECT_TRUE(preview.statusText().contains(QStringLiteral("libro.pdf")));

    // The folder "no/hay" does not exist, so the write fails. The single box expected below also
    // shows that the successful export before it raised none.
    preview.setPdfFileChooser(
        [&](QWidget*, const QString&) { return dir.filePath(QStringLiteral("no/hay/x.pdf")); });
    preview.exportPdf();
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_TRUE(presenter.shown[0].text.contains(QStringLiteral("no/hay/x.pdf")));

    // Starts at 0, so the 1 expected below proves that the handler ran; ten rows of 5 mm fit one
    // page.
    int printed = 0;
    preview.setPrintHandler([&](const Document& document, QWidget*) {
        printed = document.pageCount();
        return PrintOutcome{PrintOutcome::Kind::Printed, QStringLiteral("Enviado.")};
    });
    preview.findChild<QAction*>(QStringLiteral("imprimir"))->trigger();
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(preview.statusText(), QStringLiteral("Enviado."));
}

TEST_F(ReportDialogs, DesignerListsFieldsAndPreviewsEdits) {
    const QString path = dir.filePath(QStringLiteral("reportes/nuevo.fr3"));
    // The field tree follows this order: "data" is its first top-level item and "var" the second.
    auto data = std::make_shared<const DataSets>(DataSets{ledgerSet(1, 3), varSet()});
    DesignerDialog designer(path, QStringLiteral("reportes/nuevo.fr3"), data);
    EXPECT_EQ(designer.windowTitle(), kTitle);
    auto* fields = designer.findChild<QTreeWidget*>(QStringLiteral("campos"));
    ASSERT_EQ(fields->topLevelItemCount(), 2);
    EXPECT_EQ(fields->topLevelItem(0)->text(0), QStringLiteral("data"));
    EXPECT_EQ(fields->topLevelItem(0)->childCount(), 7);
    // The second column gives a field's type as letter, width and decimals: a number of width 17
    // with 2 decimals reads "N 17.2".
    EXPECT_EQ(fields->topLevelItem(0)->child(5)->text(1), QStringLiteral("N 17.2"));
    EXPECT_EQ(fields->topLevelItem(1)->child(1)->text(0), QStringLiteral("var30"));

    // A missing template starts as an empty page.
    ASSERT_NE(designer.document(), nullptr);
    EXPECT_TRUE(designer.document()->pages.at(0).elements.empty());

    // Double-clicking a field puts it into the text; the preview follows the edit.
    QString text = designer.templateText();
    // Relies on the empty template's text holding a closing report tag; without one the
    // replacement would do nothing and the checks below would fail.
    text.replace(
        QStringLiteral("</report>"),
        QStringLiteral("<detail height=\"5\"><text x=\"0\" w=\"80\">Glosa: </text></detail>\n</report>"));
    designer.setTemplateText(text);
    auto* editor = designer.findChild<QPlainTextEdit*>(QStringLiteral("plantilla"));
    QTextCursor cursor = editor->textCursor();
    // This is right behind "Glosa: ", where the double-clicked field must land. The position is
    // counted in text, so the editor must hold exactly that text.
    cursor.setPosition(static_cast<int>(text.indexOf(QStringLiteral("</text>"))));
    editor->setTextCursor(cursor);
    emit fields->itemDoubleClicked(fields->topLevelItem(0)->child(4), 0);
    EXPECT_TRUE(designer.isModified());
    designer.refresh();
    EXPECT_TRUE(designer.document()->pageText(0).startsWith(QStringLiteral("Glosa: Pago de factura 1001")));

    // A fault shows in the status line; the preview keeps the last good layout.
    editor->setPlainText(
        designer.templateText().replace(QStringLiteral("height=\"5\""), QStringLiteral("alto=\"5\"")));
    designer.refresh();
    EXPECT_TRUE(designer.statusText().contains(QStringLiteral("atributo desconocido \"alto\"")))
        << designer.statusText().toStdString();
    EXPECT_TRUE(designer.document()->pageText(0).startsWith(QStringLiteral("Glosa:")));
}

TEST_F(ReportDialogs, DesignerSavesWholeAndAsksBeforeLosingChanges) {
    const QString path = dir.filePath(QStringLiteral("reportes/libro.fr3"));
    DesignerDialog designer(path, QStringLiteral("reportes/libro.fr3"), nullptr);
    auto* editor = designer.findChild<QPlainTextEdit*>(QStringLiteral("plantilla"));
    // Replacing the selection counts as an edit, whereas QPlainTextEdit::setPlainText() would
    // reset the undo history and the document's modified mark.
    editor->selectAll();
    editor->insertPlainText(QString::fromUtf8(kLedger)); // typed, as a user would
    presenter.answers = {1};                             // "Yes": save the changes
    designer.reject();
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::YesNo);
    EXPECT_TRUE(loadTemplate(path).ok());
    EXPECT_FALSE(designer.isModified());

    // A damaged file opens with its text and the fault, to be mended.
    QFile file(path);
    // Opening a file does not create folders, so this also depends on the "reportes" folder that
    // the save above had to make.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<report version=\"1\">\n<detail>");
    file.close();
    DesignerDialog mending(path, QStringLiteral("reportes/libro.fr3"), nullptr);
    EXPECT_TRUE(mending.templateText().startsWith(QStringLiteral("<report version=\"1\">")));
    EXPECT_TRUE(mending.statusText().contains(QStringLiteral("\"reportes/libro.fr3\" está dañada")));
    // Saving a template that still has faults asks first; "No" (the default) leaves the file as it was.
    mending.findChild<QPlainTextEdit*>(QStringLiteral("plantilla"))
        ->appendPlainText(QStringLiteral("<!-- -->"));
    EXPECT_FALSE(mending.save());
    // The buttons are the other way round from the YesNo box asked on closing, so that "No" is the
    // default here. That first question is still in the list, hence back().
    EXPECT_EQ(presenter.shown.back().kind, gui::BoxKind::NoYes);
}

// A template saved on a full disk is refused with the reason, and the file stays as it was.
TEST_F(ReportDialogs, DesignerSaveOnAFullDiskKeepsTheTemplate) {
    tandoril::testing::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.error.toStdString();
    const QString path = disk.filePath(QStringLiteral("libro.fr3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kLedger);
    file.close();
    // Filled only after the old template is written, so that the save is the step that runs out of
    // room.
    ASSERT_TRUE(disk.fill());
    DesignerDialog designer(path, QStringLiteral("reportes/libro.fr3"), nullptr);
    // The 8000 blanks make the new text many times longer than the old file, so it needs space the
    // disk does not have.
    designer.findChild<QPlainTextEdit*>(QStringLiteral("plantilla"))
        ->appendPlainText(QStringLiteral("<!-- otra -->") + QString(8000, u' '));
    EXPECT_FALSE(designer.save());
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::Stop);
    // The message names the template by the dialog's second argument, not by the path on the small
    // disk.
    EXPECT_TRUE(presenter.shown[0].text.contains(QStringLiteral("reportes/libro.fr3")));
    EXPECT_TRUE(presenter.shown[0].text.contains(QStringLiteral("no queda espacio en el disco")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(kLedger));
    // After a failed save the text still counts as unsaved, so closing the designer would not drop
    // it silently.
    EXPECT_TRUE(designer.isModified());
}

} // namespace
} // namespace tandoril::report::testing
