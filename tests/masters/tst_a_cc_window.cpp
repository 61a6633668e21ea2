// The master windows offscreen on a file company: each opens from its menu item and a second opening
// brings the open window to the front; the search goes to the first code equal or following with soft
// seek switched back after it; a search past every code keeps the row; each window prints its rows through
// its template; the name is edited in place only under right 5.

#include "app/menupp.h"
#include "data/llenax.h"
#include "masters/a_cc.h"
#include "masters/a_icg.h"
#include "masters/a_pcc.h"
#include "masters/maintenance.h"
#include "masters/masterbooks.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/document.h"
#include "platform/report/previewdialog.h"
#include "platform/xbase/workspace.h"
#include "support/appstatescope.h"
#include "support/keyboard.h"
#include "support/otherprogram.h"
#include "support/printers.h"
#include "support/qtwarnings.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/waitfor.h"
#include "support/windowinstallation.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;
using tandoril::testing::fillNextDialog;

// Every test gets new file books in its own folder, so changes made by one cannot reach another.
// Windows are opened either through the menu, as a user would, or by calling A_CC directly; their
// message boxes go to a recorder, which also supplies the answers queued by the test.
class MasterWindows : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        QString failure;
        // The same string takes the messages of both the file creation and the table writing, so
        // the assertion below can say which step went wrong.
        books = tandoril::testing::freshFileBooks(
            booksDir, "VENTANAS.mdb",
            [&](sql::Connection& c) {
                return tandoril::testing::writeMasterBooks(c, sql::Kind::File, &failure);
            },
            &failure);
        ASSERT_TRUE(books) << failure.toStdString();
        tandoril::testing::useCompany(books);
        // The five leading S flags include right 5, which the in-place edit of the name needs.
        appState().W_DATOS = QString(5, QLatin1Char('S')) + QString(45, QLatin1Char('N')); // no designer
        ASSERT_TRUE(install.prepare(dir, "kvtune"));
        // The copies go to the current directory's reportes folder, so they come after the
        // installation is prepared. QFile::copy does not overwrite: it fails if the target exists.
        for (const char* name : {"kvticg", "kvtepg", "kvtclacu"}) {
            const QString file = QStringLiteral("/reportes/%1.fr3").arg(QLatin1String(name));
            ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + "/install" + file,
                                    QDir::currentPath() + file));
        }
        // These run once the company and the installation are both in place; the && stops at the
        // first that fails.
        ASSERT_TRUE(data::LLENAXICG() && data::LLENAXEPG());
    }
    void TearDown() override {
        install.release();
        tandoril::testing::useCompany(nullptr);
    }

    // Builds a new menu bar for each call and triggers the item as a click would. A missing or
    // disabled item gives null, as does an item that opens nothing. With several windows open it
    // returns the last in the list, so callers close one window before opening the next kind.
    gui::ReportWindow* fromMenu(const QString& caption) {
        const auto bar = BUILDMENUPP();
        QAction* item = tandoril::testing::menuBarItem(*bar, caption);
        if (item == nullptr || !item->isEnabled())
            return nullptr;
        item->trigger();
        const QList<gui::ReportWindow*> open = tandoril::testing::openReportWindows({});
        return open.isEmpty() ? nullptr : open.back();
    }

    tandoril::testing::AppStateScope scope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    // Declared before the connection, so the folder is removed only after this fixture's hold on
    // the books is gone.
    QTemporaryDir booksDir, dir;
    std::shared_ptr<sql::Connection> books;
    tandoril::testing::WindowInstallation install;
};

