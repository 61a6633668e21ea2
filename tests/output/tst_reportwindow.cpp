// The shared frame end to end on a small example window: PROCESAR fills the work table, the grid shows the
// rows and footers, Excel exports, Reporte prints through the template runner, Salir closes the table
// unless another window still shows it; a computation shows that it is working. And the table of
// members giving each module its buttons.
#include "data/worktables.h"
#include "output/brwbtnbar.h"
#include "output/exporttest.h"
#include "platform/gui/color.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/document.h"
#include "platform/report/previewdialog.h"
#include "support/application.h"
#include "support/keyboard.h"
#include "support/waitfor.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <stdexcept>

using namespace tandoril;
using namespace tandoril::gui;
using tandoril::testing::waitFor;
using tandoril::text::Decimal;

namespace {

QStringList captions(const ReportWindow& window) {
    QStringList result;
    // Looks at direct children and drops names starting with "qt_", which Qt gives to its own
    // helper buttons such as the toolbar's extension arrow. The rest come in the order they were
    // added, so comparing lists also checks the order of the bar.
    for (const QToolButton* button :
         window.buttonBar().findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (!button->objectName().startsWith(QLatin1String("qt_")))
            result << button->text();
    return result;
}

QToolButton* button(const ReportWindow& window, const char* bitmap) {
    // The button's object name is its bitmap name, not its caption; the result is null if the bar
    // has no such button.
    return window.buttonBar().findChild<QToolButton*>(QString::fromLatin1(bitmap));
}

} // namespace

// Fixture around one example window. example() builds its definition, and the callbacks in it
// write what happened into the members below, which the tests then read.
class Frame : public tandoril::testing::ExportTest {
protected:
    // Starts with the alias closed, so that a test opens the table itself in the way a window
    // finds it.
    Frame() { ws.close(u"TMPsbco"); }

    // The example: a bank-balance window with a code filter, a currency option and a date.
    ReportWindowDefinition example() {
        // The callbacks below capture the fixture, so a window made from this definition has to be
        // closed before the test ends.
        ReportWindowDefinition def;
        def.title = QStringLiteral("SALDO  DE  BANCOS");
        def.alias = QStringLiteral("TMPsbco");
        def.placement = GridPlacement::RightChart;
        def.frozenColumns = 2;
        def.style = output::windowStyle();
        def.filters = {
            FilterField("cuenta", "Cuenta ", FilterKind::Code, QStringLiteral("10"))
                .checkedBy([](QString& code, QString& name) {
                    // A code outside "10" gets an empty name, and the empty name is what makes the
                    // check refuse it: "1041" passes, "12" does not.
                    name = code.startsWith(QLatin1String("10")) ? QStringLiteral("Caja y Bancos") : QString();
                    return !name.isEmpty();
                }),
            {"moneda", "Moneda", FilterKind::Options, 1, {"&Soles", "&Dolares"}},
            {"fecha", "F.término: ", FilterKind::Date, QDate(2024, 6, 30)},
        };
        def.columns = {
            GridColumn("cuenta", "Cuenta").computed([](const xbase::WorkArea& a) {
                return a.text("cuenta").toUpper();
            }),
            {"nombre", "Nombre"},
            {"montos", "Monto", "S/", "@Z 999,999,999", 0, true},
            {"montod", "Monto US$", {}, "@Z 999,999,999", 0, true},
        };
        // Stands in for a window's calculation; `computed` counts the runs, which shows whether a
        // refused filter really kept it from starting.
        def.compute = [this](ComputeContext& c) {
            ++computed;
            lastCurrency = c.filters.number("moneda");
            // The table may still be open, also through another window. It is closed and taken
            // again exclusively, because zap needs sole use.
            ws.close(u"TMPsbco");
            xbase::WorkArea& t = ws.use(path("tmpsbco"), QStringLiteral("TMPsbco"),
                                        xbase::OpenOptions(xbase::Share::Exclusive));
            // Emptying first keeps the count at three rows however often PROCESAR is pressed.
            t.zap();
            addRows({{"1041", "Banco Uno", "2250", "0"},
                     {"1042", "Banco Dos", "150.5", "600"},
                     {"1043", "Caja", "0", "0"}});
            // Footers are addressed by column, counted from 0: 1 is Nombre, 3 is Monto US$.
            c.grid.setFooter(1, QStringLiteral("TOTALES"));
            c.grid.setFooter(3, Decimal(999)); // set by the window: not replaced by the column total
        };
        def.onDoubleClick = [this](ReportWindow& w) { drilled = w.grid().area()->text("cuenta").trimmed(); };
        output::BarActions actions;
        actions.report = [this] {
            // `current` is read when the button is pressed, not when the definition is built, so
            // the test has to set it from openReportWindow first.
            output::printThroughTemplate(current->grid(), {"kvtbco", work + "/tmpsbco"},
                                         [this](const output::ReportCall& call) {
                                             reports << call.templateName;
                                             // Notes the record the table stands on at the moment
                                             // of printing, to show that the print starts at the
                                             // top and not at the grid's row.
                                             firstRowAtPrint = ws.find(u"TMPsbco")->recNo();
                                             if (previewAtPrint) {
                                                 report::PreviewDialog preview(
                                                     std::make_shared<const report::Document>(),
                                                     QApplication::activeWindow());
                                                 // Blocks until the preview is closed, so a test that
                                                 // turns this on must have a handler waiting.
                                                 preview.exec();
                                             }
                                         });
        };
        def.buildBar = output::buttonBar(QStringLiteral("r_sbco"), output::BarKind::Main, actions);
        return def;
    }

