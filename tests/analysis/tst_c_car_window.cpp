// The account statement's windows on small books, on MariaDB and on a file company: the line edit (saved,
// refused by the database, the opening row, a partner line's new description), two statements at once,
// the stand-alone window and the template print with its totals.

#include "analysis/carbooks.h"
#include "platform/gui/busyguard.h"
#include "support/chunkedstream.h"
#include "support/demobothkinds.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using tandoril::testing::gridCell;

namespace {

// Buttons are looked up by object name, which is the bitmap's name, such as "CLOSE". The result is
// null when the bar has no button of that name.
QToolButton* barButton(gui::ReportWindow& window, const char* bitmap) {
    return window.buttonBar().findChild<QToolButton*>(QString::fromLatin1(bitmap));
}

// Answers the next edit dialog with a due date and a description ("Aceptar"), or cancels it.
void answerDialog(const QDate& due, const QString& text, bool accept = true) {
    // Call this before the code that opens the dialog. The shot is only queued here and fires in
    // the dialog's own modal event loop, while the opening call is still waiting. The captures are
    // copies because this function has returned by then.
    QTimer::singleShot(0, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("Datosecar2"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Vencimiento y glosa del documento"));
        // The controls go by numeric object names: 174 is the due date, 177 the description, 111
        // accepts and 112 cancels. Both fields are filled in on a cancel too, so a cancelled
        // dialog holds new values that must not reach the books.
        dialog->findChild<tandoril::gui::DateEdit*>(QStringLiteral("174"))->setDate(due);
        dialog->findChild<QLineEdit*>(QStringLiteral("177"))->setText(text);
        dialog->findChild<QPushButton*>(accept ? QStringLiteral("111") : QStringLiteral("112"))->click();
    });
}

} // namespace

TEST_P(Statement, ARefusedEditLeavesTheRowAsTheBooksHoldIt) {
    gui::ReportWindow* window =
        PANTECAR({{1, QStringLiteral("1041"), QStringLiteral("BANCO SOLES"), kEveryState, QDate(2024, 1, 1),
                   QDate(2024, 6, 30), QStringLiteral("   "), 1, kAll15},
                  {}});
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    // Row 0 is the opening row, so the first line of the books is row 1.
    grid.setCurrentRow(1); // L01
    answerDialog(QDate(2024, 3, 1), QStringLiteral("PROHIBIDO"));
    // MODMC runs the dialog to its end and returns true only for a saved edit, so the checks below
    // can follow at once. A refusal gives one message box and leaves W_CAMBIO unset.
    EXPECT_FALSE(MODMC(grid));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("glosa no permitida")))
        << qPrintable(boxes.shown[0].text);
    EXPECT_FALSE(appState().W_CAMBIO);
    // The old values are checked twice, in the grid's work table and in the books, since a refused
    // edit could still leave its text in the row. bookGlosa returns the description and the due
    // date joined by a bar.
    EXPECT_EQ(grid.area()->text("glosa").trimmed(), QStringLiteral("DEPOSITO INICIAL"));
    EXPECT_EQ(grid.area()->date("fechav"), QDate(2024, 1, 2));
    EXPECT_EQ(bookGlosa(QStringLiteral("L01")), QStringLiteral("DEPOSITO INICIAL|02/01/2024"));

    // The opening row is no line: no dialog, nothing changes.
    grid.setCurrentRow(0);
    // No answer is queued for this call, because a dialog opened here would have nobody to close
    // it.
    EXPECT_FALSE(MODMC(grid));
    // The save is also called directly, past the dialog, to show that it refuses the opening row
    // by itself.
    EXPECT_FALSE(saveLineEdit(grid, QDate(2024, 2, 2), QStringLiteral("X")));
    // The opening row is dated the day before the statement starts: from 01/01/2024 gives
    // 31/12/2023.
    EXPECT_EQ(grid.area()->date("fechav"), QDate(2023, 12, 31));
    EXPECT_FALSE(appState().W_CAMBIO);
}

