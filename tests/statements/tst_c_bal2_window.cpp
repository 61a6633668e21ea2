// The "GASTOS POR UNIDADES DE NEGOCIO" window offscreen over a file company: an empty grid until
// "PROCESAR", then the units of the prefix with their shares and the pie; soles and dollars from the
// radio; another window writing the shared fields between two runs does not move the figures; a blank
// account shows its message and leaves the rows; a reversed range clears the rows and the pie; Enter
// asks "Todos los Códigos" and opens the lines of the unit or of all units; "Reporte " of either window
// prints through "gngus" and "gngud", read back from the PDF.

#include "app/menupp.h"
#include "data/llenax.h"
#include "output/grafico.h"
#include "output/tgraph.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "statements/c_bal.h"
#include "statements/c_bal2.h"
#include "statements/unitresultwindow.h"

#include "platform/gui/typededit.h"
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using namespace tandoril;
using namespace tandoril::statements;
using tandoril::testing::gridCell;
using tandoril::testing::gridRow;

namespace {

class Bal2Window : public tandoril::testing::UnitResultWindowTest {
protected:
    QStringList templates() const override { return {QStringLiteral("gngus"), QStringLiteral("gngud")}; }

    void SetUp() override {
        UnitResultWindowTest::SetUp();
        // The group accounts the "Cuenta" field takes as prefixes.
        for (const char* group : {"INSERT INTO zep_plan (cuenta, nombre, bd) VALUES ('6', 'GASTOS', '1')",
                                  "INSERT INTO zep_plan (cuenta, nombre, bd) VALUES ('7', 'VENTAS', '1')",
                                  "INSERT INTO zep_plan (cuenta, nombre, bd) VALUES ('70', 'VENTAS', '2')"})
            ASSERT_TRUE(books->execute(QString::fromLatin1(group)).ok);
        ASSERT_TRUE(data::LLENAXPLAN());
    }

    static void process(gui::ReportWindow& window, const char* account, QDate from, QDate to,
                        bool dollars = false) {
        window.findChild<QLineEdit*>(QStringLiteral("W_PLAN"))->setText(QString::fromLatin1(account));
        window.findChild<tandoril::gui::DateEdit*>(QStringLiteral("fecha1"))->setDate(from);
        window.findChild<tandoril::gui::DateEdit*>(QStringLiteral("fecha2"))->setDate(to);
        for (QRadioButton* radio : window.findChildren<QRadioButton*>())
            if (radio->text() == (dollars ? QStringLiteral("&Dólares") : QStringLiteral("&Soles")))
                radio->setChecked(true);
        window.procesar()->click();
    }