    int computed = 0;
    int lastCurrency = 0;
    QString drilled;
    QStringList reports;
    std::uint32_t firstRowAtPrint = 0;
    bool previewAtPrint = false; // the print shows the report preview
    // Not cleared when the window goes away; the tests watch for that through a QPointer of their
    // own.
    ReportWindow* current = nullptr;
};

namespace {

// The colour just left of a control, where the focus frame stands while it has the focus.
QColor leftOf(const QWidget& control) {
    // Grabs the parent because the frame lies outside the control's own area. The control needs at
    // least one free pixel on its left, and its position is used directly as an image position,
    // which fits a pixel ratio of 1.
    const QImage image = control.parentWidget()->grab().toImage();
    return image.pixelColor(control.x() - 1, control.y() + control.height() / 2);
}

} // namespace

// The example window from the keyboard alone: Tab goes round the bar, the panel, PROCESAR and the grid,
// Shift+Tab the other way; every button shows a frame while it has the focus and takes Space and Enter;
// PROCESAR leaves the grid on its first row with the focus; the preview of "Reporte" closed by Esc gives
// the focus back to "Reporte".
TEST_F(Frame, DrivenByKeysAlone) {
    using tandoril::testing::focusFramed;
    using tandoril::testing::focusName;
    using tandoril::testing::focusPath;
    using tandoril::testing::pressKey;
    ws.use(path("tmpsbco"), QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
    current = openReportWindow(example(), ws);
    // Becomes null when the window is destroyed, which is what the final wait checks.
    QPointer<ReportWindow> window = current;
    window->activateWindow();
    // Keys and focus go to the active window, so nothing below would work before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(waitFor("the first field to take the focus", [] { return focusName() == "cuenta"; }));

    // Starts one stop after "cuenta" and ends on it. The two currency options are a single stop,
    // entered at the checked one, so "&Dolares" does not appear; ten Tabs close the circle.
    const QStringList round = {"&Soles", "fecha",   "PROCESAR",  "grid",  "Reporte",
                               "Excel",  "Gráfico", "Imp.Pant.", "Salir", "cuenta"};
    EXPECT_EQ(focusPath(Qt::Key_Tab, int(round.size())), round);
    // Reversed, the list starts with "cuenta", where the focus already stands. That entry is moved
    // to the end, which gives the ten stops from "Salir" back to "cuenta".
    QStringList back = round;
    std::reverse(back.begin(), back.end());
    back.removeFirst();
    back << "cuenta";
    EXPECT_EQ(focusPath(Qt::Key_Backtab, int(back.size()), Qt::ShiftModifier), back);

    // Each button stands in a frame of the window's text colour while it has the focus, and only then.
    const QColor text = windowsColor(output::windowStyle().text);
    for (const char* name : {"REPORT", "PROCESAR"}) {
        QWidget* control = window->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        // Compared before the focus arrives, so the match below proves that the frame came with
        // it. For PROCESAR this also runs while the bar button still has the focus.
        EXPECT_NE(leftOf(*control), text) << name;
        control->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(focusFramed()) << name;
        EXPECT_EQ(leftOf(*control), text) << name;
    }
    // An option button of the panel shows the same frame while it has the focus.
    const QList<QRadioButton*> options = window->findChildren<QRadioButton*>();
    ASSERT_FALSE(options.isEmpty());
    options.front()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(focusFramed());

    // PROCESAR by Space and by Enter: the grid has the focus on its first row, where PgDn moves it.
    window->procesar()->setFocus(Qt::TabFocusReason);
    // Return is the main key and Enter the one on the number pad; Qt reports them as different
    // keys, so both are tried.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        const int before = computed;
        pressKey(key);
        EXPECT_EQ(computed, before + 1) << key;
        EXPECT_EQ(focusName(), "grid") << key;
        EXPECT_EQ(window->grid().currentRow(), 0) << key;
        pressKey(Qt::Key_PageDown);
        // The grid has three rows, so one page down from row 0 ends on the last, row 2.
        EXPECT_EQ(window->grid().currentRow(), 2) << key;
        // Not just a check: it puts the focus back on PROCESAR, where the next key of the loop has
        // to land.
        EXPECT_EQ(focusPath(Qt::Key_Backtab, 1, Qt::ShiftModifier), QStringList{"PROCESAR"});
    }

    // "Reporte" by Space, Esc in its preview: the focus is on "Reporte" again, and four Tabs later on
    // "Salir", which Space presses.
    previewAtPrint = true;
    EXPECT_EQ(focusPath(Qt::Key_Tab, 2), (QStringList{"grid", "Reporte"}));
    bool previewed = false;
    // Set up before Space is pressed, because the print action does not return until its preview
    // is closed.
    tandoril::testing::whenModal([&previewed](QWidget* modal) {
        previewed = qobject_cast<report::PreviewDialog*>(modal) != nullptr;
        // Esc goes to whatever modal window came up, even a wrong one, so the test fails on
        // `previewed` instead of hanging.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(previewed);
    EXPECT_EQ(reports, QStringList{"kvtbco"});
    // Waited for, since the focus may come back later through the event loop.
    EXPECT_TRUE(waitFor("the focus back on Reporte", [] { return focusName() == "Reporte"; }));
    EXPECT_TRUE(focusFramed());
    EXPECT_EQ(focusPath(Qt::Key_Tab, 4), (QStringList{"Excel", "Gráfico", "Imp.Pant.", "Salir"}));
    pressKey(Qt::Key_Space);
    // Space on "Salir" must destroy the window, not merely hide it.
    EXPECT_TRUE(waitFor("the window to close", [&] { return window.isNull(); }));
}

// A "Reporte" that opens its popup: the template print chosen from it by the keyboard, its preview closed
// by Esc, leaves the focus on "Reporte" again.
TEST_F(Frame, ThePopupsPrintGivesTheFocusBackToReporte) {
    using tandoril::testing::focusName;
    using tandoril::testing::pressKey;
    ws.use(path("tmpsbco"), QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
    ReportWindowDefinition def = example();
    // Without filters there is no field to take the focus first, and the window computes on its
    // first display; the grid is filled and focused right after opening.
    def.filters.clear();
    def.computeOnShow = true;
    output::BarActions actions;
    actions.report = [this] {
        output::printThroughTemplate(current->grid(), {"kvtadp", work + "/tmpsbco"},
                                     [this](const output::ReportCall& call) {
                                         reports << call.templateName;
                                         report::PreviewDialog preview(std::make_shared<const report::Document>(),
                                                                       QApplication::activeWindow());
                                         preview.exec();
                                     });
    };
    // Replaces the bar that example() built; with this module "Reporte" opens a popup instead of
    // printing directly.
    def.buildBar = output::buttonBar(QStringLiteral("c_crd"), output::BarKind::Main, actions);
    current = openReportWindow(std::move(def), ws);
    QPointer<ReportWindow> window = current;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(waitFor("the grid to take the focus", [] { return focusName() == "grid"; }));

    EXPECT_EQ(tandoril::testing::focusPath(Qt::Key_Tab, 1), QStringList{"Reporte"});
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitFor("the popup", [] { return QApplication::activePopupWidget() != nullptr; }));
    // The handler for the preview has to be waiting before Return chooses the entry that opens it.
    tandoril::testing::whenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // Nothing is highlighted when the popup opens: the first Down reaches "Reporte Simple", the
    // second the template print.
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Down); // "Reporte "
    pressKey(Qt::Key_Return);
    // The wait covers a print that starts from the event loop after the popup has closed.
    EXPECT_TRUE(waitFor("the template print", [this] { return reports == QStringList{"kvtadp"}; }));
    EXPECT_TRUE(waitFor("the focus back on Reporte", [] { return focusName() == "Reporte"; }));
    window->salir();
    EXPECT_TRUE(waitFor("the window to close", [&] { return window.isNull(); }));
}

// Follows one window from opening to closing. The steps build on each other: the row set before
// printing is the one the double click reads, and `computed` is counted across the test.
TEST_F(Frame, ExampleWindowEndToEnd) {
    ws.use(path("tmpsbco"), QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
    current = openReportWindow(example(), ws);
    QPointer<ReportWindow> window = current;
    EXPECT_TRUE(waitFor("the window to be shown", [&] { return window->isVisible(); }));
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("SALDO  DE  BANCOS"));
    EXPECT_EQ(captions(*window), (QStringList{"Reporte", "Excel", "Gráfico", "Imp.Pant.", "Salir"}));
    EXPECT_EQ(window->grid().model().rowCount(), 0); // empty until PROCESAR
    EXPECT_EQ(computed, 0);
    // Printing before PROCESAR says why nothing prints.
    QTest::mouseClick(button(*window, "REPORT"), Qt::LeftButton);
    QTest::mouseClick(button(*window, "pie"), Qt::LeftButton);
    EXPECT_TRUE(reports.isEmpty());
    ASSERT_EQ(presenter.shown.size(), 2);
    EXPECT_TRUE(presenter.shown[0].text.contains(QStringLiteral("presione PROCESAR")));
    EXPECT_TRUE(presenter.shown[1].text.contains(QStringLiteral("un gráfico")));
    // Emptied so that the two expected messages do not mix with later ones.
    presenter.shown.clear();

    auto* options = window->findChild<QWidget*>(QStringLiteral("moneda"));
    ASSERT_NE(options, nullptr);
    // The second button of the group is option 2, since options are numbered from 1;
    // `lastCurrency` below confirms it.
    options->findChildren<QAbstractButton*>().at(1)->setChecked(true);
    QTest::mouseClick(window->procesar(), Qt::LeftButton);
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(lastCurrency, 2);
    // The name shown beside the code is the one the filter's check wrote into its second argument.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("cuenta_nombre"))->text(),
              QStringLiteral("Caja y Bancos"));
    GridView& grid = window->grid();
    ASSERT_EQ(grid.model().rowCount(), 3);
    // Row 1 is Banco Dos and column 2 is Monto. The picture has no decimals, so 150.5 is shown as
    // 151.
    EXPECT_EQ(grid.model().data(grid.model().index(1, 2)).toString().trimmed(), QStringLiteral("151"));
    EXPECT_EQ(grid.footer(1), QStringLiteral("TOTALES"));
    // 2250 + 150.5 + 0 = 2400.5, rounded to 2,401 by the same picture.
    EXPECT_EQ(grid.footer(2), QStringLiteral("2,401")); // the column total
    // The column would add up to 600; 999 shows that the value set during the computation wins.
    EXPECT_EQ(grid.footer(3), QStringLiteral("999"));   // the window's own footer

    // A refused code keeps the window from computing.
    window->findChild<QLineEdit*>(QStringLiteral("cuenta"))->setText(QStringLiteral("12"));
    // compute() returns false because "12" gets no name from the filter's check, and the counter
    // stays at 1.
    EXPECT_FALSE(window->compute());
    EXPECT_EQ(computed, 1);

    // A picture to look at; the test does not depend on it.
    window->grab().save(QStringLiteral(TANDORIL_BUILD_DIR "/example-window.png"));

    // Moves away from the first row, so that the two checks after printing can tell the start
    // record from the restored row.
    grid.setCurrentRow(1);
    QTest::mouseClick(button(*window, "REPORT"), Qt::LeftButton);
    EXPECT_EQ(reports, QStringList{"kvtbco"});
    // Record numbers count from 1, grid rows from 0: the print began at the first record while the
    // grid stood on the second.
    EXPECT_EQ(firstRowAtPrint, 1u);
    EXPECT_EQ(grid.currentRow(), 1); // back on the kept row

    // The signal is sent directly, without a real mouse click. The handler reads the current
    // record, which has to be the one of grid row 1.
    emit grid.doubleClicked();
    EXPECT_EQ(drilled, QStringLiteral("1042"));

    QTest::mouseClick(button(*window, "EXCEL"), Qt::LeftButton);
    ASSERT_EQ(opener.requests.size(), 1);
    // `opener` receives the finished workbook as a request, so the check is on the path that was
    // to be opened.
    EXPECT_EQ(opener.requests[0].target, work + QStringLiteral("/reporte.xlsx"));

    QTest::mouseClick(button(*window, "CLOSE"), Qt::LeftButton);
    EXPECT_TRUE(waitFor("the window to close", [&] { return window.isNull(); }));
    // Closing through "Salir" also closed the table, as no other window was showing it.
    EXPECT_EQ(ws.find(u"TMPsbco"), nullptr);
}

// Two windows share one alias. The first to leave must keep the table open, the last one closes
// it.
TEST_F(Frame, SalirKeepsATableAnotherWindowShows) {
    ws.use(path("tmpsbco"), QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
    QPointer<ReportWindow> first = current = openReportWindow(example(), ws);
    first->compute();
    // `current` now names the second window, while `first` and `second` follow their own windows.
    QPointer<ReportWindow> second = current = openReportWindow(example(), ws);
    second->compute();
    // The second computation closed and reopened the table the first window was showing; its grid
    // still has to find the rows.
    ASSERT_EQ(first->grid().model().rowCount(), 3);

    first->salir();
    EXPECT_TRUE(waitFor("the first window to close", [&] { return first.isNull(); }));
    // Checked after the first window is really gone, since the table could otherwise still be
    // closed later.
    ASSERT_NE(ws.find(u"TMPsbco"), nullptr);
    EXPECT_EQ(second->grid().model().rowCount(), 3);

    second->close(); // the window manager's close does what Salir does
    EXPECT_TRUE(waitFor("the second window to close", [&] { return second.isNull(); }));
    EXPECT_EQ(ws.find(u"TMPsbco"), nullptr);
}

// A computation that takes long shows that it is working: while it runs the wait cursor is on, PROCESAR and
// "Salir" are off and "Procesando..." stands over the grid; afterwards all of it is back, also when the
// computation throws, and the same on the first display of a window that computes then.
TEST_F(Frame, ComputeShowsThatItIsWorking) {
    // Filled from inside the computation and checked after it. The state can be seen just at that
    // moment, and an assertion there would mix with the exception one case throws.
    struct Seen {
        bool ran = false;
        bool waitCursor = false;
        bool procesarOn = false;
        bool salirOn = true;
        QString line;
    };
    struct Case {
        const char* what;
        bool filters; // without: computes on its first display
        bool throws;
    };
    const Case cases[] = {
        {"PROCESAR", true, false},
        {"PROCESAR, the computation throws", true, true},
        {"the first display", false, false},
    };
    // Opened once for the three cases; that works because each definition below closes nothing on
    // exit.
    ws.use(path("tmpsbco"), QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportWindowDefinition def;
        def.title = QStringLiteral("EJEMPLO");
        def.alias = QStringLiteral("TMPsbco");
        def.columns = {{"cuenta", "Cuenta"}};
        if (c.filters)
            def.filters = {{"moneda", "Moneda", FilterKind::Options, 1, {"&Soles", "&Dolares"}}};
        // A window without filters has no PROCESAR to press, so it has to compute by itself.
        def.computeOnShow = !c.filters;
        // An empty list, unlike an unset one, means that "Salir" closes no table, which keeps it
        // open for the next case.
        def.closes = QStringList{};
        def.buildBar = output::buttonBar(QStringLiteral("r_sbco"), output::BarKind::Main, {});
        Seen seen;
        def.compute = [&seen, throws = c.throws](ComputeContext& context) {
            seen.ran = true;
            const QCursor* cursor = QGuiApplication::overrideCursor();
            seen.waitCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
            // A window may have no PROCESAR; that counts as off, so the same check serves the
            // three cases.
            seen.procesarOn = context.window.procesar() != nullptr && context.window.procesar()->isEnabled();
            seen.salirOn = button(context.window, "CLOSE")->isEnabled();
            if (const auto* line = context.window.findChild<QLabel*>(QStringLiteral("procesando")))
                seen.line = line->isVisible() ? line->text() : QStringLiteral("(hidden)");
            // Thrown after the observations, so they are complete in this case too.
            if (throws)
                throw std::runtime_error("the books went away");
        };
        QPointer<ReportWindow> window = current = openReportWindow(def, ws);
        EXPECT_TRUE(waitFor("the window to be shown", [&] { return window->isVisible(); }));
        if (c.throws) {
            // The exception has to reach the caller of compute(), and the window must be usable
            // again all the same.
            EXPECT_THROW(window->compute(), std::runtime_error);
        } else if (c.filters) {
            EXPECT_TRUE(window->compute());
        } else {
            // Here the test does not call compute(); the first run comes from the event loop after
            // the window is shown.
            EXPECT_TRUE(waitFor("the first computation", [&] { return seen.ran; }));
        }

        EXPECT_TRUE(seen.waitCursor);
        EXPECT_FALSE(seen.procesarOn);
        EXPECT_FALSE(seen.salirOn);
        EXPECT_EQ(seen.line, QStringLiteral("Procesando..."));

        // No override cursor is left on the application's stack, so the wait cursor was taken off
        // as often as it was put on.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        if (c.filters) {
            EXPECT_TRUE(window->procesar()->isEnabled());
        }
        EXPECT_TRUE(button(*window, "CLOSE")->isEnabled());
        EXPECT_TRUE(window->grid().isEnabled());
        // The line is removed after the run, not just hidden.
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("procesando")), nullptr);

