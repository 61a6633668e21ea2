// The concepts, the statement format and the account classification on real books of both kinds, through
// their windows' functions: what each writes to the books and to its local table, the code that never
// changes, the duplicates refused and the chart's mirror left whole while the classification is open.

#include "data/llenax.h"
#include "masters/a_icg.h"
#include "masters/a_pcc.h"
#include "masters/masterbooks.h"
#include "masters/u_epg.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workspace.h"
#include "support/appstatescope.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/windowinstallation.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;
using sql::Kind;
using tandoril::testing::bookRows;
using tandoril::testing::fillNextDialog;
using tandoril::testing::localRows;

// Drives the concept, statement and classification windows against books of each kind, and
// compares the books with the local table behind the grid after an edit. The books are made once
// for the suite and seeded again before each test, so a test may change rows freely. A dialog
// blocks its caller, so a test first queues what the next dialog is to receive and only then calls
// the function that opens it. Message boxes go to a recording presenter, where the tests look for
// their texts. Edits and deletions act on the grid's current row, which is why goTo comes before
// them.
class MasterBooks : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            "tandoril_masters_books", "MAESTROS.mdb", tandoril::testing::writeMasterBooks);
    }
    static void TearDownTestSuite() { s_books.reset(); }

    void SetUp() override {
        // Fatal checks, since the steps after them need the books made, the kind selected and the
        // rows seeded, in that order.
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
        ASSERT_TRUE(tandoril::testing::seedMasters(books()));
        ASSERT_TRUE(install.prepare(dir, "kvticg"));
    }
    void TearDown() override {
        // The installation is released before the company is unset; the shared books themselves
        // stay until the suite ends.
        install.release();
        tandoril::testing::useCompany(nullptr);
    }

    sql::Connection& books() const { return *s_books->books(GetParam()); }
    // Looks through the boxes recorded so far, so a test that expects a text from one step alone
    // must clear the list before that step.
    bool shown(const QString& part) const {
        return std::any_of(boxes.shown.cbegin(), boxes.shown.cend(),
                           [&](const gui::MessageRequest& box) { return box.text.contains(part); });
    }
    // Selects rows from the top until the trimmed field equals the code, and leaves that row
    // current for the edit that follows. If none matches, the last row stays current and the
    // failure is not fatal, so the test goes on.
    static void goTo(gui::GridView& grid, const QString& field, const QString& code) {
        for (int row = 0; row < grid.model().rowCount(); ++row) {
            grid.setCurrentRow(row);
            if (grid.area()->text(field).trimmed() == code)
                return;
        }
        ADD_FAILURE() << "no row " << code.toStdString();
    }

    // Static because it outlives the fixture objects: gtest makes a new one for each test, while
    // the books are built once.
    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
    tandoril::testing::AppStateScope scope;
    // Declared before the presenter that refers to it, so it is constructed first and destroyed
    // last.
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    QTemporaryDir dir;
    tandoril::testing::WindowInstallation install;
};

