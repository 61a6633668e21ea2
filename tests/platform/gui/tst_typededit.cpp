// The date and amount fields typed as a user types: enter the field (a click, Tab, or a click and Ctrl+A),
// type the whole value, leave with Tab. The field then holds what was typed, or refuses it with the reason
// and keeps the focus; an entry dialog does not close on a refused value, nor does PROCESAR compute.

#include "platform/gui/entrydialog.h"
#include "platform/gui/reportwindow.h"
#include "platform/gui/typededit.h"
#include "platform/text/date.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::gui;
using tandoril::testing::guiApp;
using text::Decimal;

namespace {

// The ways a user can arrive in a field. They differ in what is selected and where the cursor
// stands when typing starts, yet the same keys must give the same value.
enum class Entry { Click, CtrlA, Tab, ClickOnFocused };

const char* entryName(Entry entry) {
    switch (entry) {
    case Entry::Click:
        return "click";
    case Entry::CtrlA:
        return "Ctrl+A";
    case Entry::Tab:
        return "Tab";
    case Entry::ClickOnFocused:
        return "click on the field its window opened on";
    }
    return "";
}

// A click a third of the way into the field, on its text.
void clickInside(QWidget* field) {
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 3, field->height() / 2));
}

// A window with a plain field in front of each typed field, to come from.
class Form {
public:
    // Builds three pairs, each a plain field followed by its typed field. The order of the add()
    // calls fixes both the Tab order and the positions in before, and type() depends on both.
    Form() {
        auto* layout = new QVBoxLayout(&window);
        // Made in the order of the focus chain: a plain field, then the typed field it leads to.
        const auto add = [&](auto* field) {
            auto* in_front = new QLineEdit(&window);
            before.push_back(in_front);
            layout->addWidget(in_front);
            // The typed fields are made without a parent; from here on the window owns and deletes
            // them.
            field->setParent(&window);
            layout->addWidget(field);
            return field;
        };
        date = add(new DateEdit(QDate(2025, 11, 5)));
        whole = add(new AmountEdit(QStringLiteral("999,999,999")));
        cents = add(new AmountEdit(QStringLiteral("@Z 999,999,999.99")));
        window.show();
        window.activateWindow();
        // Focus checks and key handling need an active window, so nothing may be typed before
        // this. EXPECT is used because a constructor cannot hold gtest's ASSERT, which returns
        // from the function.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Enters the field as the case says and types.
    void type(QLineEdit* field, Entry entry, const QString& typed) {
        // Same order as in the constructor, so that a field's position here finds its plain
        // neighbour in before. A field not in this list would index past the end.
        const std::vector<QLineEdit*> all = {date, whole, cents};
        const auto at = static_cast<std::size_t>(std::find(all.begin(), all.end(), field) - all.begin());
        // The previous case may have left the focus in the typed field. Moving it out first makes
        // every case a true entry.
        before[at]->setFocus();
        switch (entry) {
        case Entry::Click:
            clickInside(field);
            break;
        case Entry::CtrlA:
            clickInside(field);
            // End drops a selection the click may have made, so that only Ctrl+A can account for
            // the old text being replaced.
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            break;
        case Entry::Tab:
            QTest::keyClick(before[at], Qt::Key_Tab);
            break;
        case Entry::ClickOnFocused:
            // Gives the focus with the reason Qt uses when a window becomes active, so the click
            // that follows lands in a field that already has it.
            field->setFocus(Qt::ActiveWindowFocusReason);
            clickInside(field);
            break;
        }
        EXPECT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(field, typed);
    }

    QWidget window;
    // These pointers do not own anything: the widgets are children of window and go with it.
    DateEdit* date = nullptr;
    AmountEdit* whole = nullptr;
    AmountEdit* cents = nullptr;
    // The plain field at index i leads to the i-th typed field: 0 date, 1 whole, 2 cents.
    std::vector<QLineEdit*> before;
};

// One case: how the field is entered, the keys sent, and what must be seen after leaving. An empty
// refusal means the value is taken and the focus moves on; otherwise the typed text stays and one
// box must contain that part.
struct Typed {
    Entry entry;
    const char* typed;
    const char* shown;   // the field's text once left
    const char* refusal; // a part of the refusal; empty when taken
};

// Types the case, leaves the field with Tab and checks what it shows and whether it kept the focus.
void leaveAndCheck(Form& form, QLineEdit* field, const Typed& c,
                   tandoril::testing::RecordingPresenter& boxes) {
    SCOPED_TRACE(std::string(entryName(c.entry)) + " then \"" + c.typed + "\"");
    // Boxes from earlier cases would upset the count below, which is for this case alone.
    boxes.shown.clear();
    form.type(field, c.entry, QString::fromUtf8(c.typed));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
    const bool refused = *c.refusal != '\0';
    // Checked in both directions: a refused value must hold the focus, and a taken one must let it
    // go.
    EXPECT_EQ(QApplication::focusWidget() == field, refused);
    ASSERT_EQ(boxes.shown.size(), refused ? 1 : 0);
    if (refused) {
        EXPECT_TRUE(boxes.shown.front().text.contains(QString::fromUtf8(c.refusal)))
            << boxes.shown.front().text.toStdString();
    }
}

} // namespace

