// The business units on real books of both kinds, through the window's own functions: every change reaches
// the books and then the mirror; a duplicate in another case, a refused statement, an empty code, a row
// deleted meanwhile elsewhere and a unit in use leave both as they were.

#include "masters/a_cc.h"
#include "masters/masterbooks.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workspace.h"
#include "support/appstatescope.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/windowinstallation.h"

#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;
using sql::Kind;
using tandoril::testing::bookRows;
using tandoril::testing::fillNextDialog;
using tandoril::testing::localRows;

namespace {

// Both the books and the mirror are read through this one column list, so a row compares as a
// single string such as "A01|ADMINISTRACION" whichever side it came from.
const QStringList kColumns = {"codigo", "nom"};
// The rows stand in code order, and the comparisons check that order too. The lower-case c02 is
// there for a typed "C02" to collide with, and B01 is the unit that voucher lines use.
const QStringList kSeed = {"A01|ADMINISTRACION", "B01|VENTAS", "c02|minusculas"};

} // namespace

// Each test runs once for each kind of books. The books are made once for the suite and seeded
// again before each test, while the window and the recorded message boxes belong to a single test.
class UnitBooks : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>("tandoril_a_cc_books", "UNIDADES.mdb",
                                                                        tandoril::testing::writeMasterBooks);
    }
    static void TearDownTestSuite() { s_books.reset(); }

    // The window opens last: its mirror is expected to hold the seeded rows, so the company must
    // be chosen and seeded before A_CC runs. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
        ASSERT_TRUE(tandoril::testing::seedMasters(books()));
        appState().W_DATOS = QString(50, QLatin1Char('S'));
        ASSERT_TRUE(install.prepare(dir, "kvtune"));
        window = A_CC();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        install.release();
        tandoril::testing::useCompany(nullptr);
    }

    sql::Connection& books() const { return *s_books->books(GetParam()); }
    gui::GridView& grid() const { return window->grid(); }
    xbase::WorkArea& mirror() const { return *grid().area(); }
    QStringList inBooks() const { return bookRows(books(), "zep_cc", kColumns); }
    QStringList inMirror() const { return localRows(mirror(), kColumns); }
    void expectBoth(const QStringList& rows) const {
        EXPECT_EQ(inBooks(), rows);
        EXPECT_EQ(inMirror(), rows);
    }
    // Looks through the boxes recorded since the test began, so an earlier message satisfies it as
    // well.
    bool shown(const QString& part) const {
        return std::any_of(boxes.shown.cbegin(), boxes.shown.cend(),
                           [&](const gui::MessageRequest& box) { return box.text.contains(part); });
    }
    // Moving the grid's current row moves the mirror's record with it, which is how each row's
    // code is read. Without a match the test is marked failed but goes on, with the grid on its
    // last row.
    void goTo(const QString& code) {
        for (int row = 0; row < grid().model().rowCount(); ++row) {
            grid().setCurrentRow(row);
            if (mirror().text("codigo").trimmed() == code)
                return;
        }
        ADD_FAILURE() << "no row " << code.toStdString();
    }

    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
    tandoril::testing::AppStateScope scope;
    tandoril::testing::RecordingPresenter boxes;
    // Declared after boxes, so it is destroyed before the recorder it refers to.
    gui::ScopedPresenter presenter{boxes};
    QTemporaryDir dir;
    tandoril::testing::WindowInstallation install;
    QPointer<gui::ReportWindow> window;
};

TEST_P(UnitBooks, AddModifyEditInPlaceAndDeleteReachBooksThenMirror) {
    expectBoth(kSeed);

    // Quotes and percent signs are stored as typed; the code in upper case.
    fillNextDialog({{"173", "ab'%1"}, {"177", "Unidad 'x' 100%"}});
    // A quote would end an SQL literal pasted together by hand, and QString::arg would take %1 for
    // a placeholder; both must come through as plain text.
    EDITCC(grid(), true);
    expectBoth({"A01|ADMINISTRACION", "AB'%1|Unidad 'x' 100%", "B01|VENTAS", "c02|minusculas"});
    EXPECT_EQ(mirror().text("codigo").trimmed(), QStringLiteral("AB'%1")); // the grid stays on it

    // Modify keeps the code, whatever the code field shows.
    fillNextDialog({{"173", "ZZZ"}, {"177", "LOGISTICA"}});
    EDITCC(grid(), false);
    expectBoth({"A01|ADMINISTRACION", "AB'%1|LOGISTICA", "B01|VENTAS", "c02|minusculas"});

    // The in-place path saves without a dialog; column index 1 is the name, as in kColumns.
    EXPECT_TRUE(a_cc::GRABADATO("ALMACEN", 1, &grid()));
    expectBoth({"A01|ADMINISTRACION", "AB'%1|ALMACEN", "B01|VENTAS", "c02|minusculas"});

    // Deleting moves the grid up one row.
    DELCC(grid());
    // No answer was queued for the question, which then counts as yes.
    expectBoth(kSeed);
    EXPECT_EQ(mirror().text("codigo").trimmed(), QStringLiteral("A01"));
    EXPECT_TRUE(shown("¿Está seguro de querer borrar este código ?\r\n\r\nAB'%1 ALMACEN"));
}