TEST_P(Statement, SavedEditReachesBooksAndRowAndTellsTheCallerOnClose) {
    // Counts the calls of the function handed to PANTECAR, which must wait for the window to close
    // after a saved edit.
    int recomputed = 0;
    gui::ReportWindow* window =
        PANTECAR({{1, QStringLiteral("10"), QStringLiteral("CAJA"), kEveryState, QDate(2024, 1, 1),
                   QDate(2024, 6, 30), QStringLiteral("   "), 1, QStringLiteral("000")},
                  [&] { ++recomputed; }});
    ASSERT_NE(window, nullptr);
    // The guard turns null when the window is destroyed, which is how the end of the close is seen
    // further down.
    QPointer<gui::ReportWindow> guard = window;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ESTADO DE CUENTA CAJA  del 01/01/2024 al 30/06/2024"));
    gui::GridView& grid = window->grid();
    ASSERT_EQ(grid.model().rowCount(), 4);
    // These columns show whole units. The template test prints this account's last balance as
    // 1,124.60, from 1,375.10 less 250.50, and here it reads 1,125.
    EXPECT_EQ(gridCell(grid, 2, 5), QStringLiteral("375"));
    EXPECT_EQ(gridCell(grid, 3, 7), QStringLiteral("1,125"));

    grid.setCurrentRow(3); // L02, PAGO PROVEEDOR
    answerDialog(QDate(2024, 1, 16), QStringLiteral("PAGO PROVEEDOR ACME"));
    // The edit is started through the grid's signal rather than by calling MODMC, so the window's
    // own connection is tested too. The emit returns after the dialog has closed.
    emit grid.enterPressed();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(appState().W_CAMBIO);
    EXPECT_EQ(bookGlosa(QStringLiteral("L02")), QStringLiteral("PAGO PROVEEDOR ACME|16/01/2024"));
    // The reference reads whatever record the work area stands on. Finding L02 there shows that
    // the save left the grid on the edited row.
    xbase::WorkArea& row = *grid.area();
    EXPECT_EQ(row.text("mtv").trimmed(), QStringLiteral("L02"));
    EXPECT_EQ(row.text("glosa").trimmed(), QStringLiteral("PAGO PROVEEDOR ACME"));
    EXPECT_EQ(row.date("fechav"), QDate(2024, 1, 16));

    // A cancelled dialog changes nothing.
    answerDialog(QDate(2024, 5, 5), QStringLiteral("OTRA"), false);
    // The double click is the second way into the edit. The date and text given to the cancelled
    // dialog differ from the saved ones, so a wrong save would show in the books.
    emit grid.doubleClicked();
    EXPECT_EQ(bookGlosa(QStringLiteral("L02")), QStringLiteral("PAGO PROVEEDOR ACME|16/01/2024"));

    // One save and one cancel have happened and the caller has not been told yet. The single call
    // comes with the close.
    EXPECT_EQ(recomputed, 0);
    QTest::mouseClick(barButton(*window, "CLOSE"), Qt::LeftButton);
    // The window is not gone when the click returns, so the test waits until the guard is null
    // before it looks at the count and the work table.
    EXPECT_TRUE(waitFor("the statement to close", [&guard] { return guard.isNull(); }));
    EXPECT_EQ(recomputed, 1);
    // The work table must be closed along with its window, or its alias would still be found in
    // the workspace.
    EXPECT_EQ(xbase::Workspace::instance().find(u"TMPECAR"), nullptr);
    // Put the line back for the other tests.
    EXPECT_TRUE(
        updateVoucherLine(QStringLiteral("L02"), QDate(2024, 1, 15), QStringLiteral("PAGO PROVEEDOR")));
}