// Two-digit years turn at 70: "31/12/69" becomes 2069 and "01/01/70" becomes 1970. Separators may
// be left out and days or months given as one digit. A date that is complete but impossible, out
// of the year range or cut short stays visible as typed.
TEST(TypedFields, AWholeDateTypedIsTheDateHoweverTheFieldWasEntered) {
    guiApp();
    tandoril::testing::RecordingPresenter boxes;
    const ScopedPresenter presenter(boxes);
    Form form;
    const Typed cases[] = {
        {Entry::Click, "18/12/2026", "18/12/2026", ""},
        {Entry::CtrlA, "18/12/2026", "18/12/2026", ""},
        {Entry::Tab, "18/12/2026", "18/12/2026", ""},
        {Entry::ClickOnFocused, "18/12/2026", "18/12/2026", ""},
        {Entry::Click, "18/12/26", "18/12/2026", ""},
        {Entry::Click, "31/12/69", "31/12/2069", ""},
        {Entry::Tab, "01/01/70", "01/01/1970", ""},
        {Entry::Click, "18122026", "18/12/2026", ""},
        {Entry::CtrlA, "1/2/26", "01/02/2026", ""},
        {Entry::Click, "18/1x2/2026", "18/12/2026", ""}, // a letter is not typed
        {Entry::Click, "31/02/2026", "31/02/2026", "no existe"},
        {Entry::Tab, "18/12/6202", "18/12/6202", "el año debe estar entre 1900 y 2099"},
        {Entry::Click, "18/12/2", "18/12/2   ", "incompleta"},
    };
    for (const Typed& c : cases) {
        // A valid date is put back before each case, since type() starts by moving the focus out
        // of the field, and a refused text left from the case before could be refused again there.
        form.date->setDate(QDate(2025, 11, 5));
        leaveAndCheck(form, form.date, c, boxes);
        // A refused field gives a null date, not the last good one, so a caller cannot mistake the
        // earlier value for what is on screen.
        EXPECT_EQ(form.date->date(), *c.refusal ? QDate() : text::textToDate(QString::fromLatin1(c.shown)));
    }

    // A click inside the entered field places the cursor: the year alone is typed over.
    form.date->setDate(QDate(2025, 11, 5));
    // Typing nothing just enters the field and leaves its text as it was.
    form.type(form.date, Entry::Click, QString());
    QTest::keyClick(form.date, Qt::Key_Home);
    // Six steps from the start pass "05/11/" and stop before the year. Typing 2024 replaces 2025,
    // Backspace removes the 4, and 3 makes it 2023, with day and month untouched.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(form.date, Qt::Key_Right);
    QTest::keyClicks(form.date, QStringLiteral("2024"));
    QTest::keyClick(form.date, Qt::Key_Backspace);
    QTest::keyClicks(form.date, QStringLiteral("3"));
    QTest::keyClick(form.date, Qt::Key_Tab);
    EXPECT_EQ(form.date->date(), QDate(2023, 11, 5));
}