        window->salir();
        EXPECT_TRUE(waitFor("the window to close", [&] { return window.isNull(); }));
    }
}

// The window's own check runs on PROCESAR before the wait line shows, and refuses without computing; a
// message shown during the computation never stands under "Procesando...": the line steps aside meanwhile.
TEST_F(Frame, ChecksComeBeforeTheWaitLineAndMessagesNeverStandUnderIt) {
    // A presenter that looks at the window at the very moment a box is shown, which a check after
    // the call could not do. Text shown while the line is visible gets a suffix, so the final
    // comparison of `seen` covers both the messages and what stood behind them.
    struct LineSeen final : gui::MessagePresenter {
        // Set after the window is open; until then, and again once it is destroyed, the pointer is
        // null and no line is looked for.
        QPointer<QWidget> window;
        QStringList seen;
        int present(const gui::MessageRequest& request) override {
            const auto* line = window ? window->findChild<QLabel*>(QStringLiteral("procesando")) : nullptr;
            seen << request.text + (line != nullptr && line->isVisible() ? " (over the line)" : "");
            return 1;
        }
    } boxes;
    // Takes the place of the fixture's presenter until the end of the test; it is declared after
    // `boxes` and so goes before it.
    const gui::ScopedPresenter presenter(boxes);
    ws.use(path("tmpsbco"), QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
    ReportWindowDefinition def;
    def.title = QStringLiteral("EJEMPLO");
    def.alias = QStringLiteral("TMPsbco");
    def.columns = {{"cuenta", "Cuenta"}};
    def.filters = {{"moneda", "Moneda", FilterKind::Options, 1, {"&Soles", "&Dolares"}}};
    def.closes = QStringList{};
    def.buildBar = output::buttonBar(QStringLiteral("r_sbco"), output::BarKind::Main, {});
    // No value lets the computation start; a string, even an empty one as here, refuses it. The
    // check has already shown its own box by then.
    def.check = [](const gui::FilterValues& values) -> std::optional<QString> {
        if (values.number(QStringLiteral("moneda")) == 1)
            return std::nullopt;
        gui::MsgAlert(QStringLiteral("Elija soles"));
        return QString();
    };
    bool lineAfter = false;
    int runs = 0;
    def.compute = [&](ComputeContext& context) {
        ++runs;
        gui::MsgInfo(QStringLiteral("No hay movimientos"));
        // Looked up after the box has been answered, when the line should be visible again.
        const auto* line = context.window.findChild<QLabel*>(QStringLiteral("procesando"));
        lineAfter = line != nullptr && line->isVisible();
    };
    QPointer<ReportWindow> window = current = openReportWindow(def, ws);
    boxes.window = window.data();
    EXPECT_TRUE(waitFor("the window to be shown", [&] { return window->isVisible(); }));
    EXPECT_TRUE(window->compute());
    // Picks option 2, which the check refuses; the first run went through with the initial option
    // 1.
    window->findChildren<QRadioButton*>().at(1)->setChecked(true);
    EXPECT_FALSE(window->compute());
    // One run for two calls: the refused one did not reach the computation.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(lineAfter) << "the line comes back once the box is answered";
    // Neither text has the suffix: the first box came during the computation with the line out of
    // the way, the second before the line was put up.
    EXPECT_EQ(boxes.seen, (QStringList{"No hay movimientos", "Elija soles"}));
    window->salir();
    EXPECT_TRUE(waitFor("the window to close", [&] { return window.isNull(); }));
}

TEST(BarMembers, EachModuleGetsItsButtons) {
    // This test uses no fixture, and widgets need an application before the first one is made.
    tandoril::testing::guiApp();
    struct Case {
        const char* module;
        output::BarKind kind;
        QStringList captions;
    };
    // The cases cover both kinds of bar, and the last writes its module in capitals to show that
    // names match without case.
    const Case cases[] = {
        {"a_cc",
         output::BarKind::Main,
         {"Reporte", "Excel", "Agregar", "Modifcar", "Borrar", "Buscar", "Salir"}},
        {"p_mcc", output::BarKind::Main, {"Excel", "Salir"}},
        {"p_cajae",
         output::BarKind::Main,
         {"Reporte", "Excel", "Agregar", "Modifcar", "Borrar", "Imp.Pant.", "Salir"}},
        {"c_cta", output::BarKind::Detail, {"Reporte", "Excel", "Salir"}},
        {"c_bal2", output::BarKind::Detail, {"Reporte", "Excel", "Imp.Pant.", "Salir"}},
        {"R_SBCO", output::BarKind::Main, {"Reporte", "Excel", "Gráfico", "Imp.Pant.", "Salir"}},
    };
    xbase::Workspace ws;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        ReportWindowDefinition def;
        // No table of this alias is open in the fresh workspace; the bar can be built without one.
        def.alias = QStringLiteral("nada");
        def.buildBar = output::buttonBar(QString::fromLatin1(c.module), c.kind, {});
        // Built directly and not shown, which is enough to read the captions; it is destroyed at
        // the end of each pass.
        ReportWindow window(def, ws);
        EXPECT_EQ(captions(window), c.captions);
    }
    for (const output::BarMember& member : output::barMembers()) {
        SCOPED_TRACE(member.module);
        const auto buttons = output::memberButtons(member);
        // Letters stand at every second place with one separator between them, so a string of
        // length 9 gives (9 + 1) / 2 = 5 buttons. A letter without a button would make the list
        // shorter.
        EXPECT_EQ(buttons.size(), (std::strlen(member.buttons) + 1) / 2); // every letter names a button
        // Each bar has to end with the way out of the window.
        EXPECT_EQ(buttons.back(), output::BarButton::Salir);
    }
    const output::BarMember* bal2 = output::findBarMember(QStringLiteral("c_bal2"), output::BarKind::Main);
    ASSERT_NE(bal2, nullptr);
    EXPECT_TRUE(bal2->reportPopup);
}

