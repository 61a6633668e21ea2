/*
 * Builds the two modal dialogs, fills them from the application state or from a query, and writes
 * back only after the dialog is accepted. Options travel from the text to DashboardOptions to the
 * controls and return the same way, while amounts go from the settings row to the edit fields and
 * into one update. The dialogs live on the stack and own their controls, so the raw pointers kept
 * beside them are valid only while U_KVT or U_KVT1 runs.
 */
#include "masters/u_kvt.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "output/brwbtnbar.h"
#include "platform/gui/color.h"
#include "platform/gui/filterfield.h"
#include "platform/gui/typededit.h"
#include "platform/text/collation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace tandoril::masters {

namespace {

const QString kTitle = QStringLiteral("Configuración");
const QString kAmountPicture = QStringLiteral("999,999,999");

QLabel* label(QWidget& dialog, const char* id, const QString& text) {
    auto* result = new QLabel(text, &dialog);
    result->setObjectName(QLatin1String(id));
    return result;
}

// Works for a control whose constructor takes just its parent. The dialog becomes that parent and
// deletes the control, so callers must not.
template <typename Control> Control* control(QWidget& dialog, const char* id) {
    auto* result = new Control(&dialog);
    result->setObjectName(QLatin1String(id));
    return result;
}

// "Grabar" (111) and "Cancelar" (112) below the dialog's controls. "Grabar" closes the dialog once `ready`
// (when given) agrees.
QHBoxLayout* buttons(QDialog& dialog, const QString& cancelText, std::function<bool()> ready = {}) {
    // The row is created without a parent; the caller has to add it to the dialog's layout, which
    // then takes ownership.
    auto* row = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Grabar"), &dialog);
    save->setObjectName(QStringLiteral("111"));
    // As the default button, "Grabar" also answers to Enter.
    save->setDefault(true);
    auto* cancel = new QPushButton(cancelText, &dialog);
    cancel->setObjectName(QStringLiteral("112"));
    // The connection keeps its own copy of `ready`, but whatever `ready` refers to must last until
    // exec() has returned. When it answers false the dialog simply stays open with the entries
    // intact.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&dialog, ready = std::move(ready)] {
        if (!ready || ready())
            dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    row->addStretch();
    row->addWidget(save);
    row->addWidget(cancel);
    return row;
}

// A radio group over the period letters, the buttons in the order Diario, Semanal, Mensual, Acumulado.
struct PeriodRadios {
    QButtonGroup* group = nullptr;
    std::vector<QRadioButton*> buttons;

    void select(OptionPeriod period) {
        // The enum's number serves as the button's index, so the ids must be given in the order of
        // OptionPeriod. The cash flow has three buttons: All is 3, outside the range, and falls
        // back to button 0, Diario. At least one button is required.
        const auto index = static_cast<std::size_t>(period);
        buttons[index < buttons.size() ? index : 0]->setChecked(true);
    }
    OptionPeriod selected() const {
        // The reverse of select(): the index of the checked button is the enum value, e.g. the
        // third button, index 2, is Monthly. With none checked the answer is Daily.
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked())
                return static_cast<OptionPeriod>(i);
        return OptionPeriod::Daily;
    }
};

PeriodRadios periodRadios(QDialog& dialog, std::initializer_list<const char*> ids) {
    PeriodRadios radios;
    // Radio buttons with the same parent exclude one another by default. Without a group of its
    // own for each column, choosing a period for one pie would clear the choice in the other
    // columns.
    radios.group = new QButtonGroup(&dialog);
    for (const char* id : ids) {
        auto* button = control<QRadioButton>(dialog, id);
        radios.group->addButton(button);
        radios.buttons.push_back(button);
    }
    return radios;
}