TEST_P(Statement, PartnerLineEditStartsFromItsOwnDescriptionAndShowsTheNewOne) {
    gui::ReportWindow* window =
        PANTECAR({{2, kReceivable, QStringLiteral(" "), kEveryState, QDate(1970, 1, 1), QDate(2999, 1, 1),
                   QStringLiteral("   "), 1, kP1},
                  {}});
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    grid.setCurrentRow(1);
    ASSERT_EQ(grid.area()->text("mtv").trimmed(), QStringLiteral("L06"));
    // The dialog starts from the line's own description, not from the name shown.
    QString shown;
    // This dialog is answered by hand because its text has to be read before the cancel. Capturing
    // by reference works here, as MODMC runs the dialog while the test's locals are still alive.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        shown = dialog->findChild<QLineEdit*>(QStringLiteral("177"))->text();
        dialog->findChild<QPushButton*>(QStringLiteral("112"))->click();
    });
    EXPECT_FALSE(MODMC(grid));
    EXPECT_EQ(shown, QStringLiteral("VENTA F001-100"));
    EXPECT_FALSE(appState().W_CAMBIO);
    // The cell shows the partner's name although the line's own description is "VENTA F001-100". A
    // cancelled edit must keep that name.
    EXPECT_EQ(gridCell(grid, 1, 2), QStringLiteral("CLIENTE UNO SAC"));

    // Saved, the new description replaces the partner's name in "Glosa".
    answerDialog(QDate(2024, 1, 10), QStringLiteral("VENTA F001-100 ANTICIPO"));
    EXPECT_TRUE(MODMC(grid));
    EXPECT_EQ(gridCell(grid, 1, 2), QStringLiteral("VENTA F001-100 ANTICIPO"));
    EXPECT_EQ(bookGlosa(QStringLiteral("L06")), QStringLiteral("VENTA F001-100 ANTICIPO|10/01/2024"));
    // Put the line back for the other tests.
    EXPECT_TRUE(
        updateVoucherLine(QStringLiteral("L06"), QDate(2024, 1, 10), QStringLiteral("VENTA F001-100")));
}

TEST_P(Statement, TwoStatementsAtOnceKeepTheirOwnRows) {
    gui::ReportWindow* first =
        PANTECAR({{1, QStringLiteral("1041"), QStringLiteral("BANCO"), kEveryState, QDate(2024, 1, 1),
                   QDate(2024, 6, 30), QStringLiteral("   "), 1, kAll15},
                  {}});
    // The first statement is still open, so this one needs a work table under another alias.
    // Sharing one would replace the rows the first window shows.
    gui::ReportWindow* second =
        PANTECAR({{1, kPayable, QStringLiteral("PAGAR"), kEveryState, QDate(2024, 1, 1), QDate(2024, 6, 30),
                   QStringLiteral("   "), 1, kAll15},
                  {}});
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->grid().alias(), second->grid().alias());
    EXPECT_EQ(first->grid().model().rowCount(), 3);
    EXPECT_EQ(second->grid().model().rowCount(), 2);

    // Each prints its own table and titles.
    QList<output::ReportCall> calls;
    // The runner takes the place of real printing and records what IMPECAR would send, so
    // templates, titles and paths can be compared.
    const output::ReportRunner runner = [&](const output::ReportCall& call) { calls << call; };
    IMPECAR(first->grid(), runner);
    IMPECAR(second->grid(), runner);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].templateName, QStringLiteral("kvtdet"));
    // The first title carries the account's name and the period, while the second title, checked
    // below, has the name alone and ends in a blank.
    EXPECT_EQ(calls[0].title1, QStringLiteral("ESTADO DE CUENTA BANCO  del 01/01/2024 al 30/06/2024"));
    EXPECT_EQ(calls[0].indexFile, calls[0].tablePath);
    EXPECT_EQ(calls[1].title2, QStringLiteral("ESTADO DE CUENTA PAGAR "));
    EXPECT_NE(calls[0].tablePath, calls[1].tablePath);

    QPointer<gui::ReportWindow> guard = second;
    const QPointer<gui::ReportWindow> closing = first;
    // Closing the first window must release its own table and no other. The second is then checked
    // for its window, its rows and its alias in the workspace.
    first->salir();
    EXPECT_TRUE(waitFor("the first statement to close", [&closing] { return closing.isNull(); }));
    EXPECT_FALSE(guard.isNull());
    EXPECT_EQ(second->grid().model().rowCount(), 2);
    EXPECT_NE(xbase::Workspace::instance().find(second->grid().alias()), nullptr);
}

