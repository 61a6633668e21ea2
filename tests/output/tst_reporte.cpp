// REPORTE over real local tables: the header row "var" for the application state, the two data sets, the
// table's index order, the preview or the designer by right 24, and the quiet and the loud failures (a
// table that cannot be opened prints nothing and says nothing; a damaged template says so and prints
// nothing; a missing template is an empty report).
#include "output/reporte.h"

#include "appstate/appstate.h"
#include "platform/report/designerdialog.h"
#include "platform/report/document.h"
#include "platform/report/previewdialog.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace tandoril::output {
namespace {

using xbase::FieldType;
using xbase::Workspace;

// Answers every modal window the call opens: `inspect` sees it, then it is closed. Stops with the test.
class ModalCatcher {
public:
    // REPORTE does not return while its dialog is open, so the answer has to come from a timer
    // that fires inside the dialog's own event loop. A fatal assertion in `inspect` leaves just
    // that callback; the dialog is still rejected and the call under test can return.
    explicit ModalCatcher(std::function<void(QDialog&)> inspect) : m_inspect(std::move(inspect)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null both when no modal window is up and when the modal window is not
            // a dialog; the tick then does nothing and the next one looks again.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            ++count;
            m_inspect(*dialog);
            dialog->reject();
        });
        m_timer.start();
    }
    int count = 0;

private:
    std::function<void(QDialog&)> m_inspect;
    // Declared after `m_inspect`, so the timer is destroyed first and no tick can reach a callback
    // that is already gone.
    QTimer m_timer;
};

// Fixture with a temporary installation: a data folder, a template folder and one work table.
// Tests usually call fill, then preview, then check the returned document, `modals` and
// `presenter.shown`.
class Reporte : public ::testing::Test {
protected:
    void SetUp() override {
        testing::guiApp();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("TANDO")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("reportes")));
        // Kept before the change, so that TearDown can go back to it.
        previousFolder = QDir::currentPath();
        // Templates are found relative to the current folder; the damaged-template test expects
        // the message to name "reportes/kvtmal.fr3" without the folder in front.
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        AppState& app = appState();
        app.TMPRUTA = dir.filePath(QStringLiteral("TANDO"));
        app.NOMCIA4 = QStringLiteral("2024");
        app.NOMCIA30 = QStringLiteral("COMERCIAL ANDINA S.A.C.");
        app.NOMCIA31 = QStringLiteral("Av. Los Próceres 1450");
        app.NOMCIA32 = QStringLiteral("Lima - Perú");
        app.NOMCIA33 = QStringLiteral("20512345678    ");
        app.MES = QStringLiteral("MARZO");
        // Fifty rights, all refused. With right 24 at 'N' REPORTE opens the preview; the designer
        // test switches that one character.
        app.W_DATOS = QString(50, u'N');
        table = app.TMPRUTA + QStringLiteral("\\tmpccd");
        // Seven fields, a number the designer test counts on: adding one here changes its
        // "data:7".
        ws().createTable(table, {{QStringLiteral("cuenta"), FieldType::Character, 10, 0},
                                 {QStringLiteral("nombre"), FieldType::Character, 30, 0},
                                 {QStringLiteral("fecha"), FieldType::Date, 8, 0},
                                 {QStringLiteral("vou"), FieldType::Numeric, 5, 0},
                                 {QStringLiteral("glosa"), FieldType::Character, 60, 0},
                                 {QStringLiteral("debe"), FieldType::Numeric, 17, 2},
                                 {QStringLiteral("haber"), FieldType::Numeric, 17, 2}});
        // Needs TANDORIL_SOURCE_DIR in the environment. The template is copied, so the tests work
        // inside the temporary folder and leave the source tree as it is.
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TANDORIL_SOURCE_DIR") +
                                    QStringLiteral("/install/reportes/prueba.fr3"),
                                dir.filePath(QStringLiteral("reportes/prueba.fr3"))));
    }

    void TearDown() override {
        // The workspace is one instance for the whole process, so a table left open here would
        // still be open in the next test. It also has to let go of the files before `dir` removes
        // them.
        ws().closeAll();
        // Leaves the temporary folder before its destructor deletes it.
        QDir::setCurrent(previousFolder);
    }

    static Workspace& ws() { return Workspace::instance(); }

    // Fills the work table as a window does: exclusively, then reopened shared under its alias.
    void fill(const std::vector<std::tuple<const char*, int, const char*, const char*>>& rows) {
        xbase::WorkArea& area =
            ws().use(table, QStringLiteral("TMPccd"), xbase::OpenOptions(xbase::Share::Exclusive));
        for (const auto& [account, vou, gloss, amount] : rows) {
            // A fatal failure here returns from fill, not from the test that called it.
            ASSERT_TRUE(area.tryAppend());
            area.setText("cuenta", QString::fromLatin1(account));
            area.setText("nombre", QStringLiteral("Caja"));
            // The voucher number doubles as the day of March 2024, so vou 2 is dated 2024-03-02
            // and the rows must keep vou between 1 and 31.
            area.setDate("fecha", QDate(2024, 3, vou));
            area.setNumber("vou", vou);
            area.setText("glosa", QString::fromUtf8(gloss));
            // Amounts come as text and go through Decimal, so "49.50" is stored exactly, without a
            // binary fraction in between.
            area.setNumber("debe", text::Decimal::fromString(QString::fromLatin1(amount)));
        }
        // Skipping this close would leave the table held exclusively, the very state in which
        // REPORTE prints nothing.
        ws().close(QStringLiteral("TMPccd"));
        ws().use(table, QStringLiteral("TMPccd"));
    }

    QString headerField(const char* field) {
        // Opened under an alias of its own and closed again at once, so a test can read several
        // fields one after another. The text comes back at its full field width, which is why the
        // expected values are padded.
        xbase::WorkArea& header =
            ws().use(appState().TMPRUTA + QStringLiteral("\\var"), QStringLiteral("vartest"));
        const QString value = header.text(field);
        ws().close(QStringLiteral("vartest"));
        return value;
    }

    // Runs REPORTE and returns the document its preview showed (empty when no preview opened).
    report::Document preview(const QString& templateName, const QString& indexFile = QString(), int order = 0,
                             const QString& title2 = QStringLiteral(" ")) {
        report::Document shown;
        ModalCatcher catcher([&](QDialog& dialog) {
            // The preview and the designer carry the same title, so the cast below is what tells
            // them apart.
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Diseñador Veramix"));
            auto* previewDialog = qobject_cast<report::PreviewDialog*>(&dialog);
            ASSERT_NE(previewDialog, nullptr);
            // Taken now, because the catcher rejects the dialog as soon as this callback returns.
            shown = previewDialog->document();
        });
        // The first title has blanks at both ends on purpose: the header row is expected to hold
        // it trimmed on the left. A single blank stands for a title that is not given.
        REPORTE(templateName, table, QStringLiteral("  MOVIMIENTOS DE CAJA  "), title2, QStringLiteral(" "),
                indexFile, order);
        // Handed over through the fixture because the return value is taken by the document. Zero
        // means no window opened, and each call overwrites the number of the one before.
        modals = catcher.count;
        return shown;
    }

    QTemporaryDir dir;
    QString previousFolder;
    QString table;
    testing::AppStateScope savedState; // puts back what SetUp changes
    int modals = 0;
    tandoril::testing::RecordingPresenter presenter;
    gui::ScopedPresenter scopedPresenter{presenter};
};