// The title's rule is about text such as "1.234,5": dropping the separators would turn it into
// 12345, so it is refused instead. Commas are accepted only where they group thousands, which is
// why "12,34" is refused and "1,234,567" is not.
TEST(TypedFields, AnAmountTypedIsTheAmountAndDigitsAreNeverJoined) {
    guiApp();
    tandoril::testing::RecordingPresenter boxes;
    const ScopedPresenter presenter(boxes);
    Form form;
    // This picture has nine digits and no decimals, so amounts are rounded on leaving: -500.75 to
    // -501, 500.5 to 501. The fit is judged after rounding: 999999999.4 becomes 999,999,999 and is
    // taken, while 999999999.6 would need a tenth digit.
    const Typed whole[] = {
        {Entry::Click, "-500.75", "-501", ""},
        {Entry::CtrlA, "500.5", "501", ""},
        {Entry::Tab, "1234567", "1,234,567", ""},
        {Entry::ClickOnFocused, "-500.75", "-501", ""},
        {Entry::Click, "1,234,567", "1,234,567", ""},
        {Entry::Click, "12a3", "123", ""},               // a letter is not typed
        {Entry::Click, "1234567890", "123,456,789", ""}, // nor a tenth digit
        {Entry::Click, "1.234,5", "1.234,5", "no es un número"},
        {Entry::Tab, "12,34", "12,34", "no es un número"},
        {Entry::Click, "5-", "5-", "no es un número"},
        {Entry::Click, "999999999.4", "999,999,999", ""},
        {Entry::Tab, "999999999.6", "999999999.6", "redondeado no cabe"}, // 1,000,000,000 once rounded
        {Entry::Click, "-999,999,999.5", "-999,999,999.5", "redondeado no cabe"},
    };
    for (const Typed& c : whole) {
        // Starts each case from an accepted amount, so that no refused text is left behind when
        // the focus moves out; 34275 is the expected result of none of them.
        form.whole->setValue(Decimal(34275));
        leaveAndCheck(form, form.whole, c, boxes);
    }
    // The last case was refused and its text is still in the field, so there is no value to give.
    EXPECT_FALSE(form.whole->value().has_value());
    // Text set by the program, with no keys and no leaving of the field, is also rounded to the
    // picture when the value is read.
    form.whole->setText(QStringLiteral("-500.75"));
    EXPECT_EQ(form.whole->value(), Decimal(-501));

    // With two decimals 1234.565 rounds to 1,234.57 and ".5" is shown as 0.50. 999,999,999.995
    // would round up to 1,000,000,000.00 and no longer fits.
    const Typed cents[] = {
        {Entry::Click, "-500.75", "-500.75", ""},
        {Entry::Tab, "1234.565", "1,234.57", ""},
        {Entry::CtrlA, ".5", "0.50", ""},
        {Entry::Click, "1.234,5", "1.234,5", "no es un número"},
        {Entry::Click, "999,999,999.995", "999,999,999.995", "redondeado no cabe"},
    };
    for (const Typed& c : cents) {
        form.cents->setValue(Decimal::fromString(QStringLiteral("1234.56")));
        leaveAndCheck(form, form.cents, c, boxes);
    }

    // An amount shown and not typed over keeps what it was given, past the picture's decimals.
    form.whole->setValue(Decimal::fromString(QStringLiteral("1234.56")));
    EXPECT_EQ(form.whole->text(), QStringLiteral("1,235"));
    EXPECT_EQ(form.whole->value(), Decimal::fromString(QStringLiteral("1234.56")));
}