TEST_P(UnitBooks, ADuplicateInAnotherCaseCannotLeaveTheCodeField) {
    bool stayedOpen = false;
    // The typed code differs from the stored c02 by case and a trailing blank. The zero timer
    // fires once the event loop runs again, after the click on "111"; if the dialog were destroyed
    // by then it would not fire, and stayedOpen would remain false.
    fillNextDialog({{"173", "C02 "}, {"177", "OTRA"}}, "111", [&](QWidget* dialog) {
        // After "Grabar" is refused the dialog is still there: cancel it.
        QTimer::singleShot(0, dialog, [dialog, &stayedOpen] {
            stayedOpen = dialog->isVisible();
            dialog->findChild<QAbstractButton*>("112")->click();
        });
    });
    EDITCC(grid(), true);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(shown("El código ya existe"));
    expectBoth(kSeed);
    EXPECT_FALSE(mirror().eof()); // no blank row is left current
}

TEST_P(UnitBooks, ARefusedInsertLeavesBooksAndMirrorAsTheyWereAndKeepsTheDialog) {
    // With the table renamed, the database itself refuses the insert while the connection stays
    // usable.
    ASSERT_TRUE(books().execute("ALTER TABLE zep_cc RENAME TO zep_cc_x").ok);
    QStringList kept;
    fillNextDialog({{"173", "N01"}, {"177", "NUEVA"}}, "111", [&](QWidget* dialog) {
        // Refused by the books: the dialog is still there with what was typed.
        QTimer::singleShot(0, dialog, [dialog, &kept] {
            if (dialog->isVisible())
                for (const char* id : {"173", "177"})
                    kept << dialog->findChild<QLineEdit*>(id)->text();
            // Cancelling is what lets EDITCC return, since the refused save leaves the dialog
            // open.
            dialog->findChild<QAbstractButton*>("112")->click();
        });
    });
    EDITCC(grid(), true);
    // The name is restored before the rows are read back, and because the following tests share
    // these books.
    ASSERT_TRUE(books().execute("ALTER TABLE zep_cc_x RENAME TO zep_cc").ok);
    EXPECT_EQ(kept, (QStringList{"N01", "NUEVA"}));
    expectBoth(kSeed);
    EXPECT_TRUE(shown("zep_cc")) << "the database's words are shown";
    EXPECT_FALSE(mirror().eof());
}

TEST_P(UnitBooks, AnEmptyCodeIsNeverSaved) {
    fillNextDialog({{"173", "   "}, {"177", ""}});
    EDITCC(grid(), true);
    EXPECT_TRUE(shown("Debe ingresar una Código para que el registro se valide"));
    expectBoth(kSeed);
    // A blank record left behind by the refused save would make this 4.
    EXPECT_EQ(mirror().recCount(), 3u);
}

TEST_P(UnitBooks, ARowDeletedElsewhereIsNeitherChangedNorDeleted) {
    goTo("A01");
    ASSERT_TRUE(books().execute("DELETE FROM zep_cc WHERE codigo = 'A01'").ok);
    // From here the books lack A01 while the mirror still has it; the dialog, the in-place edit
    // and the delete must each leave that difference alone.
    const QStringList booksNow = inBooks();

    fillNextDialog({{"177", "OTRO NOMBRE"}});
    EDITCC(grid(), false);
    EXPECT_FALSE(a_cc::GRABADATO("OTRO", 1, &grid()));
    DELCC(grid());
    EXPECT_TRUE(shown("ya no está en la base de datos"));
    EXPECT_EQ(inBooks(), booksNow);
    EXPECT_EQ(inMirror(), kSeed);
}

TEST_P(UnitBooks, DeletingAUnitInUseSaysHowManyLinesUseIt) {
    goTo("B01");
    boxes.answers.push_back(0); // "No"
    DELCC(grid());
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_TRUE(boxes.shown.back().text.contains("2 líneas de comprobantes usan esta unidad de negocio."));
    expectBoth(kSeed);

    // With the queued "No" used up, the same question now counts as yes and the unit goes, though
    // lines use it.
    DELCC(grid()); // "Sí"
    expectBoth({"A01|ADMINISTRACION", "c02|minusculas"});
}

TEST_P(UnitBooks, TooLongANameEditedInPlaceIsRefused) {
    goTo("A01");
    // Twenty-one characters is the shortest name over the limit of 20.
    EXPECT_FALSE(a_cc::GRABADATO(QString(21, QLatin1Char('X')), 1, &grid()));
    EXPECT_TRUE(shown("más de 20 caracteres"));
    expectBoth(kSeed);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, UnitBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);