// One run checks three results: the printed text, the aliases REPORTE leaves behind and the header
// row it stores.
TEST_F(Reporte, WritesTheHeaderRowAndPreviewsTheTable) {
    fill({{"1011", 1, "Apertura de caja", "150.00"}, {"1011", 2, "Venta al contado", "49.50"}});
    // 70 letters x and then "yz" make 72 characters. The title field holds 65, so the stored value
    // is 65 times x and the tail is lost.
    const QString longTitle = QString(70, u'x') + QStringLiteral("yz");
    const report::Document document = preview(QStringLiteral("prueba"), QString(), 0, longTitle);
    ASSERT_EQ(modals, 1);
    ASSERT_EQ(document.pageCount(), 1);
    const QString text = document.pageText(0);
    // The total is the sum of the two rows, 150.00 + 49.50 = 199.50, and the title line is titulo1
    // followed directly by varmes.
    for (const char* expected :
         {"COMERCIAL ANDINA S.A.C.", "R.U.C.: 20512345678", "MOVIMIENTOS DE CAJA AL MES DE MARZO",
          "Ejercicio 2024", "Apertura de caja", "Total cuenta 1011", "199.50", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(presenter.shown.isEmpty());
    // The report's own aliases are gone; the window's alias is current again.
    EXPECT_EQ(ws().find(QStringLiteral("vou2")), nullptr);
    EXPECT_EQ(ws().find(QStringLiteral("VAR2")), nullptr);
    ASSERT_NE(ws().current(), nullptr);
    EXPECT_EQ(ws().current()->alias(), QStringLiteral("TMPccd"));

    // The header row stays until the next report.
    EXPECT_EQ(headerField("var5"), QStringLiteral("2024"));
    // Character fields are filled with blanks to their width: the 23 characters of the name are
    // followed by 37 blanks.
    EXPECT_EQ(headerField("var30"), QStringLiteral("COMERCIAL ANDINA S.A.C.").leftJustified(60));
    EXPECT_EQ(headerField("var31"), QStringLiteral("Av. Los Próceres 1450").leftJustified(30));
    EXPECT_EQ(headerField("var33"), QStringLiteral("R.U.C.: 20512345678").leftJustified(30));
    EXPECT_EQ(headerField("var34"), QString(30, u' '));
    // The value starts with a blank, which separates it from the title it follows in print.
    EXPECT_EQ(headerField("varmes"), QStringLiteral(" AL MES DE MARZO").leftJustified(32));
    EXPECT_EQ(headerField("titulo1"), QStringLiteral("MOVIMIENTOS DE CAJA").leftJustified(65));
    EXPECT_EQ(headerField("titulo2"), QString(65, u'x'));
    // The blank passed as third title is stored as an empty field, 65 blanks.
    EXPECT_EQ(headerField("titulo3"), QString(65, u' '));
}

// The preview prints on the printer chosen in "Selección de Impresora" or used last, and the one it used
// is the next print's.
TEST_F(Reporte, ThePreviewPrintsOnThePrinterChosenLast) {
    fill({{"1011", 1, "Apertura", "1"}});
    appState().printerName = QStringLiteral("contabilidad");
    QString handed;
    // Uses its own catcher instead of preview(), since it has to read and then change the dialog's
    // printer while it is open.
    ModalCatcher catcher([&](QDialog& dialog) {
        auto* previewDialog = qobject_cast<report::PreviewDialog*>(&dialog);
        ASSERT_NE(previewDialog, nullptr);
        // Read before the choice is replaced, to see what REPORTE handed in.
        handed = previewDialog->printerChoice().printer;
        // As a print on another printer does.
        previewDialog->setPrinterChoice({QStringLiteral("gerencia"), QString()});
    });
    REPORTE(QStringLiteral("prueba"), table, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "));
    EXPECT_EQ(catcher.count, 1);
    EXPECT_EQ(handed, QStringLiteral("contabilidad"));
    // The new choice is taken over although the catcher rejects the dialog: closing the preview
    // does not undo it.
    EXPECT_EQ(appState().printerName, QStringLiteral("gerencia"));
}

TEST_F(Reporte, PrintsInTheOrderOfTheIndexFile) {
    // Stored order is Caja chica, Apertura, Banco, and vou rises with it. Sorting by vou therefore
    // gives the stored order, and sorting by glosa gives Apertura, Banco, Caja chica.
    fill({{"1011", 1, "Caja chica", "1"}, {"1011", 2, "Apertura", "2"}, {"1011", 3, "Banco", "3"}});
    xbase::WorkArea& area = *ws().find(QStringLiteral("TMPccd"));
    area.createIndex(table, QStringLiteral("glosa"));                               // single-key file
    // str(vou,5) pads the number on the left to five places, so comparing the keys as text gives
    // the numeric order.
    area.createTag(table, QStringLiteral("VOU"), QStringLiteral("str(vou,5)"));     // compound file, tag 1
    area.createTag(table, QStringLiteral("GLOSA"), QStringLiteral("upper(glosa)")); // tag 2
    // Keeps the lines that are exactly one of the three glosses, in printed order; titles, amounts
    // and totals fall away.
    const auto glosses = [](const report::Document& document) {
        QStringList found;
        for (const QString& line : document.pageText(0).split(u'\n')) {
            if (line == QLatin1String("Apertura") || line == QLatin1String("Banco") ||
                line == QLatin1String("Caja chica"))
                found << line;
        }
        return found.join(u',');
    };
    EXPECT_EQ(glosses(preview(QStringLiteral("prueba"))), QStringLiteral("Caja chica,Apertura,Banco"));
    // An index file with order 0 uses the single-key file and not a tag of the compound one.
    EXPECT_EQ(glosses(preview(QStringLiteral("prueba"), table)), QStringLiteral("Apertura,Banco,Caja chica"));
    // Tag 1 must bring back the vou order although the single-key file on glosa has the same base
    // name; a result like the line above would mean the order number was ignored.
    EXPECT_EQ(glosses(preview(QStringLiteral("prueba"), table, 1)),
              QStringLiteral("Caja chica,Apertura,Banco"));
    EXPECT_EQ(glosses(preview(QStringLiteral("prueba"), table, 2)),
              QStringLiteral("Apertura,Banco,Caja chica"));
}

TEST_F(Reporte, TableThatCannotBeOpenedPrintsNothingAndSaysNothing) {
    // Not filled yet: the window still holds its table exclusively.
    ws().use(table, QStringLiteral("TMPccd"), xbase::OpenOptions(xbase::Share::Exclusive));
    // The returned document is dropped; what counts is that no window opened while the table was
    // held elsewhere.
    preview(QStringLiteral("prueba"));
    EXPECT_EQ(modals, 0);
    ws().closeAll();
    // The second case is a table that does not exist. Changing the member is enough, since preview
    // passes it on.
    table = appState().TMPRUTA + QStringLiteral("\\noexiste");
    preview(QStringLiteral("prueba"));
    EXPECT_EQ(modals, 0);
    EXPECT_TRUE(presenter.shown.isEmpty());
}

TEST_F(Reporte, EmptyTableStillOpensThePreview) {
    fill({});
    const report::Document document = preview(QStringLiteral("PRUEBA")); // file names match without case
    ASSERT_EQ(modals, 1);
    ASSERT_EQ(document.pageCount(), 1);
    EXPECT_TRUE(document.pageText(0).contains(QStringLiteral("COMERCIAL ANDINA S.A.C.")));
    // With no rows there is no account group, hence no total line, while the company header is
    // still printed.
    EXPECT_FALSE(document.pageText(0).contains(QStringLiteral("Total cuenta")));
}

TEST_F(Reporte, MissingTemplateIsAnEmptyReport) {
    fill({{"1011", 1, "Apertura", "1"}});
    // No file of this name is put into the template folder.
    const report::Document document = preview(QStringLiteral("kvtnada"));
    ASSERT_EQ(modals, 1);
    ASSERT_EQ(document.pageCount(), 1);
    // The page exists but carries no element, which is how a missing template differs from an
    // empty table with its header.
    EXPECT_TRUE(document.pages[0].elements.empty());
}

TEST_F(Reporte, DamagedTemplateSaysSoAndPrintsNothing) {
    fill({{"1011", 1, "Apertura", "1"}});
    QFile file(dir.filePath(QStringLiteral("reportes/kvtmal.fr3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cut off in the middle: text, detail and report are opened and none of them is closed.
    file.write("<report version=\"1\">\n  <detail height=\"5\">\n    <text>[data.glosa]\n");
    file.close();
    preview(QStringLiteral("kvtmal"));
    EXPECT_EQ(modals, 0);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::Stop);
    // Compares the beginning, so the detail that may follow about the damage is not fixed by this
    // test.
    EXPECT_TRUE(presenter.shown[0].text.startsWith(
        QStringLiteral("La plantilla de reporte \"reportes/kvtmal.fr3\" está dañada")))
        << presenter.shown[0].text.toStdString();
}

TEST_F(Reporte, DesignerRightOpensTheDesignerWithBothFieldLists) {
    fill({{"1011", 1, "Apertura", "1"}});
    // Rights are numbered from 1 and the string from 0, so right 24 is at index 23.
    appState().W_DATOS[23] = u'S';
    QStringList lists;
    ModalCatcher catcher([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Diseñador Veramix"));
        auto* designer = qobject_cast<report::DesignerDialog*>(&dialog);
        ASSERT_NE(designer, nullptr);
        EXPECT_TRUE(designer->templateText().contains(QStringLiteral("Movimientos por cuenta")));
        auto* fields = dialog.findChild<QTreeWidget*>(QStringLiteral("campos"));
        // Turns the tree into "name:count" strings, one for each data set, so names, order and
        // number of fields are compared in one step.
        for (int i = 0; i < fields->topLevelItemCount(); ++i)
            lists << QStringLiteral("%1:%2")
                         .arg(fields->topLevelItem(i)->text(0))
                         .arg(fields->topLevelItem(i)->childCount());
        // The template text is checked above; this makes sure the designer also holds a document
        // prepared from the table's rows.
        ASSERT_NE(designer->document(), nullptr);
        EXPECT_TRUE(designer->document()->pageText(0).contains(QStringLiteral("Apertura")));
    });
    REPORTE(QStringLiteral("prueba"), table, QStringLiteral("T"), QStringLiteral(" "), QStringLiteral(" "));
    EXPECT_EQ(catcher.count, 1);
    // "data" has the seven fields created in SetUp, "var" the ten of the header row.
    EXPECT_EQ(lists, QStringList({QStringLiteral("data:7"), QStringLiteral("var:10")}));
}

} // namespace
} // namespace tandoril::output