TEST_F(MasterWindows, EachOpensFromItsMenuOnceAndPrintsThroughItsTemplate) {
    // The expected text is something that must be printed on the first page of that window's
    // report.
    const struct {
        const char *caption, *title, *expected;
    } cases[] = {
        {"&Unidades de Negocio ", "UNIDADES DE NEGOCIO", "ADMINISTRACION"},
        {"Conceptos", "CONCEPTOS", "VENTAS LOCALES"},
        {"Balance", "FORMATO DE BALANCE", "UTILIDAD"},
        {"&Clasificar Cuentas", "CLASIFICAR CUENTAS", "CUENTA 7011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // The QPointer turns null when the window is deleted, which is what the wait at the end of
        // the round looks for.
        QPointer<gui::ReportWindow> window = fromMenu(QString::fromUtf8(c.caption));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window->definition().kind, gui::WindowKind::Maintenance);
        const int rows = window->grid().model().rowCount();
        EXPECT_GT(rows, 0);

        // Again: the same window, its table not refilled under it.
        window->grid().setCurrentRow(1);
        // The grid was put on its second row first, so that a refill or a new window, which could
        // start on the first row, would be noticed.
        EXPECT_EQ(fromMenu(QString::fromUtf8(c.caption)), window.data());
        EXPECT_EQ(tandoril::testing::openReportWindows(QString::fromUtf8(c.title)).size(), 1);
        EXPECT_EQ(window->grid().currentRow(), 1);

        report::Document shown;
        // The handler is set before the click because the click does not return while the preview
        // is open. It copies the document and then rejects the dialog; had some other dialog come
        // up, the copy would stay empty and the page count would fail.
        tandoril::testing::whenModal([&shown](QWidget* modal) {
            if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
                shown = preview->document();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        window->buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT"))->click();
        ASSERT_EQ(shown.pageCount(), 1);
        EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
        EXPECT_TRUE(shown.pageText(0).contains(QString::fromUtf8(c.expected)))
            << shown.pageText(0).toStdString();
        // Printing must leave the grid on the row where the user was.
        EXPECT_EQ(window->grid().currentRow(), 1);

        window->salir();
        // The window may be deleted only after salir returns, so the next round waits until it is
        // really gone.
        EXPECT_TRUE(tandoril::testing::waitFor("the window to close", [&window] { return window.isNull(); }));
    }
}

TEST_F(MasterWindows, SearchGoesToTheFirstCodeEqualOrFollowingAndSwitchesSoftSeekBack) {
    gui::ReportWindow* window = A_CC();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    xbase::Workspace& workspace = xbase::Workspace::instance();
    // Set to false beforehand, so that finding it false after the search proves it was put back.
    workspace.setSoftSeek(false);

    // No code equals "B", so the search settles on the next one, B01, which is the second row.
    fillNextDialog({{"codigo", "B"}});
    SEEKCC(grid);
    EXPECT_EQ(grid.area()->text("codigo").trimmed(), QStringLiteral("B01"));
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_FALSE(workspace.softSeek());

    // In plain character order c02 would follow ZZ and be found. That nothing is found shows the
    // codes are compared without regard to case. The grid then stays on B01, where the previous
    // search left it.
    fillNextDialog({{"codigo", "ZZ"}});
    SEEKCC(grid);
    EXPECT_FALSE(grid.area()->eof()) << "no blank row is left current";
    EXPECT_EQ(grid.area()->text("codigo").trimmed(), QStringLiteral("B01"));
    EXPECT_TRUE(boxes.shown.back().text.contains("No hay un código igual o posterior a ZZ"));
    EXPECT_FALSE(workspace.softSeek());
}

TEST_F(MasterWindows, TheNameIsEditedInPlaceOnlyUnderRightFive) {
    for (const char right : {'S', 'N'}) {
        SCOPED_TRACE(right);
        // The right is set before the window opens, and the window is closed at the end of each
        // round; a window still open would only be brought to the front, with its columns as they
        // were.
        appState().W_DATOS = QString(50, QLatin1Char(right));
        QPointer<gui::ReportWindow> window = A_CC();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->definition().columns.at(1).editable, right == 'S');
        // The code is the key of the row, so no right makes it editable in place.
        EXPECT_FALSE(window->definition().columns.at(0).editable);
        window->salir();
        EXPECT_TRUE(tandoril::testing::waitFor("the window to close", [&window] { return window.isNull(); }));
    }
}

// A name typed into the grid stops at the field's width and is saved, to the books too, without a word.
TEST_F(MasterWindows, ANameTypedInTheGridStopsAtItsWidthAndIsSaved) {
    gui::ReportWindow* window = A_CC();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    // Key strokes need an active window, so the test waits for activation before typing.
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    // The width is read from the table's own field rather than written here, so the test follows a
    // change of the field.
    const int width = grid.model().fieldSpec(1).value().width;
    // Five characters more than fit are typed. With a width of 20 that is "ADMINISTRACION Y
    // FINANZAS", of which "ADMINISTRACION Y FIN" must remain.
    const QString typed =
        QStringLiteral("ADMINISTRACION Y FINANZAS DE LA SEDE CENTRAL DE LIMA").left(width + 5);
    const tandoril::testing::QtWarnings warnings;
    grid.setCurrentRow(0);
    EXPECT_EQ(tandoril::testing::typeInCell(grid, 0, 1, typed), typed.left(width));
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.shown.value(0).text);
    EXPECT_EQ(grid.area()->text("nom").trimmed(), typed.left(width).trimmed());
    // The comparison trims the kept text, since the cut may fall right after a word and leave a
    // blank at the end.
    EXPECT_TRUE(tandoril::testing::bookRows(*books, "zep_cc", {"codigo", "nom"})
                    .contains(QStringLiteral("A01|") + typed.left(width).trimmed()));
    EXPECT_TRUE(warnings.messages().isEmpty()) << qPrintable(warnings.messages().join(u'\n'));
}

