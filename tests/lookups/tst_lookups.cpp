// The lookup field and its pick list over small mirrors of the work folder: hits, lists, typing, picks, the
// hand-back fields of the families, and the code fields of a report window's filter panel checked by
// lookups, offscreen.

#include "lookups/catalogue.h"
#include "lookups/helpplan.h"
#include "lookups/lookupfield.h"
#include "lookups/picklist.h"
#include "lookups/virtualkey.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workarea.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/mirrors.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::lookups;
using tandoril::testing::cfield;
using tandoril::testing::makeMirror;

namespace {

// Builds one row of the 24-column account layout by position: 0 code, 2 name, 3 rnf, 4 bd, 5 cta,
// 23 sd. The other columns stay as null strings. The positions must agree with planLayout(), since
// nothing here checks column names.
QStringList planRow(const char* cuenta, const char* nombre, const char* rnf, const char* bd, const char* cta,
                    const char* sd = " ") {
    QStringList row(24, QString());
    row[0] = QString::fromLatin1(cuenta);
    row[2] = QString::fromLatin1(nombre);
    row[3] = QString::fromLatin1(rnf);
    row[4] = QString::fromLatin1(bd);
    row[5] = QString::fromLatin1(cta);
    row[23] = QString::fromLatin1(sd);
    return row;
}

// What a test does with the list when it opens, and what it saw there.
struct ListVisit {
    std::vector<int> keys;          // key codes typed, through Qt key events
    // Gets one entry per key in `keys` order, so a failed expectation points at the keystroke that
    // went wrong.
    std::vector<QString> positions; // the list's current code after each key ("" past the end)
    QStringList rows;               // the list's codes in its order when it opened
    bool opened = false;
};

// Guards the read with onRow(), because a search that finds nothing leaves the list past its last
// row, where there is no code to read. Tests see that state as an empty string.
QString currentCode(PickList& list, const QString& column) {
    return list.onRow() ? list.area().text(column) : QString();
}

// Arms the next list: records its rows, types `keys` (Qt keys, keypad flag), then presses `finish`.
void onList(ListVisit& visit, std::vector<std::pair<int, bool>> keys, int finish, QString column = "cuenta") {
    // The callback keeps a reference to `visit`, so the caller's ListVisit must still be alive
    // when the list opens. Call this before the lookup: the lookup blocks inside the modal list,
    // and by then nothing else can drive it.
    tandoril::testing::whenModal([&visit, keys = std::move(keys), finish, column](QWidget* modal) {
        auto* list = dynamic_cast<PickList*>(modal);
        ASSERT_NE(list, nullptr);
        visit.opened = true;
        // The rows are read from the model before the first key is sent, so they show the list as
        // prepared and not the effect of a search.
        for (int row = 0; row < list->model().rowCount(); ++row)
            visit.rows
                << list->model().data(list->model().index(row, 0), Qt::DisplayRole).toString().trimmed();
        for (const auto& [key, keypad] : keys) {
            // The keypad modifier is what tells a keypad digit from a main-row digit; the list
            // must treat both as the same search character.
            QTest::keyClick(list->view(), static_cast<Qt::Key>(key),
                            keypad ? Qt::KeypadModifier : Qt::NoModifier);
            visit.positions.push_back(currentCode(*list, column).trimmed());
        }
        // A `finish` of 0 presses nothing and leaves the closing to the reject below.
        if (finish)
            QTest::keyClick(list->view(), static_cast<Qt::Key>(finish));
        // The finishing key may leave the list open, for instance Enter when no row is current.
        // Without this reject the lookup call would stay in its modal loop and the test would
        // hang.
        if (list->isVisible())
            list->reject();
    });
}

// Answers every pick list that opens while it lives, the n-th by the n-th action (Esc for an empty action
// or when none is left), and counts them.
class ListAnswers {
public:
    using Action = std::function<void(PickList&)>;
    // The timer fires inside the modal loop of a pick list, which is how the answers run while the
    // lookup call is still blocked. The slot captures `this`; the QTimer member makes the object
    // neither copyable nor movable, so that pointer stays good.
    explicit ListAnswers(std::vector<Action> actions = {}) : m_actions(std::move(actions)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Another modal widget, such as a message box, fails the cast and is left alone and
            // uncounted.
            auto* list = dynamic_cast<PickList*>(QApplication::activeModalWidget());
            if (list == nullptr || !list->isVisible())
                return;
            // Counted before the action runs, so a list that is merely escaped still shows in
            // `opened`. The first list gets action 0, the second action 1.
            const std::size_t n = static_cast<std::size_t>(opened++);
            if (n < m_actions.size() && m_actions[n])
                m_actions[n](*list);
            // An action that picked a row has already closed the list. One that did nothing, or
            // whose pick failed, gets the same result as Esc, and the hidden list is not counted
            // again at the next tick.
            if (list->isVisible())
                list->reject();
        });
        m_timer.start();
    }
    int opened = 0;

private:
    std::vector<Action> m_actions;
    QTimer m_timer;
};

// The action keeps the bare pointer, not a copy of the text, so `keys` must outlive it; string
// literals do.
ListAnswers::Action typeThenEnter(const char* keys) {
    return [keys](PickList& list) {
        QTest::keyClicks(list.view(), QString::fromLatin1(keys));
        QTest::keyClick(list.view(), Qt::Key_Return);
    };
}