// The controls of the options dialog, by column: the cash flow, the monthly chart ("Proyectar"), the income
// pie ("Vta.U.N.") and the expense pie ("GxCon.").
struct OptionControls {
    QRadioButton* bars = nullptr;
    QRadioButton* lines = nullptr;
    QCheckBox* monthlyLegend = nullptr;
    QCheckBox* monthlyValues = nullptr;
    QCheckBox* cumulative = nullptr;
    QCheckBox* incomeLegend = nullptr;
    QCheckBox* incomeValues = nullptr;
    QCheckBox* incomePrevious = nullptr;
    QCheckBox* expenseLegend = nullptr;
    QCheckBox* expenseValues = nullptr;
    QCheckBox* expensePrevious = nullptr;
    PeriodRadios cashFlow, income, expense;
    QLineEdit* title = nullptr;

    // Needs the pointers that buildOptionControls fills in. monthlyPeriod and flag15 to flag17 are
    // not shown, which is why read() starts from the options in force.
    void load(const DashboardOptions& o, const QString& titleText) {
        (o.monthlyLines ? lines : bars)->setChecked(true);
        monthlyLegend->setChecked(o.monthlyLegend);
        monthlyValues->setChecked(o.monthlyValues);
        cumulative->setChecked(o.cumulative);
        incomeLegend->setChecked(o.incomeLegend);
        incomeValues->setChecked(o.incomeValues);
        incomePrevious->setChecked(o.incomePrevious);
        expenseLegend->setChecked(o.expenseLegend);
        expenseValues->setChecked(o.expenseValues);
        expensePrevious->setChecked(o.expensePrevious);
        cashFlow.select(o.cashFlowPeriod);
        income.select(o.incomePeriod);
        expense.select(o.expensePeriod);
        title->setText(titleFieldText(titleText));
    }

    // The options as the controls show them; what has no control is kept from `kept`.
    DashboardOptions read(const DashboardOptions& kept) const {
        // The copy carries monthlyPeriod and flag15 to flag17 through to the saved text; starting
        // from a default object would reset them at each save.
        DashboardOptions o = kept;
        o.monthlyLines = lines->isChecked();
        o.monthlyLegend = monthlyLegend->isChecked();
        o.monthlyValues = monthlyValues->isChecked();
        o.cumulative = cumulative->isChecked();
        o.incomeLegend = incomeLegend->isChecked();
        o.incomeValues = incomeValues->isChecked();
        o.incomePrevious = incomePrevious->isChecked();
        o.expenseLegend = expenseLegend->isChecked();
        o.expenseValues = expenseValues->isChecked();
        o.expensePrevious = expensePrevious->isChecked();
        o.cashFlowPeriod = cashFlow.selected();
        o.incomePeriod = income.selected();
        o.expensePeriod = expense.selected();
        return o;
    }
};