// runEntryDialog blocks until the dialog closes, so the whole conversation takes place in the
// whenModal handler: a refused date, then a refused amount, then both accepted.
TEST(TypedFields, AnEntryDialogStaysOpenOnARefusedDateOrAmountAndAnswersWhatWasTyped) {
    guiApp();
    tandoril::testing::RecordingPresenter boxes;
    const ScopedPresenter presenter(boxes);
    EntryDialogDefinition def;
    def.id = QStringLiteral("Datos");
    def.fields = {
        FilterField(QStringLiteral("174"), QStringLiteral("Fecha"), FilterKind::Date, QDate(2024, 2, 3)),
        FilterField(QStringLiteral("179"), QStringLiteral("Monto"), FilterKind::Amount,
                    QVariant::fromValue(Decimal(7)))
            .withPicture(QStringLiteral("@Z 999,999,999.99")),
    };
    int refusals = 0;
    tandoril::testing::whenModal([&](QWidget* dialog) {
        // The controls are found by object name, which for the fields is the id given in the
        // definition.
        auto* date = dialog->findChild<DateEdit*>(QStringLiteral("174"));
        auto* amount = dialog->findChild<AmountEdit*>(QStringLiteral("179"));
        auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("111"));
        // Selecting everything makes the typed text replace the default or the refused value
        // instead of being mixed into it.
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("31/02/2026"));
        accept->click();
        // Still visible after accepting means the dialog refused to close. The handler only counts
        // this; the total of 2 is checked once the dialog has ended.
        refusals += dialog->isVisible() ? 1 : 0;
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("28/02/26"));
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("1.234,5"));
        accept->click();
        refusals += dialog->isVisible() ? 1 : 0;
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("-1,234.5"));
        accept->click();
    });
    const std::optional<FilterValues> values = runEntryDialog(def, nullptr);
    EXPECT_EQ(refusals, 2);
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("31/02/2026")));
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("1.234,5")));
    // An empty optional would mean the dialog gave no values, so this must hold before they are
    // read.
    ASSERT_TRUE(values);
    EXPECT_EQ(values->date(QStringLiteral("174")), QDate(2026, 2, 28));
    EXPECT_EQ(values->amount(QStringLiteral("179")), Decimal::fromString(QStringLiteral("-1234.5")));
}

TEST(TypedFields, ProcesarComputesNothingOnARefusedDateAndThenWithTheDateTyped) {
    guiApp();
    tandoril::testing::RecordingPresenter boxes;
    const ScopedPresenter presenter(boxes);
    std::vector<QDate> computed;
    ReportWindowDefinition def;
    def.title = QStringLiteral("VENTAS");
    def.filters = {FilterField(QStringLiteral("fecha1"), QStringLiteral("F.inicio : "), FilterKind::Date,
                               QDate(2026, 1, 1))};
    // Each run adds the date it was given, so the list shows both whether PROCESAR computed and
    // with what. It is captured by reference and must outlive the window, hence declared before
    // it.
    def.compute = [&computed](ComputeContext& context) {
        computed.push_back(context.filters.date(QStringLiteral("fecha1")));
    };
    ReportWindow window(std::move(def), xbase::Workspace::instance());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* from = qobject_cast<DateEdit*>(window.filterControl(QStringLiteral("fecha1")));
    ASSERT_NE(from, nullptr);

    clickInside(from);
    QTest::keyClicks(from, QStringLiteral("31/02/2026"));
    QTest::mouseClick(window.procesar(), Qt::LeftButton);
    EXPECT_TRUE(computed.empty());
    // One box for the refused date, and no second one about an empty result, since nothing was
    // computed.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("La fecha \"31/02/2026\" no existe: revise el día y el mes."));
    EXPECT_EQ(QApplication::focusWidget(), from);

    boxes.shown.clear();
    // The refused text is still in the field; Ctrl+A lets the new date replace it.
    QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(from, QStringLiteral("18/12/26"));
    QTest::mouseClick(window.procesar(), Qt::LeftButton);
    // Exactly one entry: the refused attempt added none, and "18/12/26" arrives as a full date in
    // 2026.
    EXPECT_EQ(computed, std::vector<QDate>{QDate(2026, 12, 18)});
    ASSERT_EQ(boxes.shown.size(), 1); // the result has no rows
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("No hay datos que mostrar para los filtros elegidos."));
}