// The account and unit fields of a filter panel, checked the way the report windows check them.
gui::FilterField accountFilter() {
    return gui::FilterField(QStringLiteral("cuenta"), QStringLiteral("Cuenta "), gui::FilterKind::Code,
                            QString(10, ' '))
        .checkedBy([](QString& code, QString& name) {
            // A blank account is accepted without a lookup, so leaving the field empty opens no
            // list.
            if (code.trimmed().isEmpty())
                return true;
            if (!HELPPLAN(code, nullptr, QStringLiteral("6"), QStringLiteral("0")))
                return false;
            code = appState().W_PLAN;
            name = appState().P_TEXTO.trimmed();
            return true;
        })
        .withPicture(QString(), 10);
}

// Works through the shared state: the typed code goes into W_CC, HELPCC may replace it, and code
// and name are read back from W_CC and P_CC whatever the verdict.
gui::FilterField unitFilter() {
    return gui::FilterField(QStringLiteral("W_CC"), QStringLiteral("Código"), gui::FilterKind::Code,
                            QString())
        .withPicture(QString(), 10)
        .checkedBy([](QString& code, QString& name) {
            AppState& state = appState();
            // Blanked before the lookup so that a unit with no match hands back an empty name and
            // not the one left by the previous unit.
            state.P_CC = QString(30, u' ');
            if (code.trimmed().isEmpty())
                return true;
            // W_CC takes the typed code first because HELPCC can accept a code without writing its
            // fields. Typing 09 after 01 thus hands back 09; without this line it would hand back
            // 01.
            state.W_CC = code.leftJustified(10, u' ');
            // The verdict is held until both fields have been copied out, so a refused code still
            // updates what the caller sees.
            const bool accepted = HELPCC(state.W_CC);
            code = state.W_CC.trimmed();
            name = state.P_CC.trimmed();
            return accepted;
        });
}

// A report window with those two filters; PROCESAR records the values it computes with.
struct FilterWindow {
    FilterWindow() {
        gui::ReportWindowDefinition def;
        def.title = QStringLiteral("FILTROS");
        def.filters = {accountFilter(), unitFilter()};
        // The compute callback writes into this object's `computed`, so a FilterWindow has to stay
        // where it was built; the tests keep it as a local variable.
        def.compute = [this](gui::ComputeContext& context) {
            computed << context.filters.text(QStringLiteral("cuenta")) + "|" +
                            context.filters.text(QStringLiteral("W_CC"));
        };
        window = std::make_unique<gui::ReportWindow>(std::move(def), xbase::Workspace::instance());
        window->show();
        window->activateWindow();
        // Keyboard focus and the Tab that leaves a field depend on an active window, so the
        // constructor waits for it before any test types.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Finds the edit by object name, which is the filter's id. The result is dereferenced
    // unchecked, so the id must be one of the two filters, "cuenta" or "W_CC".
    QLineEdit& field(const char* id) { return *window->findChild<QLineEdit*>(QString::fromLatin1(id)); }
    // The name shown beside a code field is a label called after the field's id plus "_nombre".
    QString name(const char* id) {
        return window->findChild<QLabel*>(QString::fromLatin1(id) + "_nombre")->text();
    }
    // Types into the field, replacing what it held, and leaves it with Tab.
    void type(const char* id, const char* text) {
        // Selecting the old text makes the first typed character replace it. With an empty `text`
        // nothing is typed and the old content stays, so this helper cannot clear a field.
        QLineEdit& edit = field(id);
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, QString::fromLatin1(text));
        QTest::keyClick(&edit, Qt::Key_Tab);
    }
    void procesar() { window->procesar()->click(); }

    std::unique_ptr<gui::ReportWindow> window;
    // One entry per computation, account and unit joined by a bar: "1042|" is account 1042 with no
    // unit, "|0201" a unit with no account.
    QStringList computed;
};