// The chart hand-over of a statement (a label and a balance per row) goes with the window that wrote it,
// and stays while it is another window's.
TEST_P(Statement, ChartHandOverGoesWithTheWindowThatWroteItLast) {
    const auto open = [](const QString& code) {
        return PANTECAR({{1, code, code, kEveryState, QDate(2024, 1, 1), QDate(2024, 6, 30),
                          QStringLiteral("   "), 1, kAll15},
                         {}});
    };
    // The pointer is taken before salir, because the window may be destroyed while waitFor runs
    // and must not be touched afterwards.
    const auto close = [](gui::ReportWindow* window) {
        const QPointer<gui::ReportWindow> closing = window;
        window->salir();
        return waitFor("the statement to close", [&closing] { return closing.isNull(); });
    };
    gui::ReportWindow* first = open(QStringLiteral("1041"));
    ASSERT_NE(first, nullptr);
    // One label per row: account 1041 has three rows in this period. Opening the payables next
    // overwrites the same shared lists with two.
    EXPECT_EQ(appState().VTIPY.size(), 3);
    gui::ReportWindow* second = open(kPayable);
    ASSERT_NE(second, nullptr);
    const QStringList secondLabels = appState().VTIPY;
    ASSERT_EQ(secondLabels.size(), 2);

    // The first window is no longer the last writer, so its close must leave the lists alone.
    // WDATS still holds one series with two balances, matching the two labels.
    ASSERT_TRUE(close(first));
    EXPECT_EQ(appState().VTIPY, secondLabels);
    ASSERT_EQ(appState().WDATS.size(), 1);
    EXPECT_EQ(appState().WDATS.constFirst().size(), 2);

    ASSERT_TRUE(close(second));
    // The cleared state is a list with one blank label, not an empty list, whereas the balances
    // are really empty.
    EXPECT_EQ(appState().VTIPY, QStringList{QStringLiteral(" ")});
    EXPECT_TRUE(appState().WDATS.isEmpty());
}