// The grid of the options dialog: headings across, the GRAFICO and PERIODO rows down, then the title.
OptionControls buildOptionControls(QDialog& dialog, QGridLayout& grid) {
    OptionControls c;
    // The rows used by these labels are fixed numbers that the controls below repeat: 2 to 5 for
    // the chart, 7 to 10 for the periods, 11 for the previous period. Moving a label means moving
    // its controls too.
    grid.addWidget(label(dialog, "4002", QStringLiteral("F.Caja")), 0, 1);
    grid.addWidget(label(dialog, "4013", QStringLiteral("Proyectar")), 0, 2);
    grid.addWidget(label(dialog, "4014", QStringLiteral("Vta.U.N.")), 0, 3);
    grid.addWidget(label(dialog, "4015", QStringLiteral("GxCon.")), 0, 4);
    grid.addWidget(label(dialog, "301", QStringLiteral("GRAFICO")), 1, 0);
    grid.addWidget(label(dialog, "305", QStringLiteral("Barras")), 2, 0);
    grid.addWidget(label(dialog, "306", QStringLiteral("Lineas")), 3, 0);
    grid.addWidget(label(dialog, "307", QStringLiteral("Leyenda")), 4, 0);
    grid.addWidget(label(dialog, "308", QStringLiteral("Valores")), 5, 0);
    grid.addWidget(label(dialog, "4001", QStringLiteral("PERIODO")), 6, 0);
    grid.addWidget(label(dialog, "4003", QStringLiteral("Diario")), 7, 0);
    grid.addWidget(label(dialog, "4007", QStringLiteral("Semanal")), 8, 0);
    grid.addWidget(label(dialog, "4008", QStringLiteral("Mensual")), 9, 0);
    grid.addWidget(label(dialog, "4010", QStringLiteral("Acumulado")), 10, 0);
    grid.addWidget(label(dialog, "4009", QStringLiteral("P.Anterior")), 11, 0);

    // A separate group keeps bars and lines exclusive between themselves and independent of the
    // period buttons.
    auto* chartType = new QButtonGroup(&dialog);
    c.bars = control<QRadioButton>(dialog, "4022");
    c.lines = control<QRadioButton>(dialog, "4023");
    chartType->addButton(c.bars);
    chartType->addButton(c.lines);
    c.monthlyLegend = control<QCheckBox>(dialog, "4024");
    c.monthlyValues = control<QCheckBox>(dialog, "4025");
    c.cumulative = control<QCheckBox>(dialog, "4045");
    grid.addWidget(c.bars, 2, 2);
    grid.addWidget(c.lines, 3, 2);
    grid.addWidget(c.monthlyLegend, 4, 2);
    grid.addWidget(c.monthlyValues, 5, 2);
    grid.addWidget(c.cumulative, 10, 2);

    // Three ids only, since position 8 of the option text has no "every date"; row 10 therefore
    // stays empty in this column.
    c.cashFlow = periodRadios(dialog, {"4036", "4037", "4038"});
    for (std::size_t i = 0; i < c.cashFlow.buttons.size(); ++i)
        grid.addWidget(c.cashFlow.buttons[i], 7 + static_cast<int>(i), 1);

    // The controls are passed as references to pointers, so the lambda fills the members of `c`
    // directly. It is used only inside this function, which makes the capture by reference valid.
    const auto pieColumn = [&](int column, QCheckBox*& legend, QCheckBox*& values, QCheckBox*& previous,
                               PeriodRadios& period, const char* legendId, const char* valuesId,
                               const char* previousId, std::initializer_list<const char*> periodIds) {
        legend = control<QCheckBox>(dialog, legendId);
        values = control<QCheckBox>(dialog, valuesId);
        previous = control<QCheckBox>(dialog, previousId);
        period = periodRadios(dialog, periodIds);
        grid.addWidget(legend, 4, column);
        grid.addWidget(values, 5, column);
        // Button i goes to row 7 + i, so the fourth (i = 3) lands in row 10, beside "Acumulado".
        for (std::size_t i = 0; i < period.buttons.size(); ++i)
            grid.addWidget(period.buttons[i], 7 + static_cast<int>(i), column);
        grid.addWidget(previous, 11, column);
    };
    pieColumn(3, c.incomeLegend, c.incomeValues, c.incomePrevious, c.income, "4029", "4030", "4049",
              {"4046", "4047", "4048", "4050"});
    pieColumn(4, c.expenseLegend, c.expenseValues, c.expensePrevious, c.expense, "4034", "4035", "4054",
              {"4051", "4052", "4053", "4055"});

    grid.addWidget(label(dialog, "4018", QStringLiteral("Titulo Poyectar:")), 12, 0, 1, 2);
    c.title = control<QLineEdit>(dialog, "4019");
    // The same width at which optionUpdates cuts the title, so what the user sees is what is
    // stored.
    c.title->setMaxLength(kSettingWidth);
    // textEdited is emitted for the user's typing but not for setText, so the replacement below
    // does not call this handler again; textChanged would.
    QObject::connect(c.title, &QLineEdit::textEdited, c.title, [field = c.title](const QString& typed) {
        // setText moves the cursor to the end. Without saving and restoring it, a letter typed in
        // the middle of the title would throw the cursor behind the last character.
        const int cursor = field->cursorPosition();
        field->setText(text::upper(typed));
        field->setCursorPosition(cursor);
    });
    grid.addWidget(c.title, 12, 2, 1, 3);
    return c;
}

void styleDialog(QDialog& dialog) {
    // The style is fetched anew for each dialog, so it reflects the colours and fonts the
    // application state holds at that moment.
    gui::WindowStyle style = output::windowStyle();
    gui::applyWindowStyle(dialog, style);
}