// Gives each case its own temporary folder of small tables, a fresh application state and a
// presenter that records messages in place of showing them. The expected lists in the cases below
// are derived from these rows, so adding or changing a row here alters several of them.
class Lookups : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        ASSERT_TRUE(m_dir.isValid());
        // Every case starts from the start-up state (m_appState), with its work folder.
        AppState& state = appState();
        // Both folder settings point at the same temporary folder, so the mirrors and the tables a
        // lookup creates for itself live side by side there.
        state.TMPRUTA = state.RUTA = m_dir.path();
        // Soft seek belongs to the workspace singleton and outlives a case, so it is set here and
        // again in TearDown.
        xbase::Workspace::instance().setSoftSeek(false);
        // The rows differ just where the kinds look: 10 and 12 are level 2 and the rest level 3;
        // cta is S for 1212 and 4212, B for 1011, 1041 and 1042, blank for 6011. Only 1041 and
        // 4212 carry the flag S in the last column.
        makeMirror(m_dir.path(), "zep_plan", tandoril::testing::planLayout(),
                   {{"plan1", "cuenta"}, {"plan2", "bd"}},
                   {planRow("10", "CAJA Y BANCOS", "A", "2", " "), planRow("1011", "CAJA", "A", "3", "B"),
                    planRow("1041", "BANCO CREDITO", "A", "3", "B", "S"),
                    planRow("1042", "BANCO NACION", "A", "3", "B"), planRow("12", "CLIENTES", "A", "2", " "),
                    planRow("1212", "FACTURAS POR COBRAR", "A", "3", "S"),
                    planRow("4212", "FACTURAS POR PAGAR", "P", "3", "S", "S"),
                    planRow("6011", "MERCADERIAS", "A", "3", " ")});
        // Units nest by prefix: 01 holds 0101 and 0102, 02 holds 0201. That separates first-level
        // from second-level codes and gives prefix searches something to narrow.
        makeMirror(m_dir.path(), "zep_cc",
                   {cfield("codigo", 10), cfield("nom", 20), cfield("tdebe", 10), cfield("thaber", 10)},
                   {{"cc1", "codigo"}},
                   {{"01", "ADMINISTRACION"},
                    {"0101", "GERENCIA"},
                    {"0102", "CONTABILIDAD"},
                    {"02", "VENTAS"},
                    {"0201", "VENTAS LIMA"}});
        makeMirror(m_dir.path(), "zep_icg", {cfield("ticg", 8), cfield("icg", 4), cfield("nombre", 30)},
                   {{"icg1", "icg"}},
                   {{"Bancos  ", "2001", "BANCOS"}, {"Gastos  ", "9001", "GASTOS ADMINISTRATIVOS"}});
        // The code 0b is kept in lower case on purpose, to check that a search finds it whichever
        // case is typed.
        makeMirror(m_dir.path(), "zep_td", {cfield("td", 2), cfield("doc", 20)}, {{"td1", "td"}},
                   {{"01", "FACTURA"}, {"03", "BOLETA"}, {"0b", "NOTA"}});
        makeMirror(m_dir.path(), "zep_pre1", {cfield("codigo", 2), cfield("nom", 20)}, {{"pre1", "codigo"}},
                   {{"01", "ADMINISTRACION"}, {"02", "VENTAS"}});
        // Stored out of key order, with item 000100 under both units. The key joins unit and item,
        // so 01 and 000100 are found as 01000100 and the repeated item code stays unambiguous.
        makeMirror(
            m_dir.path(), "zep_pre", {cfield("ccosto", 2), cfield("codigo", 6), cfield("nombre", 20)},
            {{"pre11", "ccosto+codigo"}},
            {{"02", "000100", "COMISIONES"}, {"01", "000200", "ALQUILER"}, {"01", "000100", "SUELDOS"}});
        makeMirror(m_dir.path(), "zep_atc", {cfield("atipo", 20)}, {{"atc1", "atipo"}},
                   {{"VENTAS"}, {"COMPRAS"}});
        // COMPRAS has a line here and VENTAS has none, which covers a kind of entry both with and
        // without a description to fetch.
        makeMirror(m_dir.path(), "zep_atd", {cfield("mtv", 13), cfield("atipo", 20), cfield("glosa", 60)}, {},
                   {{"0000000000001", "COMPRAS", "COMPRA DE MERCADERIA"}});
        makeMirror(
            m_dir.path(), "zep_fe", {cfield("cuenta", 4), cfield("nombre", 50)}, {},
            {{"O001", "COBRANZA"}, {"I001", "VENTA DE ACTIVOS"}, {"F001", "PRESTAMOS"}, {"X001", "OTROS"}});
    }
    void TearDown() override { xbase::Workspace::instance().setSoftSeek(false); }

    // Pads to the ten characters of the account field, the width in which W_PLAN holds a code:
    // 1041 becomes 1041 and six blanks.
    QString account(const char* code) { return QString::fromLatin1(code).leftJustified(10, ' '); }

    QTemporaryDir m_dir;
    tandoril::testing::AppStateScope m_appState{tandoril::testing::AppStateScope::Fresh};
    // Declared before m_scoped, which refers to it. Members are destroyed in reverse order, so the
    // scope ends while the presenter still exists.
    tandoril::testing::RecordingPresenter m_presenter;
    gui::ScopedPresenter m_scoped{m_presenter};
};