TEST_P(Statement, StandAloneWindowComputesOnProcesar) {
    gui::ReportWindow* window = C_CAR();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(waitFor("the window to be shown", [window] { return window->isVisible(); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ESTADO DE CUENTA"));
    // Opening the window computes nothing: the columns are there without rows until compute is
    // called.
    EXPECT_EQ(window->grid().model().rowCount(), 0);
    EXPECT_EQ(window->grid().columnCount(), 14);
    EXPECT_EQ(appState().W_FECHA1, QDate(2024, 1, 1));
    // Blank account and partner, pending, every state: the open partner lines.
    ASSERT_TRUE(window->compute());
    gui::GridView& grid = window->grid();
    ASSERT_EQ(grid.model().rowCount(), 3);
    EXPECT_EQ(gridCell(grid, 2, 10), QStringLiteral("-300.00"));
    EXPECT_NE(output::windowChart(window), nullptr);
    // The picture is kept in the build directory for looking at; no check depends on it.
    window->grab().save(qEnvironmentVariable("TANDORIL_BINARY_DIR") + QStringLiteral("/c_car-window.png"));

    // Reversed dates: a message and no rows of the previous run.
    auto* to = qobject_cast<tandoril::gui::DateEdit*>(window->filterControl(QStringLiteral("fecha2")));
    ASSERT_NE(to, nullptr);
    // The start stays at 01/01/2024, so an end of 01/12/2023 reverses the period. The three rows
    // computed before must disappear, not remain under the new dates.
    to->setDate(QDate(2023, 12, 1));
    window->compute();
    EXPECT_EQ(grid.model().rowCount(), 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("La fecha de inicio es posterior a la fecha de término."));
}

TEST_P(Statement, TemplatePrintsTheStatement) {
    if (mysql)
        GTEST_SKIP() << "the template reads the work table, the same on both kinds";
    // This must come first: it fills TMPECAR and sets the titles in the application state that are
    // copied into the "var" table below.
    compute(statement(QStringLiteral("10"), 1, QStringLiteral("000")));
    xbase::Workspace& ws = xbase::Workspace::instance();
    xbase::WorkArea& rows = *ws.find(u"TMPECAR");
    ws.createTable(work.filePath(QStringLiteral("var")), {{"var5", xbase::FieldType::Character, 4, 0},
                                                          {"var30", xbase::FieldType::Character, 60, 0},
                                                          {"var33", xbase::FieldType::Character, 30, 0},
                                                          {"titulo1", xbase::FieldType::Character, 100, 0},
                                                          {"titulo2", xbase::FieldType::Character, 100, 0},
                                                          {"titulo3", xbase::FieldType::Character, 100, 0}});
    // The alias VARX is just the name in the workspace. The template finds its data by the names
    // given to readTable, "data" and "var".
    xbase::WorkArea& var = ws.use(work.filePath(QStringLiteral("var")), QStringLiteral("VARX"));
    ASSERT_TRUE(var.tryAppend());
    var.setText("var5", QStringLiteral("2024"));
    var.setText("var30", QStringLiteral("COMERCIAL ANDINA DEMO S.A.C."));
    var.setText("titulo1", appState().CTEXTO);
    var.setText("titulo2", appState().CTEXTO2);
    var.setText("titulo3", appState().CTEXTO3);
    const QString path =
        qEnvironmentVariable("TANDORIL_SOURCE_DIR") + QStringLiteral("/install/reportes/kvtdet.fr3");
    report::TemplateResult loaded = report::loadTemplate(path);
    ASSERT_TRUE(loaded.ok()) << qPrintable(loaded.error);
    const report::Document document = report::layoutReport(
        *loaded.report, {report::readTable(rows, "data"), report::readTable(var, "var")});
    const QString pdf = work.filePath(QStringLiteral("kvtdet.pdf"));
    ASSERT_TRUE(report::writePdf(document, pdf));
    QProcess text;
    // The text comes back on standard output. The layout option keeps a printed line's columns on
    // one text line, which the pattern for the totals relies on.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("ESTADO DE CUENTA PRUEBA"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("DEPOSITO DOLARES"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("1,375.10"))) << qPrintable(printed);
    // The totals of debit and credit and the last balance.
    EXPECT_TRUE(
        printed.contains(QRegularExpression(QStringLiteral("Totales +1,375\\.10 +250\\.50 +1,124\\.60\\n"))))
        << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("Página 1 de 1"))) << qPrintable(printed);
    if (qEnvironmentVariableIsSet("KVTDET_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("KVTDET_PDF"));
}

// Each test of the suite runs once per kind of company.
INSTANTIATE_TEST_SUITE_P(Kinds, Statement, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

namespace {

// The grid's rows as shown, scrolled to the end, with its footers.
QStringList shownRows(gui::GridView& grid) {
    grid.table().scrollToBottom();
    QStringList rows;
    for (int row = 0; row < grid.model().rowCount(); ++row)
        rows << tandoril::testing::gridRow(grid, row).join(u'|');
    for (int column = 0; column < grid.columnCount(); ++column)
        rows << grid.footer(column);
    return rows;
}

} // namespace

using StatementWindowDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

// The lines come in the books' order and are put in due-date order once the last is in: while they are read
// the window shows no row, disabled under "Procesando..."; read in small chunks, one account's statement or
// a concept's ends with the rows and footers of a full read.
TEST_F(StatementWindowDemoBooks, ShowTheRowsOnceTheLastLineIsInAsAFullReadDoes) {
    tandoril::testing::AppStateScope scope;
    QTemporaryDir work;
    AppState& state = appState();
    state.RUTA = state.TMPRUTA = work.path();
    state.WX_TC = Decimal::fromString("3.712");
    state.CDIGITO11 = QStringLiteral("@Z 999,999,999.99");
    struct Case {
        const char* code;
        const char* partner; // null: 15 blanks
    };
    const Case cases[] = {{"1041", nullptr}, {"1212", nullptr}, {"5001", "000"}};
    for (const Kind kind : {Kind::MySql, Kind::File}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.code) + (kind == Kind::File ? ", file company" : ", MariaDB"));
            EcarOptions options;
            // The account code is padded to ten places, so "1041" gets six blanks after it.
            options.code = QString::fromLatin1(c.code).leftJustified(10, u' ');
            options.name = QString::fromLatin1(c.code);
            options.mode = 1;
            options.partner = c.partner ? QString::fromLatin1(c.partner) : kAll15;
            options.from = QDate(2024, 1, 1);
            options.to = QDate(2024, 12, 31);

            use(kind);
            gui::ReportWindow* full = PANTECAR({options, {}});
            ASSERT_NE(full, nullptr);
            const QStringList expected = shownRows(full->grid());
            full->salir();
            // The test does not return to the event loop here, so the deferred deletion is carried
            // out by hand. The old window is then gone before look searches the top-level windows.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            // What the window showed between chunks.
            QPointer<gui::ReportWindow> window;
            QStringList early;
            int looks = 0;
            bool disabledWhileRead = true;
            // Called between chunks, while PANTECAR has not returned and "window" is still null.
            // The statement is therefore searched for among the visible top-level windows, and
            // calls made before it is shown are not counted.
            const auto look = [&] {
                QWidget* opened = nullptr;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* w = qobject_cast<gui::ReportWindow*>(top); w != nullptr && !w->isHidden())
                        opened = w;
                auto* shown = qobject_cast<gui::ReportWindow*>(opened);
                if (shown == nullptr)
                    return;
                ++looks;
                const auto* line = shown->findChild<QLabel*>(QStringLiteral("procesando"));
                // The results are joined with "and", so a single look at an enabled window, or one
                // without the visible label, keeps the flag false.
                disabledWhileRead =
                    disabledWhileRead && gui::isBlocked(shown) && line != nullptr && line->isVisible();
                // A stale model's rows do not count as shown. The first rows found are kept for
                // the failure message and later looks add nothing.
                if (early.isEmpty() && !shown->grid().model().isStale())
                    for (int row = 0; row < shown->grid().model().rowCount(); ++row)
                        early << tandoril::testing::gridRow(shown->grid(), row).join(u'|');
            };
            tandoril::testing::useCompany(std::make_shared<tandoril::testing::ChunkedBooks>(
                kind == Kind::MySql ? maria : file.connection, 7, look));
            window = PANTECAR({options, {}});
            ASSERT_NE(window, nullptr);
            // Several looks prove that the read really came in chunks; with none, the flag would
            // still be true and the list empty.
            EXPECT_GT(looks, 3);
            EXPECT_TRUE(disabledWhileRead);
            EXPECT_FALSE(gui::isBlocked(window));
            EXPECT_TRUE(early.isEmpty()) << early.join(u'\n').toStdString();
            const QStringList rows = shownRows(window->grid());
            // Guards the comparison below against passing on two nearly empty statements. The
            // count includes one footer per column.
            EXPECT_GT(rows.size(), 40);
            EXPECT_EQ(rows, expected);
            window->salir();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}