    // "Reporte" opens its pop-up; "Reporte " prints through the template.
    QString printedFromPopup(gui::ReportWindow& window, const QString& pdfName) {
        report::Document shown;
        tandoril::testing::whenModal([&shown](QWidget* modal) {
            if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
                shown = preview->document();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        auto* tool = window.buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT"));
        tool->click();
        QMenu* menu = tool->findChild<QMenu*>();
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr)
            return {};
        const QList<QAction*> actions = menu->actions();
        EXPECT_EQ(actions.size(), 2);
        EXPECT_EQ(actions.value(0)->text(), QStringLiteral("Reporte Simple"));
        actions.value(1)->trigger();
        menu->close();
        EXPECT_GE(shown.pageCount(), 1);
        EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
        const QString pdf = dir.filePath(pdfName);
        EXPECT_TRUE(report::writePdf(shown, pdf));
        // A page to look at: pdftoppm -png -r 60 <build>/<name>.pdf
        const QString kept = qEnvironmentVariable("TANDORIL_BINARY_DIR") + u'/' + pdfName;
        QFile::remove(kept);
        QFile::copy(pdf, kept);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(30000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    static gui::ReportWindow* detailWindow() {
        for (gui::ReportWindow* window : tandoril::testing::openReportWindows(kBal2Title))
            if (window->grid().alias().startsWith(QStringLiteral("TMPccd"), Qt::CaseInsensitive))
                return window;
        return nullptr;
    }

    const QDate january{2024, 1, 1};
    const QDate march{2024, 3, 31};
};

void contains(const QString& printed, std::initializer_list<const char*> texts) {
    for (const char* expected : texts)
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                   << printed.toStdString();
}

} // namespace

TEST_F(Bal2Window, UnitsSharesPieAndPrint) {
    const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
    EXPECT_EQ(tandoril::testing::menuBarItem(*menu, QStringLiteral("GASTOS POR UNIDADES DE NEGOCIO")),
              nullptr);
    QPointer<gui::ReportWindow> window = C_BAL2();
    ASSERT_FALSE(window.isNull());
    gui::GridView& grid = window->grid();
    EXPECT_EQ(grid.model().rowCount(), 0);

    process(*window, "6", january, march);
    ASSERT_EQ(grid.model().rowCount(), 6);
    EXPECT_EQ(gridRow(grid, 0).mid(0, 4), (QStringList{"01", "ADMINISTRACION", "-40.00", "10.256"}));
    EXPECT_EQ(gridRow(grid, 1).mid(0, 4), (QStringList{"01", "ADMINISTRACION", "", ""}));
    EXPECT_EQ(gridRow(grid, 2).mid(0, 4), (QStringList{"0101", "LIMA", "-300.00", "76.923"}));
    EXPECT_EQ(gridRow(grid, 5).mid(1, 3), (QStringList{"Total", "-390.00", "100.000"}));
    output::TGraph* chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->aData.size(), 1);
    EXPECT_EQ(chart->aData[0], (QList<double>{40, 0, 300, 50}));

    // Other windows write the shared fields meanwhile; the figures stay.
    QPointer<gui::ReportWindow> other = C_BAL2();
    ASSERT_FALSE(other.isNull());
    QPointer<gui::ReportWindow> result = C_BAL();
    ASSERT_FALSE(result.isNull());
    appState().NMONEDA = 2;
    appState().W_PLAN = QStringLiteral("7");
    appState().T_TOTAL = 1;
    window->activateWindow();
    process(*window, "6", january, march);
    EXPECT_EQ(gridRow(grid, 2).mid(0, 4), (QStringList{"0101", "LIMA", "-300.00", "76.923"}));
    EXPECT_NE(grid.alias(), other->grid().alias());
    EXPECT_NE(grid.alias(), result->grid().alias());

    const QString printed = printedFromPopup(*window, QStringLiteral("gngus.pdf"));
    contains(printed, {"COMERCIAL ANDINA S.A.C.", "GASTOS POR UNIDADES DE NEGOCIO", "Soles", "ADMINISTRACION",
                       "LIMA", "-300.00", "76.92", "Total", "-390.00", "Página 1 de 1"});

    // Dollars: the dollar line is taken as it is, the local ones divided by their rate.
    process(*window, "70", january, {2024, 12, 31}, true);
    EXPECT_EQ(gridRow(grid, grid.model().rowCount() - 1).mid(1, 2), (QStringList{"Total", "2,609.00"}));

    // A blank account: the message, and the rows stay.
    const int rows = grid.model().rowCount();
    process(*window, "", january, march);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Debe ingresar una Cuenta"));
    EXPECT_EQ(grid.model().rowCount(), rows);

    // A reversed range: no units, a zero total, an empty pie.
    process(*window, "6", march, january);
    ASSERT_EQ(grid.model().rowCount(), 2);
    EXPECT_EQ(gridRow(grid, 1).mid(1, 3), (QStringList{"Total", "", ""}));
    chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->aData.isEmpty() || chart->aData[0].isEmpty());
}

TEST_F(Bal2Window, DetailOfAUnitOrOfAllUnits) {
    QPointer<gui::ReportWindow> window = C_BAL2();
    ASSERT_FALSE(window.isNull());
    gui::GridView& grid = window->grid();
    process(*window, "7", january, {2024, 2, 29});
    ASSERT_EQ(gridCell(grid, 2, 0), QStringLiteral("0101"));

    // "No": the lines of the unit only.
    boxes.answers = {0};
    grid.setCurrentRow(2);
    emit grid.enterPressed();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8("Todos los Códigos"));
    EXPECT_EQ(boxes.shown[0].title, QString::fromUtf8("Selección"));
    QPointer<gui::ReportWindow> detail = detailWindow();
    ASSERT_FALSE(detail.isNull());
    ASSERT_EQ(detail->grid().model().rowCount(), 1);
    EXPECT_EQ(gridRow(detail->grid(), 0),
              (QStringList{"0101", "05/02/2024", "01", "2", "", "500.00", "500.00", "LINEA 2", "02"}));
    detail->buttonBar().findChild<QToolButton*>(QStringLiteral("CLOSE"))->click();
    EXPECT_TRUE(tandoril::testing::waitFor("the detail to close", [&detail] { return detail.isNull(); }));

    // "Yes": every unit's lines, the line without unit first.
    boxes.answers = {1};
    emit grid.enterPressed();
    detail = detailWindow();
    ASSERT_FALSE(detail.isNull());
    ASSERT_EQ(detail->grid().model().rowCount(), 5);
    EXPECT_EQ(gridCell(detail->grid(), 0, 0), QString());
    EXPECT_EQ(gridCell(detail->grid(), 4, 0), QStringLiteral("02"));
    EXPECT_EQ(gridCell(detail->grid(), 4, 6), QStringLiteral("999.00"));

    const QString printed = printedFromPopup(*detail, QStringLiteral("gngud.pdf"));
    contains(printed, {"COMERCIAL ANDINA S.A.C.", "DETALLE", "Unidad 0101", "LINEA 2", "500.00", "999.00",
                       "TOTALES", "2,586.00", "Página 1 de 1"});
}