TEST_F(Lookups, AccountCodesAgainstKinds) {
    struct Case {
        const char* code;
        const char* kind;
        bool accepted;
        QStringList listed; // empty: no list
    };
    // Kinds differ in whether the typed text narrows the list. Kinds 2 and 5 keep codes that begin
    // with it, so 104 gives 1041 and 1042. Kind 1 ignores it: 12 still lists 4212. Kind 6 lists
    // the accounts whose cta is B or S and then three special codes, which leaves out 6011 with
    // its blank cta.
    const std::vector<Case> cases{
        {"1212", "1", true, {}},               // posting partner account: a hit
        {"12", "1", false, {"1212", "4212"}},  // level 2 fails kind 1: passing accounts only
        {"104", "2", false, {"1041", "1042"}}, // posting accounts that begin with 104
        {"", "2", false, {"1011", "1041", "1042", "1212", "4212", "6011"}},
        {"1", "5", false, {"10", "1011", "1041", "1042", "12", "1212"}},
        {"1011", "4", true, {}},
        {"1212", "9", false, {"4212"}},
        {"9999", "X", false, {"10", "1011", "1041", "1042", "12", "1212", "4212", "6011"}},
        {"6011", "6", false, {"1011", "1041", "1042", "1212", "4212", "Banco", "x Cobrar", "x Pagar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " kind " + c.kind);
        ListVisit visit;
        // Armed only where a list is expected. For a hit `visit.rows` stays empty and so equals
        // the empty `listed` of that case.
        if (!c.listed.isEmpty())
            onList(visit, {}, Qt::Key_Escape);
        const QString code = c.code[0] ? account(c.code) : QString(10, ' ');
        EXPECT_EQ(HELPPLAN(code, nullptr, c.kind, "0"), c.accepted);
        EXPECT_EQ(visit.rows, c.listed);
    }
}

TEST_F(Lookups, HitWritesTheSlotAndRedrawsTheLabel) {
    // The label is bound to the state field P_TEXTO. It shows the new name only when redrawn,
    // which is what passing it to the lookup is for.
    LookupLabel label(&app<&AppState::P_TEXTO>);
    EXPECT_TRUE(HELPPLAN(account("1041"), &label, "3", "0"));
    EXPECT_EQ(appState().W_PLAN, account("1041"));
    EXPECT_EQ(appState().P_TEXTO.trimmed(), "BANCO CREDITO");
    EXPECT_EQ(appState().W_SD, "S");
    EXPECT_EQ(label.text().trimmed(), "BANCO CREDITO");

    // The last argument chooses the output slot: "0" writes W_PLAN and P_TEXTO, while "7" ends up
    // in the fourth pair, W_PLAN4 and P_TEXTO4.
    EXPECT_TRUE(HELPPLAN(account("4212"), nullptr, "3", "7"));
    EXPECT_EQ(appState().W_PLAN4, account("4212"));
    EXPECT_EQ(appState().P_TEXTO4.trimmed(), "FACTURAS POR PAGAR");
}

TEST_F(Lookups, SpecialCodeOfKindSixIsAcceptedUntouched) {
    // A marker value, so that acceptance without a write can be told from a write of the same
    // code.
    appState().W_PLAN = "before";
    EXPECT_TRUE(HELPPLAN("x Pagar   ", nullptr, "6", "0"));
    EXPECT_EQ(appState().W_PLAN, "before");
}

TEST_F(Lookups, TypingSeeksTheGrowingSearchText) {
    ListVisit visit;
    onList(visit,
           {{Qt::Key_1, false},
            {Qt::Key_0, false},
            {Qt::Key_4, false},
            {Qt::Key_Backspace, false},
            {Qt::Key_2, true},
            {Qt::Key_9, false}},
           Qt::Key_Escape);
    // Kind X with an account that does not exist lists the whole chart, which gives the typed
    // search every code to move through.
    EXPECT_FALSE(HELPPLAN(account("7"), nullptr, "X", "0"));
    // 1, 10, 104, Backspace changes nothing, keypad 2 types a digit (1042), 10429 finds nothing.
    EXPECT_EQ(visit.positions, (std::vector<QString>{"10", "10", "1041", "1041", "1042", ""}));
    // The search text keeps growing even when a search fails, and Backspace does not shorten it,
    // so the five digits typed are all still there.
    EXPECT_EQ(appState().CADENA, "10429");
}

TEST_F(Lookups, SoftSeekStopsAtTheNextKey) {
    xbase::Workspace::instance().setSoftSeek(true);
    ListVisit visit;
    onList(visit, {{Qt::Key_1, false}, {Qt::Key_3, false}}, Qt::Key_Escape);
    HELPPLAN(account("7"), nullptr, "X", "0");
    // No code begins with 13, so soft seek stops at the first greater key. 1212 sorts before 13,
    // which makes that 4212; with soft seek off the list would stand past its end.
    EXPECT_EQ(visit.positions, (std::vector<QString>{"10", "4212"}));
}

TEST_F(Lookups, EnterPicksIntoTheSlotWithoutTheDollarFlag) {
    // Account 1041 carries the flag S, which a direct hit copies into W_SD. Starting from N shows
    // that a pick from the list leaves the flag alone.
    appState().W_SD = "N";
    ListVisit visit;
    onList(visit, {{Qt::Key_1, false}, {Qt::Key_0, false}, {Qt::Key_4, false}}, Qt::Key_Return);
    // The call returns false although a row was picked: the pick fills the slot, but the typed
    // code 104 itself was not accepted.
    EXPECT_FALSE(HELPPLAN(account("104"), nullptr, "3", "2"));
    EXPECT_EQ(appState().W_PLAN2, account("1041"));
    EXPECT_EQ(appState().P_TEXTO2.trimmed(), "BANCO CREDITO");
    EXPECT_EQ(appState().W_SD, "N");
}

TEST_F(Lookups, EscapeAndEmptyListsPickNothing) {
    appState().W_PLAN = "previous";
    ListVisit visit;
    onList(visit, {}, Qt::Key_Escape);
    EXPECT_FALSE(HELPPLAN(account("104"), nullptr, "3", "0"));
    EXPECT_EQ(appState().W_PLAN, "previous");

    // No account begins with 8: said in words, no empty list.
    EXPECT_FALSE(HELPPLAN(account("8"), nullptr, "2", "0"));
    ASSERT_EQ(m_presenter.shown.size(), 1);
    EXPECT_EQ(m_presenter.shown[0].text, QStringLiteral("No hay cuentas con el código \"8\"."));
    EXPECT_EQ(appState().W_PLAN, "previous");

    ListVisit past; // a search past the last row
    // Soft seek is off and no code begins with Z, so the list stands on no row and Enter has
    // nothing to pick. The slot must keep its old value.
    onList(past, {{Qt::Key_Z, false}}, Qt::Key_Return);
    EXPECT_FALSE(HELPPLAN(account("104"), nullptr, "3", "0"));
    EXPECT_EQ(appState().W_PLAN, "previous");
}

TEST_F(Lookups, FieldKeepsTheFocusWithThePickedCodeThenAccepts) {
    QWidget window;
    LookupLabel label(&app<&AppState::P_TEXTO>, &window);
    // The check reads the code from W_PLAN, the state field that the edit is bound to, so the same
    // lambda serves the typed code and later the picked one.
    LookupField field(
        &app<&AppState::W_PLAN>, 10, [&label] { return HELPPLAN(appState().W_PLAN, &label, "4", "0"); },
        &window);
    window.show();
    field.setFocus();
    QTest::keyClicks(&field, "104");
    // Armed after typing and before Return, because Return leaves the field, which runs the check
    // and opens the list.
    ListVisit visit;
    onList(visit, {{Qt::Key_1, false}, {Qt::Key_0, false}, {Qt::Key_4, false}, {Qt::Key_2, false}},
           Qt::Key_Return);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_TRUE(visit.opened);
    EXPECT_EQ(field.text(), "1042");
    EXPECT_EQ(label.text().trimmed(), "BANCO NACION");
    // Offscreen the window may never become active, and then no widget has the focus at all; that
    // is allowed, but focus on another widget is not.
    EXPECT_TRUE(field.hasFocus() || QApplication::focusWidget() == nullptr);
    // Leaving again repeats the check, now with 1042, which is a hit and needs no list.
    EXPECT_TRUE(field.leave()); // the picked account is accepted
    // A hit copies the account's flag, which is blank for 1042, so this also shows that the second
    // check went through the direct path.
    EXPECT_EQ(appState().W_SD, " ");
}

TEST_F(Lookups, FilterFieldPickHoldsTheCodeAndItsNameThenComputesWithIt) {
    FilterWindow panel;
    ListAnswers lists({typeThenEnter("1042")});
    panel.type("cuenta", "104"); // no such account: the list opens, 1042 is picked
    EXPECT_EQ(lists.opened, 1);
    EXPECT_EQ(panel.field("cuenta").text(), "1042");
    EXPECT_EQ(panel.name("cuenta"), "BANCO NACION");
    // The pick does not let Tab move on: the field keeps the focus so that the user sees the code
    // that was chosen.
    EXPECT_EQ(panel.window->focusWidget(), &panel.field("cuenta"));

    // Processing twice shows that the picked code is settled: neither run opens another list, and
    // both compute with 1042.
    panel.procesar();
    panel.procesar();
    EXPECT_EQ(lists.opened, 1);
    EXPECT_EQ(panel.computed, (QStringList{"1042|", "1042|"}));
    EXPECT_EQ(appState().W_PLAN, account("1042"));
}

TEST_F(Lookups, FilterFieldTakesTheSpecialCodesOfKindSixAsTyped) {
    for (const char* special : {"Banco", "x Cobrar", "x Pagar"}) {
        SCOPED_TRACE(special);
        FilterWindow panel;
        // Has no actions, so an unexpected list would be closed and counted in place of hanging
        // the test.
        ListAnswers lists;
        panel.type("cuenta", "1041");
        EXPECT_EQ(panel.name("cuenta"), "BANCO CREDITO");
        panel.type("cuenta", special);
        EXPECT_EQ(panel.field("cuenta").text(), special);
        EXPECT_EQ(panel.name("cuenta"), ""); // not the previous account's
        panel.procesar();
        EXPECT_EQ(lists.opened, 0);
        EXPECT_EQ(panel.computed, QStringList{QString::fromLatin1(special) + "|"});
        EXPECT_EQ(appState().W_PLAN, account(special));
    }
    EXPECT_TRUE(HELPPLAN("Banco", nullptr, "6", "0")); // a code shorter than the field, compared padded
}

TEST_F(Lookups, FilterFieldUnknownUnitOpensOneListAndClearsThePreviousName) {
    FilterWindow panel;
    ListAnswers lists({typeThenEnter("0201")});
    // A known unit first, so that there is a name on the label for the unknown unit to clear.
    panel.type("W_CC", "01");
    EXPECT_EQ(panel.name("W_CC"), "ADMINISTRACION");
    EXPECT_EQ(lists.opened, 0);

    // Unknown, and no unit begins with it: said in words instead of an empty list, and the typed unit is
    // taken, the field knowing that it matched nothing.
    panel.type("W_CC", "09");
    EXPECT_EQ(lists.opened, 0);
    ASSERT_EQ(m_presenter.shown.size(), 1);
    EXPECT_EQ(m_presenter.shown[0].text, QStringLiteral("No hay unidades de negocio con el código \"09\"."));
    EXPECT_EQ(panel.field("W_CC").text(), "09");
    EXPECT_EQ(panel.name("W_CC"), "");
    // The reference cast throws if the field is not a CodeEdit, so the type of the edit is checked
    // here as well.
    EXPECT_TRUE(dynamic_cast<gui::CodeEdit&>(panel.field("W_CC")).matchedNothing());
    panel.procesar(); // its empty result says why
    EXPECT_EQ(lists.opened, 0);
    ASSERT_EQ(m_presenter.shown.size(), 2);
    EXPECT_EQ(m_presenter.shown[1].text,
              QStringLiteral("No hay datos que mostrar: ningún registro tiene el código \"09\"."));

    panel.type("W_CC", "0"); // the units that begin with 0
    EXPECT_EQ(lists.opened, 1);
    EXPECT_EQ(panel.field("W_CC").text(), "0201");
    EXPECT_EQ(panel.name("W_CC"), "VENTAS LIMA");
    EXPECT_FALSE(dynamic_cast<gui::CodeEdit&>(panel.field("W_CC")).matchedNothing());
    panel.procesar();
    EXPECT_EQ(lists.opened, 1);
    // The unmatched unit is computed with too: the run for 09 takes place, and the message about
    // its empty result comes in addition.
    EXPECT_EQ(panel.computed, (QStringList{"|09", "|0201"}));
}

TEST_F(Lookups, ListFillsItsDialogAtItsPlacement) {
    QRect dialog, list;
    // The geometry has to be copied while the list is on screen, since the dialog exists only
    // during the lookup call.
    ListAnswers lists({[&](PickList& shown) {
        dialog = shown.geometry();
        list = shown.view()->geometry();
    }});
    HELPPLAN(account("7"), nullptr, "X", "0");
    ASSERT_EQ(lists.opened, 1);
    EXPECT_EQ(dialog, PickList::placement());
    // The view leaves 8 pixels at the left, right and bottom and 14 at the top, hence 16 off the
    // width and 22 (14 + 8) off the height.
    EXPECT_EQ(list, QRect(8, 14, dialog.width() - 16, dialog.height() - 22));
}

TEST_F(Lookups, ListThatCannotBePreparedRefusesTheCode) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    // Creates tmppc in the work folder and keeps it open under another alias, so the lookup cannot
    // prepare its list. The code is then refused with a message, and no list opens.
    workspace.createTable(m_dir.path() + "/tmppc", {cfield("cuenta", 10)});
    workspace.use(m_dir.path() + "/tmppc", "holder");
    EXPECT_FALSE(HELPPLAN(account("104"), nullptr, "3", "0"));
    workspace.close("holder");
    ASSERT_EQ(m_presenter.shown.size(), 1);
    EXPECT_EQ(m_presenter.shown[0].text, "intentelo otra vez ");
}

TEST_F(Lookups, CallerCurrentTableOrderAndRowComeBack) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    // Stands in for a caller with its own table selected, ordered by its first index and placed on
    // a row. The lookup opens and selects other tables in the same workspace and must put all
    // three back.
    xbase::WorkArea& mine = workspace.use(m_dir.path() + "/zep_cc", "mine",
                                          xbase::OpenOptions::withIndexes({m_dir.path() + "/zep_cc.cdx"}));
    mine.seek(QStringLiteral("0102"));
    // Taken before the lookup, because afterwards there would be nothing to compare the restored
    // row with.
    const auto recno = mine.recNo();
    ListVisit visit;
    onList(visit, {}, Qt::Key_Escape);
    HELPPLAN(account("104"), nullptr, "3", "0");
    ASSERT_EQ(workspace.current(), &mine);
    EXPECT_EQ(mine.recNo(), recno);
    EXPECT_EQ(mine.order(), 1);
    workspace.close("mine");
}