TEST_P(MasterBooks, ConceptsTakeTheirGroupDigitAndNeverChangeTheirCode) {
    QPointer<gui::ReportWindow> window = A_ICG();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    const QStringList columns{"icg", "nombre"};
    // A lambda rather than a stored list, because the local table has to be read afresh after each
    // edit.
    const auto local = [&] { return localRows(*grid.area(), {"icg", "ticg", "nombre"}); };
    EXPECT_EQ(local(),
              (QStringList{"6X10|CxPagar|PROVEEDORES", "7A01|Ingresos|VENTAS LOCALES", "9Z00|Gastos|OTROS"}));

    // "Ingresos" with a01 is 7A01 again: refused; with b02 it is 7B02.
    const auto addConcept = [](const char* chars, const char* name) {
        fillNextDialog({{"173", chars}, {"177", name}}, "111", [](QWidget* dialog) {
            // Index 6 selects the group whose digit is 7: "b02" typed with it is saved as 7B02.
            dialog->findChild<QComboBox*>("4003")->setCurrentIndex(6);
            // The zero timer fires once control is back in the event loop, after the save was
            // tried. A refused code leaves the dialog open, and without this click on 112 the
            // modal call would never return; an accepted one has already closed it.
            QTimer::singleShot(0, dialog, [dialog] {
                if (dialog->isVisible())
                    dialog->findChild<QAbstractButton*>("112")->click();
            });
        });
    };
    addConcept("a01", "DUPLICADO");
    EDITICG(grid, true);
    EXPECT_TRUE(shown("Cuenta Repetida"));
    addConcept("b02", "SERVICIOS");
    EDITICG(grid, true);
    const QStringList added{"6X10|PROVEEDORES", "7A01|VENTAS LOCALES", "7B02|SERVICIOS", "9Z00|OTROS"};
    // The refused "DUPLICADO" must have left no row, so the books show one new concept and not
    // two.
    EXPECT_EQ(bookRows(books(), "zep_icg", columns), added);
    EXPECT_TRUE(local().contains("7B02|Ingresos|SERVICIOS"));

    // Modifying 9Z00 updates its own row and keeps code and group, whatever the dialog shows.
    goTo(grid, "icg", "9Z00");
    fillNextDialog({{"173", "Q99"}, {"177", "VARIOS"}}, "111",
                   [](QWidget* dialog) { dialog->findChild<QComboBox*>("4003")->setCurrentIndex(0); });
    EDITICG(grid, false);
    goTo(grid, "icg", "7A01");
    // Saves a cell without a dialog: the selector "xx" stands for the name, and the row is the
    // current one, 7A01.
    EXPECT_TRUE(a_icg::GRABADATO("VENTAS EXTERIOR", "xx", &grid));
    const QStringList changed{"6X10|PROVEEDORES", "7A01|VENTAS EXTERIOR", "7B02|SERVICIOS", "9Z00|VARIOS"};
    EXPECT_EQ(bookRows(books(), "zep_icg", columns), changed);
    EXPECT_EQ(local(), (QStringList{"6X10|CxPagar|PROVEEDORES", "7A01|Ingresos|VENTAS EXTERIOR",
                                    "7B02|Ingresos|SERVICIOS", "9Z00|Gastos|VARIOS"}));

    goTo(grid, "icg", "7B02");
    DELICG(grid);
    EXPECT_TRUE(shown("¿ Está seguro de querer borrar este código ?\r\n\r\n7B02 SERVICIOS"));
    // Four concepts less the deleted 7B02 leave three, in the books and in the local table alike.
    EXPECT_EQ(bookRows(books(), "zep_icg", columns).size(), 3);
    EXPECT_EQ(local().size(), 3);
    EXPECT_EQ(grid.area()->text("icg").trimmed(), QStringLiteral("7A01")); // the row above
}

TEST_P(MasterBooks, StatementLinesAreAddedInUpperCaseAndTheirCellsSaved) {
    QPointer<gui::ReportWindow> window = U_EPG();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    const QStringList columns{"cuenta", "nombre", "cta3"};
    // One expected list serves both sides, so a save that reached the books but not the grid's
    // table, or the reverse, fails.
    const auto expectBoth = [&](const QStringList& rows) {
        EXPECT_EQ(bookRows(books(), "zep_epg", columns), rows);
        EXPECT_EQ(localRows(*grid.area(), columns), rows);
    };

    // The code is typed in lower case and must be stored as B999, while the quotes in the name
    // must survive as typed.
    fillNextDialog({{"121", "b999"}, {"177", "TOTAL 'B'"}, {"174", "A001+A999"}});
    EDITEPG(grid, true);
    expectBoth({"A001|VENTAS|", "A999|UTILIDAD|A001", "B999|TOTAL 'B'|A001+A999"});

    bool refused = false;
    // The code a001 repeats A001 once it is in upper case, so the save must be refused.
    fillNextDialog({{"121", "a001"}, {"177", "OTRA"}}, "111", [&refused](QWidget* dialog) {
        QTimer::singleShot(0, dialog, [dialog, &refused] {
            // Still visible after the save was tried means refused. The flag is captured by
            // reference and can be read after EDITEPG returns, because the dialog is modal.
            refused = dialog->isVisible();
            dialog->findChild<QAbstractButton*>("112")->click();
        });
    });
    EDITEPG(grid, true);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(shown("Cuenta Repetida"));

    goTo(grid, "cuenta", "A001");
    // The selector tells the column: "2" writes cta3 and "1" writes nombre, both on the current
    // row A001.
    EXPECT_TRUE(u_epg::GRABADATO("B999", "2", &grid));
    EXPECT_TRUE(u_epg::GRABADATO("VENTAS NETAS", "1", &grid));
    expectBoth({"A001|VENTAS NETAS|B999", "A999|UTILIDAD|A001", "B999|TOTAL 'B'|A001+A999"});
}