// "Buscar" opens on the current code, selected: what is typed takes its place and is searched.
TEST_F(MasterWindows, TheSearchBoxTakesWhatIsTyped) {
    gui::ReportWindow* window = A_CC();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    // The rounds build on each other: each starts on the code the last one found. Lower-case input
    // must find the upper-case codes, and the third round moves back from A01 to B01.
    const struct { const char *typed, *found; } cases[] = {{"b", "B01"}, {"a0", "A01"}, {"B01", "B01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString before = grid.area()->text("codigo").trimmed();
        QString opened;
        tandoril::testing::whenModal([&opened, typed = QString::fromLatin1(c.typed)](QWidget* modal) {
            auto* code = modal->findChild<QLineEdit*>(QStringLiteral("codigo"));
            ASSERT_NE(code, nullptr);
            // If the text were not wholly selected, the typed keys would be added to the old code
            // instead of replacing it; the marker string makes that case fail the comparison
            // below.
            opened = code->selectedText() == code->text() ? code->text() : QStringLiteral("not selected");
            QTest::keyClicks(code, typed);
            QTest::keyClick(code, Qt::Key_Return);
        });
        SEEKCC(grid);
        EXPECT_EQ(opened, before);
        EXPECT_EQ(grid.area()->text("codigo").trimmed(), QString::fromLatin1(c.found));
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A lock held by another program is waited for and the row then saved, without a word; a lock this
// program holds in another window refuses the added row once and keeps the dialog with what was typed.
TEST_F(MasterWindows, ALockHeldElsewhereIsAwaitedOrKeepsTheDialog) {
    gui::ReportWindow* window = A_CC();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    // Both the other program and the second alias below open the table by this path, so that their
    // locks meet those of the window.
    const QString mirror = QDir(appState().RUTA).filePath(QStringLiteral("zep_cc"));
    grid.setCurrentRow(0);
    {
        tandoril::testing::OtherProgramLock lock(
            mirror, {QStringLiteral("row"), QStringLiteral("1"), QStringLiteral("700")});
        // The answer confirms that the lock is held before the edit begins; without it the edit
        // might pass only because nothing was locked.
        ASSERT_EQ(lock.answer(), QStringLiteral("ok"));
        fillNextDialog({{"177", "DIRECCION"}});
        EDITCC(grid, false);
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.shown.value(0).text);
    EXPECT_EQ(grid.area()->text("nom").trimmed(), QStringLiteral("DIRECCION"));

    // A second alias on the same table plays the part of another window of this program. Waiting
    // for its lock would be useless, as the code that could release it runs in this same thread.
    xbase::WorkArea& other = xbase::Workspace::instance().use(mirror, QStringLiteral("otra_ventana"));
    ASSERT_TRUE(other.tryLockTable());
    QStringList kept;
    // One handler covers both attempts: the first click is refused, the typed text is noted, the
    // lock is released and the second click saves. Both clicks happen in the same dialog, so
    // nothing is typed again.
    tandoril::testing::whenModal([&](QWidget* dialog) {
        auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("173"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("177"));
        auto* save = dialog->findChild<QAbstractButton*>(QStringLiteral("111"));
        QTest::keyClicks(code, QStringLiteral("d04"));
        QTest::keyClick(code, Qt::Key_Tab);
        QTest::keyClicks(name, QStringLiteral("DEPOSITO"));
        save->click();
        // If the refused save had closed the dialog, kept would stay empty and the comparison
        // below would fail.
        if (dialog->isVisible())
            kept << code->text() << name->text();
        // This must come between the two clicks; with the table still locked the second save would
        // be refused as well and a second box would appear.
        other.unlockAll();
        save->click();
    });
    EDITCC(grid, true);
    // The code was typed as d04 and the field turned it into upper case.
    EXPECT_EQ(kept, (QStringList{"D04", "DEPOSITO"}));
    // One box means that the first save was refused once and the second went through without a
    // message.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("otra ventana de este programa")));
    EXPECT_EQ(grid.area()->text("codigo").trimmed(), QStringLiteral("D04"));
    // The extra alias was opened by the test and not by a window, so the test closes it itself.
    xbase::Workspace::instance().close(u"otra_ventana");
}

// The masters alike: a heading click sorts; a duplicate code cannot leave its field; a concept's name is
// not cleared in place; a concept or line in use says how many accounts use it; the classification shows
// its account.
TEST_F(MasterWindows, TheMastersBehaveAlike) {
    gui::ReportWindow* units = A_CC();
    ASSERT_NE(units, nullptr);
    gui::GridView& grid = units->grid();
    QHeaderView* header = grid.table().horizontalHeader();
    // Mouse events of a header go to its viewport. The point lies five pixels inside the name
    // column's heading and halfway down, clear of the section's edge.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    // By name the order is ADMINISTRACION, minusculas, VENTAS. Plain character order would put the
    // lower-case name last, so the sort ignores case.
    EXPECT_EQ(tandoril::testing::localRows(*grid.area(), {"codigo"}), (QStringList{"A01", "c02", "B01"}));
    EXPECT_EQ(tandoril::testing::gridCell(grid, 1, 1), QStringLiteral("minusculas"));
    units->salir();

    for (const char* menu : {"Conceptos", "Balance"}) {
        SCOPED_TRACE(menu);
        QPointer<gui::ReportWindow> window = fromMenu(QString::fromLatin1(menu));
        ASSERT_NE(window, nullptr);
        const bool concepts = QLatin1String(menu) == QLatin1String("Conceptos");
        // The recorder keeps the boxes of the previous round, and the checks below look at the
        // first one.
        boxes.shown.clear();
        QString focus;
        // For a concept the combo box is set before the code is typed, because the code is checked
        // as Tab leaves the field. The focus is noted straight after Tab, and cancelling lets
        // editRow return with nothing added.
        tandoril::testing::whenModal([&](QWidget* dialog) {
            if (concepts)
                dialog->findChild<QComboBox*>(QStringLiteral("4003"))->setCurrentIndex(6); // "Ingresos"
            auto* code =
                dialog->findChild<QLineEdit*>(concepts ? QStringLiteral("173") : QStringLiteral("121"));
            QTest::keyClicks(code, concepts ? QStringLiteral("a01") : QStringLiteral("a001"));
            QTest::keyClick(code, Qt::Key_Tab);
            focus = dialog->focusWidget() != nullptr ? dialog->focusWidget()->objectName() : QString();
            dialog->findChild<QAbstractButton*>(QStringLiteral("112"))->click();
        });
        editRow(window->grid(), true);
        // The refused code holds the focus in its own field, although Tab was pressed.
        EXPECT_EQ(focus, concepts ? QStringLiteral("173") : QStringLiteral("121"));
        ASSERT_FALSE(boxes.shown.isEmpty());
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Cuenta Repetida"));

        // The accounts that use the row, in the delete question ("No").
        gui::GridView& rows = window->grid();
        // Stops on the row that is in use. If it were absent the loop would end on the last row,
        // and the text expected in the question would not match.
        for (int row = 0; row < rows.model().rowCount(); ++row) {
            rows.setCurrentRow(row);
            if (rows.area()->text(concepts ? "icg" : "cuenta").trimmed() ==
                (concepts ? QLatin1String("7A01") : QLatin1String("A001")))
                break;
        }
        if (!concepts) {
            // Without a WHERE clause every account of the plan now uses the line, which gives the
            // 5 in the expected message. The concept needs no such step: one account uses it
            // already, and the message has its singular form.
            ASSERT_TRUE(tandoril::testing::runOnBooks(*books, "UPDATE zep_plan SET epg='A001'", {}));
        }
        boxes.shown.clear();
        // Answering "No" keeps the row, which the in-place edit below still needs.
        boxes.answers = {0};
        deleteRow(rows);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(
            boxes.shown[0].text.contains(concepts ? QStringLiteral("Una cuenta del plan usa este concepto.")
                                                  : QStringLiteral("5 cuentas del plan usan esta línea")))
            << qPrintable(boxes.shown[0].text);

        if (concepts) {
            boxes.shown.clear();
            const QString name = rows.area()->text("nombre").trimmed();
            // A name of blanks counts as empty: the save is refused and the old name stays in the
            // table.
            EXPECT_FALSE(a_icg::GRABADATO(QStringLiteral("   "), "xx", &rows));
            EXPECT_EQ(rows.area()->text("nombre").trimmed(), name);
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Debe ingresar el nombre del concepto"));
        }
        window->salir();
        EXPECT_TRUE(tandoril::testing::waitFor("the window to close", [&window] { return window.isNull(); }));
    }

    QPointer<gui::ReportWindow> classification = fromMenu(QStringLiteral("&Clasificar Cuentas"));
    ASSERT_NE(classification, nullptr);
    QString account;
    bool readOnly = false;
    tandoril::testing::whenModal([&](QWidget* dialog) {
        auto* shown = dialog->findChild<QLineEdit*>(QStringLiteral("cuenta"));
        ASSERT_NE(shown, nullptr);
        account = shown->text();
        // Read-only stops typing, and the missing focus policy keeps Tab and clicks from putting
        // the cursor there.
        readOnly = shown->isReadOnly() && shown->focusPolicy() == Qt::NoFocus;
        dialog->findChild<QAbstractButton*>(QStringLiteral("112"))->click();
    });
    classification->grid().setCurrentRow(0);
    EDITPCC(classification->grid());
    // The dialog shows the account's code and name together, separated by two blanks.
    EXPECT_EQ(account, QStringLiteral("6011  CUENTA 6011"));
    EXPECT_TRUE(readOnly);
    classification->salir();
}

// The store is asked once whether an added code is free: as the code field is left, not again on "Grabar"
// for the same code (a store that cannot answer says so once).
TEST_F(MasterWindows, AnAddedCodeIsLookedUpOnce) {
    ASSERT_NE(A_CC(), nullptr);
    // Plays a store whose database does not respond: each lookup is counted, shows one box and
    // reports the code as free. The three writing methods touch only the local table, so the row
    // can still be saved and no books are involved.
    struct AskingStore final : MaintenanceStore {
        int asked = 0;
        bool contains(const QString&) override {
            ++asked;
            gui::MsgStop(QStringLiteral("La base de datos no responde"));
            return false;
        }
        bool add(xbase::WorkArea& table, const MasterRow& row) override { return appendLocalRow(table, row); }
        bool change(xbase::WorkArea& table, const MasterRow& row) override {
            return writeLocalRow(table, row);
        }
        bool remove(xbase::WorkArea& table) override { return deleteLocalRow(table); }
    };
    auto store = std::make_shared<AskingStore>();
    // A small definition built by hand, so that the counting store can take the place of the real
    // one behind the ordinary dialog and grid.
    MaintenanceDefinition def;
    def.module = QStringLiteral("a_cc");
    def.title = QStringLiteral("PRUEBA");
    def.alias = QStringLiteral("cc");
    def.closes = QStringList{};
    def.columns = {{QStringLiteral("codigo"), QStringLiteral("Código")},
                   {QStringLiteral("nom"), QStringLiteral("Nombre")}};
    def.keyField = QStringLiteral("codigo");
    // The picture "@!" turns what is typed into upper case, so z9 becomes Z9. The ids given here
    // are the ones that codeFieldId and rowFrom refer to.
    def.dialogFields = [](const MasterRow&, bool) {
        return std::vector<gui::FilterField>{
            gui::FilterField(QStringLiteral("173"), QStringLiteral("Código"))
                .withPicture(QStringLiteral("@!"), 10),
            gui::FilterField(QStringLiteral("177"), QStringLiteral("Nombre")).withPicture({}, 20)};
    };
    // Names the field that triggers the lookup when it is left during an add.
    def.codeFieldId = QStringLiteral("173");
    // Builds the row from the dialog alone, ignoring the earlier row and the flag. The code is
    // trimmed because it is the key; the name is passed on as typed.
    def.rowFrom = [](const gui::FilterValues& values, const MasterRow&, bool) {
        return MasterRow{{QStringLiteral("codigo"), values.text(QStringLiteral("173")).trimmed()},
                         {QStringLiteral("nom"), values.text(QStringLiteral("177"))}};
    };
    // The test keeps its own shared pointer to read the counter after the dialog has closed.
    def.store = store;
    QPointer<gui::ReportWindow> window = openMaintenanceWindow(def);
    ASSERT_NE(window, nullptr);
    // Tab makes the lookup for Z9, and the save that follows must rely on that answer, since the
    // code has not changed in between.
    tandoril::testing::whenModal([](QWidget* dialog) {
        auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("173"));
        QTest::keyClicks(code, QStringLiteral("z9"));
        QTest::keyClick(code, Qt::Key_Tab);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("177")), QStringLiteral("ZONA"));
        dialog->findChild<QAbstractButton*>(QStringLiteral("111"))->click();
    });
    editRow(window->grid(), true);
    EXPECT_EQ(store->asked, 1);
    // One box for one lookup; asking again on saving would show the same message twice.
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(window->grid().area()->text("codigo").trimmed(), QStringLiteral("Z9"));
    window->salir();
}