TEST_F(Lookups, CatalogueHandBack) {
    AppState& app = appState();
    // Hits.
    EXPECT_TRUE(HELPCC("01        "));
    EXPECT_EQ(app.W_CC.trimmed(), "01");
    EXPECT_EQ(app.P_CC.trimmed(), "ADMINISTRACION");
    // The slot argument works as for accounts: "1" writes W_CC1, and "7" falls to the fourth,
    // W_CC4.
    EXPECT_TRUE(HELPCCS("0201      ", "1"));
    EXPECT_EQ(app.W_CC1.trimmed(), "0201");
    EXPECT_TRUE(HELPCCS("0101      ", "7"));
    EXPECT_EQ(app.W_CC4.trimmed(), "0101");
    EXPECT_TRUE(HELPICG("9001"));
    EXPECT_EQ(app.W_ICG, "9001");
    EXPECT_EQ(app.R_TD.trimmed(), "GASTOS ADMINISTRATIVOS");
    EXPECT_TRUE(HELPTD3("03"));
    // This member fills two code fields with the same value, and both are checked because callers
    // may read either.
    EXPECT_EQ(app.WRTDOC, "03");
    EXPECT_EQ(app.CRTDOC, "03");
    // The typed o001 matches whatever its case, but the field receives the code as the master
    // spells it, O001.
    EXPECT_TRUE(HELPFE("o001"));
    EXPECT_EQ(app.W_FE, "O001");

    // A first-level unit is never accepted by the second-level members, whose lists offer only the units
    // they accept, a blank code all of those; Esc refuses the code, a unit picked is taken at once.
    const std::vector<std::pair<const char*, std::function<bool(const QString&)>>> secondLevelOnly = {
        {"HELP0CCS", [](const QString& code) { return HELP0CCS(code, "1"); }},
        {"HELPCCS", [](const QString& code) { return HELPCCS(code, "1"); }},
        {"HELPCC2", [](const QString& code) { return HELPCC2(code); }},
    };
    for (const auto& [name, lookup] : secondLevelOnly) {
        SCOPED_TRACE(name);
        ListVisit first;
        onList(first, {}, Qt::Key_Escape, "codigo");
        EXPECT_FALSE(lookup("01        "));
        // Both codes begin with 01, yet the unit 01 itself is left out, because the list must not
        // offer what the call would refuse.
        EXPECT_EQ(first.rows, (QStringList{"0101", "0102"}));
        ListVisit blank;
        // The list opens on 0101, so one Down and Enter pick 0102.
        onList(blank, {{Qt::Key_Down, false}}, Qt::Key_Return, "codigo");
        // Blanked so that the value checked below can only come from this pick and not from an
        // earlier lookup.
        app.W_CC1 = app.W_CC = QString(10, ' ');
        EXPECT_TRUE(lookup(QString(10, ' ')));
        EXPECT_EQ(blank.rows, (QStringList{"0101", "0102", "0201"}));
        // HELPCC2 writes W_CC and the other two write W_CC1. The comparison goes through
        // std::string because comparing two char pointers would compare addresses, not text.
        EXPECT_EQ((name == std::string("HELPCC2") ? app.W_CC : app.W_CC1).trimmed(), "0102");
    }
    // The loop left W_CC at 0102, so the starting unit is set again; the next checks rely on it
    // staying 01.
    ASSERT_TRUE(HELPCC("01        ")); // the unit the cases below start from

    // HELPCC accepts the typed code after Esc, keeping its fields; so it does when no unit begins with
    // the code, which is said instead of an empty list.
    ListVisit esc;
    onList(esc, {}, Qt::Key_Escape, "codigo");
    EXPECT_TRUE(HELPCC("0         "));
    EXPECT_TRUE(esc.opened);
    // The call returned true for the typed 0, yet W_CC still holds the earlier 01. A caller that
    // wants the typed code has to keep it itself.
    EXPECT_EQ(app.W_CC.trimmed(), "01");
    EXPECT_TRUE(HELPCC("09        "));
    EXPECT_EQ(app.W_CC.trimmed(), "01");
    ASSERT_EQ(m_presenter.shown.size(), 1);
    EXPECT_EQ(m_presenter.shown[0].text, QStringLiteral("No hay unidades de negocio con el código \"09\"."));
    m_presenter.shown.clear();

    // Codes are compared as the books compare them: case and trailing blanks left out, in the second
    // master too.
    EXPECT_TRUE(HELPATIPO(QStringLiteral("compras"), nullptr));
    EXPECT_EQ(app.W_ATIPO.trimmed(), "COMPRAS");
    // The description comes from the table of entry lines, so the case-blind comparison has to
    // hold in that second search as well.
    EXPECT_EQ(app.W_GLOSA.trimmed(), "COMPRA DE MERCADERIA");

    // A pick by Enter writes the family's fields.
    ListVisit td;
    onList(td, {{Qt::Key_0, false}, {Qt::Key_3, false}}, Qt::Key_Return, "td");
    // The code 99 is unknown, so the list opens with every document type. The result stays false
    // even though Enter picks 03 and fills the fields.
    EXPECT_FALSE(HELPTD("99"));
    EXPECT_EQ(app.W_DOC, "03");
    EXPECT_EQ(app.R_TD.trimmed(), "BOLETA");
    EXPECT_EQ(td.rows, (QStringList{"01", "03", "0b"}));

    // A code kept in lower case is found whatever the case typed, in the list's search too.
    EXPECT_TRUE(HELPTD("0B"));
    // The stored spelling is handed back, not the typed one: 0B finds the row and W_DOC becomes
    // 0b.
    EXPECT_EQ(app.W_DOC, "0b");
    ListVisit lower;
    onList(lower, {{Qt::Key_0, false}, {Qt::Key_B, false}}, Qt::Key_Return, "td");
    EXPECT_FALSE(HELPTD("99"));
    // The first key stops at 01, the first code with 0; adding B moves on to 0b although the
    // stored letter is lower case.
    EXPECT_EQ(lower.positions, (std::vector<QString>{"01", "0b"}));
    EXPECT_EQ(app.R_TD.trimmed(), "NOTA");

    // HELPFE with a blank code lists the lines that begin with O, I or F.
    ListVisit fe;
    onList(fe, {}, Qt::Key_Escape, "cuenta");
    HELPFE("    ");
    // The rows come out sorted by code although the table has no index and stores O001 first, and
    // X001 is filtered out.
    EXPECT_EQ(fe.rows, (QStringList{"F001", "I001", "O001"}));
}