TEST_P(MasterBooks, ClassificationListsMovedPostingAccountsAndLeavesTheChartMirrorWhole) {
    appState().W_MMES = QStringLiteral("06");
    ASSERT_TRUE(data::LLENAXPLAN());
    ASSERT_TRUE(data::LLENAXICG());
    ASSERT_TRUE(data::LLENAXEPG());
    // The chart's mirror is opened before the window and kept open while it works, so that the
    // last check on it would show rows lost or filtered by the classification.
    xbase::WorkArea& chart = xbase::Workspace::instance().use(
        QDir(appState().RUTA).filePath("zep_plan"), "plan",
        xbase::OpenOptions::withIndexes({QDir(appState().RUTA).filePath("zep_plan")}));
    const QStringList wholeChart = localRows(chart, {"cuenta"});
    ASSERT_EQ(wholeChart.size(), 5);

    QPointer<gui::ReportWindow> window = A_PCC();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    // Two of the five accounts are listed; 60, 6012 and 6013 are in the chart but not here.
    EXPECT_EQ(localRows(*grid.area(), {"cuenta", "cru", "icg"}), (QStringList{"6011||", "7011|P|7A01"}));
    // The grid shows R for 6011 although its cru is blank in the local table, so the shown letter
    // is not always the stored one.
    EXPECT_EQ(tandoril::testing::gridRow(grid, 0).value(2), QStringLiteral("R"));

    // "Cuenta de Ganancia" stores G; the concept must be one the lookup knows.
    goTo(grid, "cuenta", "6011");
    // Projection and concept are typed in lower case and expected back as H and 6X10.
    fillNextDialog({{"4004", "h"}, {"185", "6x10"}, {"186", "A999"}}, "111", [](QWidget* dialog) {
        const QList<QRadioButton*> radios = dialog->findChildren<QRadioButton*>();
        EXPECT_EQ(radios.size(), 3);
        // The size is tested again because EXPECT_EQ does not stop the test, and indexing a
        // shorter list would be out of bounds. The third button is the one that stores G.
        if (radios.size() == 3)
            radios[2]->setChecked(true);
    });
    // Enter on the grid opens the dialog for the current row; further down EDITPCC is called
    // directly for the same purpose.
    emit grid.enterPressed();
    // The whole chart is listed, not 6011 alone, so an update that reached another account would
    // show.
    const QStringList classified = {"60||||", "6011|G|H|6X10|A999", "6012||||", "6013||||", "7011|P||7A01|"};
    EXPECT_EQ(bookRows(books(), "zep_plan", {"cuenta", "cru", "ccdp", "icg", "epg"}), classified);
    EXPECT_EQ(localRows(*grid.area(), {"cuenta", "cru", "ccdp", "icg", "epg"}),
              (QStringList{"6011|G|H|6X10|A999", "7011|P||7A01|"}));
    EXPECT_EQ(localRows(chart, {"cuenta"}), wholeChart) << "the mirror the lookups read stays whole";

    // A projection other than D, H or blank keeps the dialog open, and says what it takes.
    boxes.shown.clear();
    bool refused = false;
    fillNextDialog({{"4004", "X"}}, "111", [&refused](QWidget* dialog) {
        QTimer::singleShot(0, dialog, [dialog, &refused] {
            refused = dialog->isVisible();
            dialog->findChild<QAbstractButton*>("112")->click();
        });
    });
    EDITPCC(grid);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(shown(QStringLiteral("En Proyectar escriba D (naturaleza deudora) o H (acreedora)")));
    // The books still hold the earlier classification, so the refused X was not written.
    EXPECT_EQ(bookRows(books(), "zep_plan", {"cuenta", "cru", "ccdp", "icg", "epg"}), classified);
}