// "Unidades de Negocio" from the keyboard alone: Tab from the grid goes through every button of the bar in
// order and back to the grid; Space presses them; the preview of "Reporte" closed by Esc and the question
// of "Borrar" answered give the focus back to the button that opened them.
TEST_F(MasterWindows, DrivenByKeysAlone) {
    using tandoril::testing::focusName;
    using tandoril::testing::focusPath;
    using tandoril::testing::pressKey;
    QPointer<gui::ReportWindow> window = fromMenu(QStringLiteral("&Unidades de Negocio "));
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The focus can arrive a little after the window becomes active, and the Tab sequence below
    // counts from the grid.
    EXPECT_TRUE(
        tandoril::testing::waitFor("the grid to take the focus", [] { return focusName() == "grid"; }));
    const int rows = window->grid().model().rowCount();
    ASSERT_GT(rows, 2);

    const QStringList round = {"Reporte", "Excel",  "Agregar", "Modifcar",
                               "Borrar",  "Buscar", "Salir",   "grid"};
    // Eight steps make the full round: seven buttons and then the grid again.
    EXPECT_EQ(focusPath(Qt::Key_Tab, int(round.size())), round);
    // Going backwards from the grid meets the last two buttons in reverse; the next line returns
    // to the grid, so the following step starts from a known place.
    EXPECT_EQ(focusPath(Qt::Key_Backtab, 2, Qt::ShiftModifier), (QStringList{"Salir", "Buscar"}));
    EXPECT_EQ(focusPath(Qt::Key_Tab, 2), (QStringList{"Salir", "grid"}));

    // Reporte, Esc in the preview, four Tabs: Borrar, whose question is answered No.
    EXPECT_EQ(focusPath(Qt::Key_Tab, 1, Qt::ControlModifier), QStringList{"Reporte"});
    bool previewed = false;
    // Escape is sent to whatever dialog appears, so the key press below returns even if it is not
    // the preview; previewed then stays false.
    tandoril::testing::whenModal([&previewed](QWidget* modal) {
        previewed = qobject_cast<report::PreviewDialog*>(modal) != nullptr;
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(previewed);
    // The steps that follow count Tabs from this button, so they must not begin before the focus
    // has returned.
    EXPECT_TRUE(
        tandoril::testing::waitFor("the focus back on Reporte", [] { return focusName() == "Reporte"; }));
    EXPECT_EQ(focusPath(Qt::Key_Tab, 4), (QStringList{"Excel", "Agregar", "Modifcar", "Borrar"}));
    // The answer is queued before the key press, because the question is asked and answered within
    // it.
    boxes.answers = {0};
    pressKey(Qt::Key_Space);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("¿Está seguro de querer borrar este código ?")));
    // "No" must leave the number of rows as it was.
    EXPECT_EQ(window->grid().model().rowCount(), rows);
    EXPECT_EQ(focusName(), "Borrar");

    // Salir by Enter.
    EXPECT_EQ(focusPath(Qt::Key_Tab, 2), (QStringList{"Buscar", "Salir"}));
    // Return presses the focused button just as Space did for the others.
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(tandoril::testing::waitFor("the window to close", [&window] { return window.isNull(); }));
}