// The budget-item, budget-slot and standard-entry families: what a call accepts, what its list holds (codes
// and shown names) and the fields a hit or an Enter pick fills.
TEST_F(Lookups, BudgetAndStandardEntryFamilies) {
    struct Case {
        const char* what;
        std::function<bool()> call;
        bool accepted;
        // The names are compared separately, since a list with a single column, like that of the
        // entry kinds, has none to show.
        QStringList codes, names; // the list's rows; empty: no list
        const char* typed;        // typed into the list, then Enter; null: Esc
        std::vector<std::pair<Target, QString>> written;
    };
    const QString pad20 = QString(20, ' ');
    // A budget code is two characters of unit and six of item. "01" alone lists units, and picking
    // 02 yields "  02    ", with the unit in the item's place. "  0" lists items of units
    // beginning with 0, ordered by item code and then unit, so typing 0002 reaches 000200 and
    // gives 01000200. "019" is longer than a unit and matches none.
    const std::vector<Case> cases{
        {"unit and item found",
         [] { return HELPPRE("01000100"); },
         true,
         {},
         {},
         nullptr,
         {{&app<&AppState::W_PRE>, "01000100"}, {&app<&AppState::P_PRE>, "SUELDOS"}}},
        {"a unit alone lists the budget units by their own name",
         [] { return HELPPRE("01"); },
         false,
         {"01", "02"},
         {"ADMINISTRACION", "VENTAS"},
         "02",
         {{&app<&AppState::W_PRE>, "  02    "}, {&app<&AppState::P_PRE>, ""}}},
        {"a third character lists the items whose unit begins with the typed text",
         [] { return HELPPRE("  0"); },
         false,
         {"000100", "000100", "000200"},
         {"SUELDOS", "COMISIONES", "ALQUILER"},
         "0002",
         {{&app<&AppState::W_PRE>, "01000200"}, {&app<&AppState::P_PRE>, "ALQUILER"}}},
        {"a typed text longer than the unit lists nothing",
         [] { return HELPPRE("019"); },
         false,
         {},
         {},
         nullptr,
         {}},
        {"slot 2",
         [] { return HELPPRES("02000100", "2"); },
         true,
         {},
         {},
         nullptr,
         {{&app<&AppState::W_PRE2>, "02000100"}}},
        {"another slot",
         [] { return HELPPRES("01000200", "7"); },
         true,
         {},
         {},
         nullptr,
         {{&app<&AppState::W_PRE4>, "01000200"}}},
        {"slot pick",
         [] { return HELPPRES("01", "1"); },
         false,
         {"01", "02"},
         {"ADMINISTRACION", "VENTAS"},
         "01",
         {{&app<&AppState::W_PRE1>, "  01    "}}},
        {"entry kind with lines: the first line's description",
         [] { return HELPATIPO("COMPRAS"); },
         true,
         {},
         {},
         nullptr,
         {{&app<&AppState::W_ATIPO>, "COMPRAS" + QString(13, ' ')},
          {&app<&AppState::W_GLOSA>, "COMPRA DE MERCADERIA"}}},
        {"entry kind without lines keeps the description",
         [] { return HELPATIPO("VENTAS"); },
         true,
         {},
         {},
         nullptr,
         {{&app<&AppState::W_ATIPO>, "VENTAS" + QString(14, ' ')}, {&app<&AppState::W_GLOSA>, "previous"}}},
        {"unknown entry kind: the list of kinds",
         [] { return HELPATIPO("NOMINA"); },
         false,
         {"COMPRAS", "VENTAS"},
         {},
         "V",
         {{&app<&AppState::W_ATIPO>, "VENTAS" + QString(14, ' ')}, {&app<&AppState::W_GLOSA>, "previous"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each target starts from a marker, so a field the call should leave alone can be told
        // from one it filled: for VENTAS the description must still read "previous".
        for (const auto& [target, value] : c.written)
            target() = QStringLiteral("previous");
        QStringList codes, names;
        // Created before the call because the lookup blocks in its list. Codes and names are
        // copied out there, before any typing closes the dialog.
        ListAnswers lists({[&](PickList& list) {
            const int columns = list.model().columnCount();
            for (int row = 0; row < list.model().rowCount(); ++row) {
                codes << list.model().data(list.model().index(row, 0), Qt::DisplayRole).toString().trimmed();
                if (columns > 1)
                    names << list.model()
                                 .data(list.model().index(row, 1), Qt::DisplayRole)
                                 .toString()
                                 .trimmed();
            }
            // With no text to type the list is left open, and ListAnswers then rejects it as Esc
            // would.
            if (c.typed)
                typeThenEnter(c.typed)(list);
        }});
        // Messages are counted per case, so those of the previous one must go first.
        m_presenter.shown.clear();
        EXPECT_EQ(c.call(), c.accepted);
        // A list only with rows to pick; none is said in words.
        const bool listExpected = !c.accepted && !c.codes.isEmpty();
        EXPECT_EQ(lists.opened, listExpected ? 1 : 0);
        // A refused code leads to exactly one of two outcomes: a list when there are rows to pick,
        // or one message when there are none.
        EXPECT_EQ(m_presenter.shown.size(), !c.accepted && c.codes.isEmpty() ? 1 : 0);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(names, c.names);
        // Both sides are trimmed, so this checks the content but not the padding: "  02    " is
        // compared as 02.
        for (const auto& [target, value] : c.written)
            EXPECT_EQ(target().trimmed(), value.trimmed()) << qPrintable(value);
    }
}

TEST_F(Lookups, StandardEntryLabelAndItsOwnList) {
    LookupLabel label(&app<&AppState::W_GLOSA>);
    EXPECT_TRUE(HELPATIPO("COMPRAS", &label));
    EXPECT_EQ(label.text().trimmed(), "COMPRA DE MERCADERIA");

    QString title;
    QRect dialog;
    QSize list;
    ListAnswers lists({[&](PickList& shown) {
        title = shown.windowTitle();
        dialog = shown.geometry();
        list = shown.view()->size();
    }});
    // The unknown kind is refused and opens the list, from which the title and sizes are copied
    // while it is on screen.
    HELPATIPO("NOMINA", &label);
    EXPECT_EQ(title, "Selecion de Asiento");
    // QRect::right() is left + width - 1, so the dialog's outer edge lies at 317.
    EXPECT_EQ(dialog.right(), 316);
    EXPECT_EQ(list, QSize(100, 100));
}

// The double-click pick of HELPTD3 redraws the control the state names; Enter does not.
TEST_F(Lookups, DocumentTypeDoubleClickRedrawsTheNamedControl) {
    LookupLabel name(&app<&AppState::R_TD>);
    // The state holds a bare pointer to a label on this test's stack, so it has to be reset before
    // the label goes out of scope.
    appState().ODESCTA = &name;
    {
        // The block ends this ListAnswers before the next one is made; two alive at once would
        // both answer the same list.
        ListAnswers enter({typeThenEnter("01")});
        EXPECT_FALSE(HELPTD3("99"));
        EXPECT_EQ(appState().WRTDOC, "01");
        EXPECT_EQ(appState().R_TD.trimmed(), "FACTURA");
        // Enter has already put FACTURA into R_TD, but the label was not redrawn and still shows
        // its initial empty text.
        EXPECT_EQ(name.text(), "");
    }
    // Emits the view's signal for row 1 directly, which avoids depending on pixel positions. Rows
    // are ordered by code, so row 1 is 03, BOLETA.
    ListAnswers doubleClick(
        {[](PickList& list) { emit list.view()->doubleClicked(list.model().index(1, 0)); }});
    EXPECT_FALSE(HELPTD3("99"));
    EXPECT_EQ(appState().CRTDOC, "03");
    EXPECT_EQ(name.text().trimmed(), "BOLETA");
    appState().ODESCTA = nullptr;
}

TEST(VirtualKeys, SearchCharacters) {
    // 52 is the character code of the digit 4, so a keypad key yields the same search character as
    // the main row.
    EXPECT_EQ(virtualKeyCode(Qt::Key_4, true), 52); // keypad digits type digits
    EXPECT_EQ(virtualKeyCode(Qt::Key_A, false), 65);
    EXPECT_EQ(searchCharacter(65, 32, 122), "A");
    EXPECT_EQ(searchCharacter(8, 32, 122), "");    // Backspace adds nothing
    // The last two arguments are the inclusive-looking range of codes that count as text; 190 lies
    // above 122 and adds nothing to the search.
    EXPECT_EQ(searchCharacter(190, 32, 122), "");  // beyond the families' bound
    // 112 lies within 32 to 122, so it passes as the letter p and comes back in upper case:
    // pressing F1 extends the search by P.
    EXPECT_EQ(searchCharacter(112, 32, 122), "P"); // F1's code is the letter p
}

} // namespace