// The classification dialog gives its options the room of their whole texts, and keeps its size and
// "Grabar" its place while the concept's and the line's names appear beside their codes.
TEST_P(MasterBooks, ClassificationDialogKeepsItsSizeAsTheNamesAppear) {
    appState().W_MMES = QStringLiteral("06");
    ASSERT_TRUE(data::LLENAXICG());
    ASSERT_TRUE(data::LLENAXEPG());
    QPointer<gui::ReportWindow> window = A_PCC();
    ASSERT_NE(window, nullptr);
    goTo(window->grid(), "cuenta", "6011");
    QList<QSize> sizes;
    QList<QRect> grabar;
    QStringList names;
    QStringList cut; // the option buttons given less room than their text needs
    // The lambda runs while EDITPCC is blocked in the dialog, and gathers its measures in the
    // locals above for the checks made after it returns.
    tandoril::testing::whenModal([&](QWidget* dialog) {
        const auto look = [&] {
            sizes << dialog->size();
            grabar << dialog->findChild<QAbstractButton*>(QStringLiteral("111"))->geometry();
            for (const QRadioButton* option : dialog->findChildren<QRadioButton*>())
                if (option->width() < option->sizeHint().width() ||
                    option->width() < option->fontMetrics().horizontalAdvance(option->text()))
                    cut << option->text();
        };
        // Taken before a code is typed, this first look is the reference for the two that follow,
        // one after each code.
        look();
        for (const auto& [id, code] : {std::pair{"185", "6x10"}, std::pair{"186", "a999"}}) {
            auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(id));
            edit->setFocus();
            // Real key events are sent because setText would not emit the editing signals of a
            // line edit; Tab then leaves the field, and the events are processed so that the name
            // and the layout are up to date when measured.
            QTest::keyClicks(edit, QString::fromLatin1(code));
            QTest::keyClick(edit, Qt::Key_Tab);
            QCoreApplication::processEvents();
            names << dialog->findChild<QLabel*>(QLatin1String(id) + QStringLiteral("_nombre"))->text();
            look();
        }
        dialog->findChild<QAbstractButton*>(QStringLiteral("112"))->click();
    });
    EDITPCC(window->grid());
    EXPECT_TRUE(cut.isEmpty()) << qPrintable(cut.join(u'|'));
    EXPECT_EQ(names, (QStringList{"PROVEEDORES", "UTILIDAD"}));
    // Fatal, since the next lines read the first element of both lists; look() appends to them
    // together, so one size check covers both.
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_EQ(sizes, QList<QSize>(3, sizes[0]));
    EXPECT_EQ(grabar, QList<QRect>(3, grabar[0]));
}