// A range typed the wrong way round holds nothing, and the empty result says so, also where a code field
// of the panel was never entered.
TEST(TypedFields, AnEmptyResultOfAReversedRangeSaysWhy) {
    guiApp();
    tandoril::testing::RecordingPresenter boxes;
    const ScopedPresenter presenter(boxes);
    ReportWindowDefinition def;
    def.title = QStringLiteral("VENTAS");
    def.filters = {
        FilterField(QStringLiteral("rut"), QStringLiteral("R.Social"), FilterKind::Code, QString(15, u' '))
            .checkedBy([](QString&, QString&) { return true; })
            .withPicture(QString(), 15),
        FilterField(QStringLiteral("fecha1"), QStringLiteral("F.inicio : "), FilterKind::Date,
                    QDate(2026, 1, 1)),
        FilterField(QStringLiteral("fecha2"), QStringLiteral("F.término: "), FilterKind::Date,
                    QDate(2026, 12, 17)),
    };
    int computed = 0;
    def.compute = [&computed](ComputeContext&) { ++computed; };
    ReportWindow window(std::move(def), xbase::Workspace::instance());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Once the first field is typed the range is already reversed, 31/12 against the preset 17/12.
    // Leaving a field does not object to this, as the single box counted below shows.
    for (const auto& [id, typed] : {std::pair{"fecha1", "31/12/2026"}, std::pair{"fecha2", "01/12/2026"}}) {
        auto* field = qobject_cast<DateEdit*>(window.filterControl(QLatin1String(id)));
        ASSERT_NE(field, nullptr);
        clickInside(field);
        QTest::keyClicks(field, QLatin1String(typed));
    }
    QTest::mouseClick(window.procesar(), Qt::LeftButton);
    // A reversed range is not refused beforehand: the computation runs, and the reason is given
    // only because its result is empty.
    EXPECT_EQ(computed, 1);
    ASSERT_EQ(boxes.shown.size(), 1);
    // The labels are quoted without their closing colon and blanks: "F.inicio : " appears as
    // "F.inicio".
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("No hay datos que mostrar: F.inicio (31/12/2026) es posterior "
                             "a F.término (01/12/2026)."));
}

// The calendar of a date field speaks Spanish, as the rest of the program, and picking a day gives that date.
TEST(TypedFields, TheCalendarShowsItsMonthsInSpanishAndGivesThePickedDay) {
    guiApp();
    Form form;
    form.date->setDate(QDate(2026, 12, 18));
    auto* open = form.date->findChild<QAction*>(QStringLiteral("calendario"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    // The action and the calendar share one object name; the type given to findChild tells them
    // apart.
    auto* calendar = form.date->findChild<QCalendarWidget*>(QStringLiteral("calendario"));
    ASSERT_NE(calendar, nullptr);
    // This name is the one Qt itself gives the month button of its calendar, not one set by the
    // program.
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text().toLower(), QStringLiteral("diciembre"));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    // Emits the signal Qt sends when a day is chosen, so no click position has to be worked out in
    // the grid.
    emit calendar->activated(QDate(2026, 12, 1));
    EXPECT_EQ(form.date->date(), QDate(2026, 12, 1));
}

// The window's own check refusing what PROCESAR read gives the focus back to the field at fault, so that
// the code typed next lands in it and the next PROCESAR computes with it.
TEST(TypedFields, ARefusedPanelKeepsTheFocusOnTheFieldAtFault) {
    guiApp();
    tandoril::testing::RecordingPresenter boxes;
    const ScopedPresenter presenter(boxes);
    ReportWindowDefinition def;
    def.title = QStringLiteral("RESULTADO");
    def.filters = {FilterField(QStringLiteral("W_CC"), QStringLiteral("Código"), FilterKind::Code, QString())
                       .checkedBy([](QString&, QString&) { return true; })
                       .withPicture(QString(), 10)};
    // Returning nothing lets the computation go ahead; returning a field's id stops it and names
    // the field that gets the focus. The check shows its own message, which goes to the recorder
    // here and so does not block.
    def.check = [](const FilterValues& values) -> std::optional<QString> {
        if (!values.text(QStringLiteral("W_CC")).trimmed().isEmpty())
            return std::nullopt;
        MsgAlert(QStringLiteral("Debe ingresar un Centro de Costos"));
        return QStringLiteral("W_CC");
    };
    QStringList computed;
    def.compute = [&computed](ComputeContext& context) {
        computed << context.filters.text(QStringLiteral("W_CC"));
    };
    ReportWindow window(std::move(def), xbase::Workspace::instance());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(window.procesar(), Qt::LeftButton);
    EXPECT_TRUE(computed.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), window.filterControl(QStringLiteral("W_CC")));
    // Sent to whatever has the focus, not to the field by name, so the code arrives only if the
    // refusal really put the cursor there.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0101"));
    QTest::mouseClick(window.procesar(), Qt::LeftButton);
    // A single run, and the code stays text: its leading zero is kept.
    EXPECT_EQ(computed, QStringList{QStringLiteral("0101")});
}