// What "Salir" closes is declared once, in the window's definition: by default its own tables (the grid's
// alias and the further tables), else the list it names; the follow-up runs after.
TEST_F(Frame, SalirClosesWhatTheDefinitionDeclares) {
    // `closes` goes into the definition, `closed` is what must be gone afterwards. An unset
    // `closes` means the default and an empty list means nothing, so the two must not be confused.
    struct Case {
        const char* what;
        std::optional<QStringList> closes;
        QStringList closed;
    };
    const Case cases[] = {
        {"its own tables", std::nullopt, {"TMPcc", "TMPccs"}},
        {"the named ones", QStringList{"TMPccd"}, {"TMPccd"}},
        {"nothing", QStringList{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList open{"TMPcc", "TMPccs", "TMPccd"};
        for (const QString& alias : open) {
            // The files are made in the first pass and found again in the later ones, as closeAll
            // at the end closes the tables without deleting them. The names must be known to
            // localTable, whose result is used at once.
            if (!ws.tableExists(path(alias.toLower())))
                ws.createTable(path(alias.toLower()), tandoril::data::localTable(alias.toLower())->fields);
            ws.use(path(alias.toLower()), alias, xbase::OpenOptions(xbase::Share::Exclusive));
        }
        ReportWindowDefinition def;
        def.alias = QStringLiteral("TMPcc");
        def.tables = {QStringLiteral("TMPccs")};
        def.closes = c.closes;
        QStringList stillOpenAfter;
        // Runs after "Salir" has closed its tables, so what it still finds open is the result
        // under test. It walks `open` in order, which makes the lists comparable.
        def.afterExit = [&] {
            for (const QString& alias : open)
                if (ws.find(alias) != nullptr)
                    stillOpenAfter << alias;
        };
        def.buildBar = output::buttonBar(QStringLiteral("c_bal2"), output::BarKind::Main, {});
        QPointer<ReportWindow> window = current = openReportWindow(def, ws);
        QTest::mouseClick(button(*window, "CLOSE"), Qt::LeftButton);
        // Gives the event loop time to close and destroy the window.
        QTest::qWait(10);
        EXPECT_TRUE(window.isNull());
        // Takes the expected closures out of the list, leaving those that should have survived:
        // just TMPccd in the first case, all three in the last. This comes after the follow-up has
        // read the full list.
        for (const QString& alias : c.closed)
            open.removeAll(alias);
        EXPECT_EQ(stillOpenAfter, open);
        // Closes the survivors, so the next case opens its three tables afresh.
        ws.closeAll();
    }
}

TEST_F(Frame, ReportPopupOffersTheGridListingAndTheTemplate) {
    ws.use(path("tmpsbco"), QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
    addRows({{"1041", "Banco Uno", "2250", "0"}});
    // A grid without a window around it is enough, since the menu works on the grid alone.
    GridView grid(ws, QStringLiteral("TMPsbco"),
                  {{"cuenta", "Cuenta"}, {"montos", "Monto", {}, "@Z 999,999,999"}}, {}, 1);
    int printed = 0;
    int previewed = 0;
    // Two callbacks tell the entries apart: one counts template prints, the other takes the place
    // of the preview for the grid listing.
    QMenu* menu = output::REPORTMENU(
        grid, QStringLiteral("ORIGENES"), [&] { ++printed; },
        [&](QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
            ++previewed;
            // Format and file name have to be set before `paint` starts painting on the printer;
            // the listing then lands in a file that can be read back.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(QStringLiteral("listado.pdf")));
            paint(printer);
        },
        nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Reporte Simple"));
    // The caption ends in a blank, which is part of the expected text.
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Reporte "));
    menu->actions()[0]->trigger();
    menu->actions()[1]->trigger();
    // One call for each callback: the first entry reached the preview and the second the template
    // print, with no crossing.
    EXPECT_EQ(previewed, 1);
    EXPECT_EQ(printed, 1);
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("listado.pdf"))).size(), 0);
    // The listing prints the cells as the grid shows them.
    QProcess text;
    // Needs the pdftotext program on the path; "-" sends its text to standard output. If it cannot
    // be started, the wait below fails the test.
    text.start(QStringLiteral("pdftotext"),
               {dir.filePath(QStringLiteral("listado.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    // The stored 2250 has to appear with the thousands separator of the column's picture.
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("2,250")));
    // The test releases the menu itself, before the grid it was made for goes out of scope.
    delete menu;
}