// A save writes to the books only what the user changed: the codes left as they were read keep there
// exactly what they held, byte for byte (a file company keeps the blanks that pad them).
TEST_P(MasterBooks, ClassificationSaveKeepsTheCodesLeftAsRead) {
    ASSERT_TRUE(tandoril::testing::runOnBooks(
        books(), "UPDATE zep_plan SET cru=?, ccdp=?, icg=?, epg=? WHERE cuenta='6011'",
        {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("    "), QStringLiteral("    ")}));
    // Reads the columns as hexadecimal text, so that padding blanks, which a plain comparison or a
    // trim could hide, are part of what is compared.
    const auto stored = [this] {
        const sql::Result result = books().execute(
            QStringLiteral("SELECT hex(cru) AS a, hex(ccdp) AS b, hex(icg) AS c, hex(epg) AS d FROM zep_plan "
                           "WHERE cuenta='6011'"));
        QStringList bytes;
        sql::RecordSet row = result.rows;
        row.MoveFirst();
        if (!result.ok || row.Eof()) {
            // ADD_FAILURE with a return, because the fatal ASSERT macros cannot be used in a
            // function that returns a value.
            ADD_FAILURE() << "no row 6011";
            return bytes;
        }
        for (const char* column : {"a", "b", "c", "d"})
            bytes << row.Fields(QLatin1String(column)).toString();
        return bytes;
    };
    const QStringList before = stored();
    // Exact bytes are demanded of a file company alone: 20 is one blank, so the four-character
    // codes read 20202020. For the other kind the content read before the saves is the reference.
    if (GetParam() == Kind::File) {
        ASSERT_EQ(before, (QStringList{"20", "20", "20202020", "20202020"}));
    }
    ASSERT_TRUE(data::LLENAXICG());
    ASSERT_TRUE(data::LLENAXEPG());
    QPointer<gui::ReportWindow> window = A_PCC();
    ASSERT_NE(window, nullptr);
    goTo(window->grid(), "cuenta", "6011");

    // Nothing is filled in, so the dialog is saved with the values it was opened with.
    fillNextDialog({}, "111");
    EDITPCC(window->grid());
    EXPECT_EQ(stored(), before) << "saved with nothing changed";

    fillNextDialog({{"185", "6x10"}}, "111");
    EDITPCC(window->grid());
    QStringList conceptChanged = before;
    // Position 2 is icg, the third column selected: 36, 58, 31 and 30 are the characters 6, X, 1
    // and 0. The other three entries keep their earlier bytes.
    conceptChanged[2] = QStringLiteral("36583130"); // "6X10"
    EXPECT_EQ(stored(), conceptChanged) << "saved with the concept changed";
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A month the books left NULL counts as 0 in every sum of months: the account is still classified, the
// chart mirror's total and the accounts with movement still take it.
TEST_P(MasterBooks, AMonthLeftNullCountsAsZero) {
    // The NULLs go to the two accounts the window lists; one NULL in a plain SQL addition would
    // make the whole sum NULL.
    ASSERT_TRUE(tandoril::testing::runOnBooks(
        books(), "UPDATE zep_plan SET debe00=NULL, debe02=NULL, haber07=NULL WHERE cuenta IN ('6011','7011')",
        {}));
    appState().W_MMES = QStringLiteral("06");
    ASSERT_TRUE(data::LLENAXPLAN());
    xbase::WorkArea& chart = xbase::Workspace::instance().use(
        QDir(appState().RUTA).filePath("zep_plan"), "plan",
        xbase::OpenOptions::withIndexes({QDir(appState().RUTA).filePath("zep_plan")}));
    // The totals stay at 100.00 for 6011 and 7011 despite their NULL months.
    EXPECT_EQ(localRows(chart, {"cuenta", "total"}),
              (QStringList{"60|100.00", "6011|100.00", "6012|0.00", "6013|0.00", "7011|100.00"}));
    // The alias is closed before the next table is filled and opened, and before the window
    // starts.
    xbase::Workspace::instance().close(u"plan");

    ASSERT_TRUE(data::LLENAXPLAN3(QStringLiteral("S")));
    xbase::WorkArea& moved = xbase::Workspace::instance().use(QDir(appState().RUTA).filePath("zep_plan3"),
                                                              "plan3", xbase::OpenOptions());
    // 6012 is listed though its total is 0.00, and 6013 with the same total is not: having
    // movement is not the same as having a balance.
    EXPECT_EQ(localRows(moved, {"cuenta"}), (QStringList{"6011", "6012", "7011"}));
    xbase::Workspace::instance().close(u"plan3");

    QPointer<gui::ReportWindow> window = A_PCC();
    ASSERT_NE(window, nullptr);
    // 6012 has movement but still does not appear in the window, so movement alone does not put an
    // account there.
    EXPECT_EQ(localRows(*window->grid().area(), {"cuenta"}), (QStringList{"6011", "7011"}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Runs each test of the fixture once per kind, with the kind's name as suffix in place of an
// index.
INSTANTIATE_TEST_SUITE_P(BothKinds, MasterBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);