// The twelve amount fields, January to December.
constexpr const char* kAmountIds[12] = {"116",  "4090", "4097", "4104", "4111", "4118",
                                        "4125", "4132", "4139", "4146", "4153", "4160"};
// The ids of the amounts, the ids of the labels and the month names share one index, 0 for
// January; the three tables must keep the same order.
constexpr const char* kMonthIds[12] = {"4065", "4066", "4067", "4068", "4069", "4070",
                                       "4071", "4072", "4073", "4074", "4075", "4076"};
constexpr const char* kMonthNames[12] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                                         "Jul", "Ago", "Set", "Oct", "Nov", "Dic"};

} // namespace

bool U_KVT(QWidget* parent) {
    AppState& state = appState();
    // Taken once before the dialog opens and used twice: to fill the controls and, on saving, to
    // supply the options that have no control.
    const DashboardOptions inForce = readDashboardOptions(state.XPGRAF);

    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("DATOSKVT"));
    dialog.setWindowTitle(kTitle);
    styleDialog(dialog);
    auto* layout = new QVBoxLayout(&dialog);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    OptionControls controls = buildOptionControls(dialog, *grid);
    controls.load(inForce, state.XTITLEY);
    layout->addLayout(buttons(dialog, QStringLiteral("Cancelar")));
    // Cancelling, Escape and closing the window all end here, before the state or the books have
    // been touched.
    if (dialog.exec() != QDialog::Accepted)
        return false;

    // Only what the dialog owns changes: the good-taxpayer flag WBUENO stays the company's.
    state.XTITLEY = controls.title->text();
    state.XPGRAF = dashboardOptionText(controls.read(inForce));
    // The statements are built from the state just assigned, so the running program and the books
    // receive the same texts. The results of the calls are not examined.
    for (const sql::Statement& update : optionUpdates(state.XPGRAF, state.XTITLEY))
        data::CSQL(update.text, update.params);
    return true;
}

bool U_KVT1(QWidget* parent) {
    const sql::Statement query = previousPeriodQuery();
    const MonthAmounts stored = previousPeriodAmounts(data::companyQuery()(query));

    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("DATOSKVT1"));
    dialog.setWindowTitle(kTitle);
    styleDialog(dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label(dialog, "4064", appState().XTITLEY));
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // The dialog owns the fields; this array only points at them. The "Grabar" check captures it
    // by reference, so it has to outlive exec(), which it does as a local of this function.
    std::array<gui::AmountEdit*, 12> fields{};
    for (int month = 0; month < 12; ++month) {
        const auto m = static_cast<std::size_t>(month);
        // Months run down in columns of four, each taking two grid columns for label and field.
        // June is index 5: row 1, label in column 2, field in column 3.
        const int row = month % 4;
        const int column = (month / 4) * 2;
        grid->addWidget(label(dialog, kMonthIds[m], QString::fromLatin1(kMonthNames[m])), row, column);
        auto* field = new gui::AmountEdit(kAmountPicture, &dialog);
        field->setObjectName(QLatin1String(kAmountIds[m]));
        field->setValue(stored[m]);
        fields[m] = field;
        grid->addWidget(field, row, column + 1);
    }
    // leave() is asked in month order and the first false stops the round: the later fields are
    // not asked, and the dialog stays open.
    layout->addLayout(buttons(dialog, QStringLiteral("CANCELAR"), [&fields] {
        return std::all_of(fields.begin(), fields.end(),
                           [](gui::AmountEdit* field) { return field->leave(); });
    }));
    if (dialog.exec() != QDialog::Accepted)
        return false;

    // A field left as it was keeps its stored amount, cents included.
    MonthAmounts amounts = stored;
    // A field without a value falls back to the amount read at the start, so it is not saved as
    // zero.
    for (std::size_t m = 0; m < 12; ++m)
        amounts[m] = fields[m]->value().value_or(stored[m]);
    // The twelve columns are written together, the unchanged ones with the values read before the
    // dialog opened.
    const sql::Statement update = previousPeriodUpdate(amounts);
    data::CSQL(update.text, update.params);
    return true;
}

} // namespace tandoril::masters
