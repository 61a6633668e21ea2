// The petty-cash entry's saving and deletion: whole vouchers through the posting functions, guarded to
// petty-cash vouchers of an open month, the book filled again afterwards.

#include "posting/p_cajae.h"
#include "posting/p_cajae_window.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "lookups/catalogue.h"
#include "lookups/helpplan.h"
#include "lookups/helpruc.h"
#include "platform/gui/entrydialog.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/gui/typededit.h"
#include "platform/gui/waitmsg.h"
#include "platform/shell/clock.h"
#include "platform/xbase/workarea.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace tandoril::posting {

namespace {

const QString kAttention = QStringLiteral("Atención");

// Gathers the user, month, key counters and log folder for one posting. The callers keep the same
// object for the posting call and for finish, which hands it on to recordPosting, so do not build
// a second one halfway.
PostingContext postingContext(const PettyCashSession& session) {
    const AppState& state = appState();
    PostingContext context;
    context.user = state.W_USER;
    context.month = session.month;
    context.splitKey = state.NMTV;
    context.lastKey = state.ZEP_MTV;
    context.logFolder = state.TMPRUTA;
    return context;
}

// The refusal of the grid's current row, or empty when the entry may change or delete it.
QString rowRefusal(const gui::GridView& grid, const PettyCashSession& session) {
    // A grid without a table and one standing past its last row are both treated as no choice,
    // before any column is read.
    const xbase::WorkArea* row = grid.area();
    if (row == nullptr || row->eof())
        return QStringLiteral("No hay un voucher elegido.");
    // The closed month goes in as an argument, so CAJABORRA, which has no month test of its own,
    // gets it through this call.
    return entryRefusal(row->text("t"), int(row->number("vou").toLongLong()), row->number("debe"),
                        session.settings.origin, session.monthClosed);
}

// Common end of saving and deleting. It returns true only for a posted result; a refusal returns
// false before the refill, so the grid keeps its rows and an open dialog can stay open.
bool finish(gui::GridView& grid, PettyCashSession& session, const sql::Connection& connection,
            PostingContext& context, PostingResult result) {
    // The keys, and a refused line in the log, before the user is told.
    recordPosting(connection, context, result);
    if (!result.ok) {
        // The result's own message comes first; the database error's report is shown only when
        // that message is empty.
        gui::MsgInfo(result.message.isEmpty() ? result.error.report() : result.message, kAttention);
        if (const QString values = refusedValuesShown(connection, result); !values.isEmpty())
            gui::MsgAlert(values);
        return false;
    }
    if (!result.message.isEmpty()) // done, after a connection lost on the way
        gui::MsgInfo(result.message, kAttention);
    // The refill depends on the grid standing in a ReportWindow. In another kind of window the
    // book is left as it is, and the answer is still true because the voucher has been posted.
    if (auto* window = qobject_cast<gui::ReportWindow*>(grid.window()))
        FCAJA(*window, session.account);
    return true;
}

// Takes the text by value because remove changes it in place. The commas of the display picture
// are dropped, so "1,250.50" is read as 1250.50.
Decimal amountOfText(QString text) {
    return Decimal::fromString(text.remove(u',').trimmed());
}

Decimal amountOf(const gui::FilterValues& values, const QString& id) {
    return amountOfText(values.text(id));
}

// The list is filled by position, so its order must follow the members of EntryAccounts. CAJADET
// uses it both to take a stored voucher apart and to build the new one; saveEntry repeats the same
// list and must be changed with it.
EntryAccounts entryAccounts(const PettyCashSession& session) {
    const AppState& state = appState();
    return {session.account, state.VALIVAC, state.VALIH, session.settings.deductionAccount, state.CTABOLC};
}

// One index is one expense row across the three arrays: row 0 has amount 179, account 184 and unit
// 167. entryDialog and answeredEntry hold the same ids in the same order, and all of them must
// change together.
const char* const kAmountIds[] = {"179", "178", "180"};
const char* const kAccountIds[] = {"184", "185", "191"};
const char* const kUnitIds[] = {"167", "168", "169"};

// The expense amounts at which the dialog last worked out the base and tax; "Grabar" works them out again
// only when the amounts changed since.
using WorkedAmounts = std::array<Decimal, 3>;

// The kind comes from the position of the radio button: the second one checked gives i = 1 and so
// DocumentKind(2). This relies on the radios being created in the order of the captions in
// entryDialog. With none checked the answer is Invoice.
DocumentKind checkedKind(const QDialog& dialog) {
    const QList<QRadioButton*> radios = dialog.findChildren<QRadioButton*>();
    for (qsizetype i = 0; i < radios.size() && i < 3; ++i)
        if (radios[i]->isChecked())
            return DocumentKind(i + 1);
    return DocumentKind::Invoice;
}

// Looks for an AmountEdit, not just any line edit, because the value is set as a Decimal. An id
// that is not in the dialog is passed over silently.
void setAmount(QDialog& dialog, const char* id, const Decimal& amount) {
    if (auto* edit = dialog.findChild<gui::AmountEdit*>(QString::fromLatin1(id)))
        edit->setValue(amount);
}

// The labels and the register fields by the kind checked.
void showKind(QDialog& dialog, const PettyCashSettings& settings) {
    const RegisterFields fields = registerFields(checkedKind(dialog), settings);
    // The text member is a reference into fields, so fields has to remain a named local that
    // outlives the loop. Only captions and the enabled state change here; the amounts already in
    // the fields stay.
    const struct {
        const char *label, *field;
        const QString& text;
        bool enabled;
    } rows[] = {{"203", "198", fields.baseLabel, fields.base},
                {"208", "190", fields.taxLabel, fields.tax},
                {"205", "165", fields.nonTaxedLabel, fields.nonTaxed}};
    for (const auto& row : rows) {
        if (auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(row.label)))
            label->setText(row.text);
        if (auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(row.field)))
            edit->setEnabled(row.enabled);
    }
}

// An expense row's account and unit may be typed only while its amount is not 0.
void enableExpense(QDialog& dialog, int row) {
    const auto* amount = dialog.findChild<QLineEdit*>(QString::fromLatin1(kAmountIds[row]));
    // Disabling does not empty the account and unit, so what was typed returns when the amount
    // does. answeredEntry drops both if the amount is still 0 at the end.
    const bool some = amount != nullptr && !amountOfText(amount->text()).isZero();
    for (const char* id : {kAccountIds[row], kUnitIds[row]})
        if (auto* edit = dialog.findChild<QWidget*>(QString::fromLatin1(id)))
            edit->setEnabled(some);
}

// Leaving an amount works out the base, tax and deductions of the kind checked from the three amounts, shows
// them and goes on to the account of the same row.
void workOutAmounts(QDialog& dialog, int row, PettyCashEntry entry, const PettyCashSettings& settings,
                    WorkedAmounts& worked) {
    // The entry is a working copy of the one first shown. Only its kind, three amounts and
    // non-taxed part are replaced from the controls, and nothing but the worked amounts outlives
    // the call.
    entry.kind = checkedKind(dialog);
    for (int i = 0; i < 3; ++i)
        if (const auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(kAmountIds[i])))
            entry.expenses[size_t(i)].amount = worked[size_t(i)] = amountOfText(edit->text());
    // The non-taxed part can be typed by hand, so it is read from its field before AFECTO2 runs;
    // otherwise the loaded value would go into the calculation.
    if (const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("165")))
        entry.monto4 = amountOfText(edit->text());
    AFECTO2(entry, settings);
    // For the kind Other the results are not written back, and the three register fields keep what
    // they show.
    if (entry.kind != DocumentKind::Other) {
        setAmount(dialog, "198", entry.afecto);
        setAmount(dialog, "190", entry.igv);
        setAmount(dialog, "165", entry.monto4);
    }
    // The account is enabled by textChanged while the amount is being typed, so its state is
    // already current when editing finishes. With an amount of 0 it is disabled and the focus is
    // left alone.
    if (auto* account = dialog.findChild<QWidget*>(QString::fromLatin1(kAccountIds[row]));
        account && account->isEnabled())
        account->setFocus();
}

// The connections outlive this call, so they hold their own copies of the entry and settings. The
// worked amounts are shared instead: what is recorded on leaving a field must be seen by the check
// behind "Grabar".
void tieEntryDialog(QDialog& dialog, const PettyCashEntry& shown, const PettyCashSettings& settings,
                    const std::shared_ptr<WorkedAmounts>& worked) {
    // A change of kind toggles two radios and may run showKind twice, which does no harm since it
    // reads the radios afresh. It does not rework the amounts; that happens on leaving an amount
    // or on accepting.
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
        QObject::connect(radio, &QRadioButton::toggled, &dialog,
                         [&dialog, settings] { showKind(dialog, settings); });
    showKind(dialog, settings);
    for (int row = 0; row < 3; ++row) {
        auto* amount = dialog.findChild<QLineEdit*>(QString::fromLatin1(kAmountIds[row]));
        if (amount == nullptr)
            continue;
        QObject::connect(amount, &QLineEdit::textChanged, &dialog,
                         [&dialog, row] { enableExpense(dialog, row); });
        QObject::connect(amount, &QLineEdit::editingFinished, &dialog,
                         [&dialog, row, shown, settings, worked] {
                             workOutAmounts(dialog, row, shown, settings, *worked);
                         });
        // The signals report later changes only, so the state for the amounts already loaded is
        // set once by hand.
        enableExpense(dialog, row);
    }
}

// The code fields' lookups: the code found, or picked from the list, stands in the field and its name
// beside it. A blank code stays blank.
bool documentCheck(QString& code, QString& name) {
    if (code.trimmed().isEmpty()) {
        name.clear();
        return true;
    }
    if (!lookups::HELPTD(code))
        return false;
    // The lookup leaves its answer in the application state, where the next lookup may replace it,
    // so it is copied at once. The code is overwritten too, because the one picked from the list
    // can differ from the one typed.
    code = appState().W_DOC;
    name = appState().R_TD.trimmed();
    return true;
}

bool partnerCheck(QString& code, QString& name) {
    if (code.trimmed().isEmpty()) {
        name.clear();
        return true;
    }
    if (!lookups::HELPRUCN(code))
        return false;
    code = appState().W_RUT;
    name = appState().R_TEXTO.trimmed();
    return true;
}

// The expense accounts (posting accounts, kind "2") into the slots of their rows.
std::function<bool(QString&, QString&)> accountCheck(int row) {
    // The row is captured by value and also passed to the lookup as text, which keeps the three
    // rows apart: row 1 passes "1" and reads W_PLAN1 and P_TEXTO1. The number passed and the slots
    // read must agree.
    return [row](QString& code, QString& name) {
        if (code.trimmed().isEmpty()) {
            name.clear();
            return true;
        }
        if (!lookups::HELPPLAN(code, nullptr, QStringLiteral("2"), QString::number(row)))
            return false;
        AppState& state = appState();
        code = row == 0 ? state.W_PLAN : row == 1 ? state.W_PLAN1 : state.W_PLAN2;
        name = (row == 0 ? state.P_TEXTO : row == 1 ? state.P_TEXTO1 : state.P_TEXTO2).trimmed();
        return true;
    };
}

// The expense units: blank, or a unit of the detail level, into the slots of their rows.
std::function<bool(QString&, QString&)> unitCheck(int row) {
    return [row](QString& code, QString& name) {
        // Cleared on every path and not filled again: a unit shows no name beside it, unlike an
        // account.
        name.clear();
        if (code.trimmed().isEmpty())
            return true;
        if (!lookups::HELPCCS(code, QString::number(row)))
            return false;
        const AppState& state = appState();
        code = row == 0 ? state.W_CC : row == 1 ? state.W_CC1 : state.W_CC2;
        return true;
    };
}

// The controls of "cajadet" by their dialog ids, filled from the entry.
gui::EntryDialogDefinition entryDialog(const PettyCashEntry& entry, const PettyCashSettings& settings) {
    using gui::FilterField;
    using gui::FilterKind;
    gui::EntryDialogDefinition dialog;
    dialog.id = QStringLiteral("cajadet");
    dialog.title = QStringLiteral("CAJA CHICA");
    dialog.style = output::windowStyle();
    dialog.acceptId = QStringLiteral("111");
    dialog.acceptCaption = QStringLiteral("Grabar");
    const auto text = [](const char* id, const char* label, const QString& value, int width) {
        // The ids are plain ASCII, but captions such as "Número:" hold accented letters and must
        // be read as UTF-8.
        return FilterField(QString::fromLatin1(id), QString::fromUtf8(label), FilterKind::Text,
                           value.trimmed())
            .withPicture(QString(), width);
    };
    const auto amount = [](const char* id, const QString& label, const Decimal& value) {
        return FilterField(QString::fromLatin1(id), label, FilterKind::Amount, QVariant::fromValue(value))
            .withPicture(appState().CDIGITO13);
    };
    const auto code = [](const char* id, const char* label, const QString& value, int width,
                         std::function<bool(QString&, QString&)> check) {
        return FilterField(QString::fromLatin1(id), QString::fromUtf8(label), FilterKind::Code,
                           value.trimmed())
            .withPicture(QString(), width)
            .checkedBy(std::move(check));
    };
    // The options field starts at the number of the kind, and answeredEntry turns its answer back
    // into a DocumentKind, so the three captions must stay in the order of kinds 1 to 3.
    dialog.fields = {
        FilterField(QStringLiteral("166"), QString(), FilterKind::Options, int(entry.kind),
                    {QStringLiteral("Fac/Ticket"), QStringLiteral("Rec. x Honorario"),
                     QStringLiteral("Otros Recibos")}),
        FilterField(QStringLiteral("188"), QStringLiteral("Fecha Rendicion:"), FilterKind::Date, entry.fecha),
        code("189", "Doc.:", entry.doc, 2, documentCheck),
        text("181", "Número:", entry.numero, 20),
        FilterField(QStringLiteral("187"), QStringLiteral("Fecha del Doc.:"), FilterKind::Date, entry.fechad),
        code("174", "Código :", entry.rut, 15, partnerCheck),
        text("194", "Glosa :", entry.glosa, 60).withMinimumWidth(400),
    };
    const char* amounts[] = {"179", "178", "180"};
    const char* accounts[] = {"184", "185", "191"};
    const char* units[] = {"167", "168", "169"};
    for (int i = 0; i < 3; ++i) {
        const ExpenseLine& line = entry.expenses[size_t(i)];
        dialog.fields.push_back(amount(amounts[i], QStringLiteral("Monto %1:").arg(i + 1), line.amount));
        dialog.fields.push_back(code(accounts[i], "CONCEPTO", line.cuenta, 10, accountCheck(i)));
        dialog.fields.push_back(code(units[i], "U.Negocio(cc)", line.cc, 10, unitCheck(i)));
    }
    // Their labels follow the kind (203, 208, 205).
    const RegisterFields shown = registerFields(entry.kind, settings);
    // The label gets an id of its own so that showKind can find it; without one the caption would
    // stay that of the kind first shown.
    dialog.fields.push_back(amount("198", shown.baseLabel, entry.afecto).withLabelId(QStringLiteral("203")));
    dialog.fields.push_back(amount("190", shown.taxLabel, entry.igv).withLabelId(QStringLiteral("208")));
    dialog.fields.push_back(
        amount("165", shown.nonTaxedLabel, entry.monto4).withLabelId(QStringLiteral("205")));
    return dialog;
}

// The entry as the dialog answered it. The base and tax are worked out again from the expenses when these
// changed; otherwise they stay as typed.
PettyCashEntry answeredEntry(const PettyCashEntry& shown, const gui::FilterValues& values,
                             const PettyCashSettings& settings, const WorkedAmounts& worked) {
    // Starting from the entry shown keeps what the dialog has no control for, such as the rate,
    // fe, tbien and each line's pre.
    PettyCashEntry entry = shown;
    // The clamp keeps the cast within the three kinds: an answer of 0 becomes 1.
    entry.kind = DocumentKind(std::clamp(values.number(QStringLiteral("166")), 1, 3));
    entry.fecha = values.date(QStringLiteral("188"));
    entry.doc = values.text(QStringLiteral("189"));
    entry.numero = values.text(QStringLiteral("181"));
    entry.fechad = values.date(QStringLiteral("187"));
    entry.rut = values.text(QStringLiteral("174"));
    entry.glosa = values.text(QStringLiteral("194"));
    const char* amounts[] = {"179", "178", "180"};
    const char* accounts[] = {"184", "185", "191"};
    const char* units[] = {"167", "168", "169"};
    // A kind other than the loaded one counts as a change by itself, since toggling a radio leaves
    // the old base and tax in the fields.
    bool amountsChanged = entry.kind != shown.kind;
    for (int i = 0; i < 3; ++i) {
        ExpenseLine& line = entry.expenses[size_t(i)];
        line.amount = amountOf(values, QString::fromLatin1(amounts[i]));
        // Compared with the amounts last worked out, not with those loaded. If 100 becomes 150 and
        // the field is left, worked holds 150, and a base then corrected by hand is kept. If 150
        // is accepted without that step, worked still holds 100 and AFECTO2 runs.
        amountsChanged = amountsChanged || line.amount != worked[size_t(i)];
        // An account or unit only where there is an amount.
        line.cuenta = line.amount.isZero() ? QString() : values.text(QString::fromLatin1(accounts[i]));
        line.cc = line.amount.isZero() ? QString() : values.text(QString::fromLatin1(units[i]));
    }
    entry.afecto = amountOf(values, QStringLiteral("198"));
    entry.igv = amountOf(values, QStringLiteral("190"));
    entry.monto4 = amountOf(values, QStringLiteral("165"));
    if (amountsChanged)
        AFECTO2(entry, settings);
    // Texts compare as the books keep them: without trailing blanks.
    return entry;
}

bool inWorkingPeriod(const QDate& date, const PettyCashSession& session) {
    // Month "03" gives 3 and accepts March dates of the working year. Months "00" and "13" give 0
    // and 13, which no date has, so every date is refused in them.
    return date.isValid() && date.month() == session.month.toInt() &&
           QString::number(date.year()) == session.settings.year.trimmed();
}

// The field to put right when the voucher does not balance: the amounts when there are none, else the
// non-taxed part of an invoice that has one, else the base that the register amounts come from.
QString faultyAmountField(const PettyCashEntry& entry) {
    Decimal expenses;
    for (const ExpenseLine& line : entry.expenses)
        expenses += line.amount;
    // The sum is tested, not each amount: 50 and -50 also count as no amounts.
    if (expenses.isZero())
        return QStringLiteral("179");
    if (entry.kind == DocumentKind::Invoice && !entry.monto4.isZero())
        return QStringLiteral("165");
    return entry.kind == DocumentKind::Other ? QStringLiteral("179") : QStringLiteral("198");
}

// Both entries are taken by value, so trimming leaves the caller's texts alone. The dialog shows
// trimmed texts, so without this an untouched "001 " would come back as "001" and cause a needless
// reposting.
bool sameEntry(PettyCashEntry a, PettyCashEntry b) {
    for (PettyCashEntry* e : {&a, &b}) {
        for (QString* t : {&e->doc, &e->numero, &e->rut, &e->glosa, &e->fe, &e->tbien})
            *t = t->trimmed();
        for (ExpenseLine& line : e->expenses)
            for (QString* t : {&line.cuenta, &line.cc, &line.pre})
                *t = t->trimmed();
    }
    return a == b;
}

} // namespace

// Mode "C" changes the voucher of the current row; any other mode starts a new one. The entry is
// loaded or begun, shown, then checked and posted by acceptCheck while the dialog is open. True
// means the dialog was accepted, which includes a change that altered nothing.
bool CAJADET(gui::GridView& grid, const QString& mode) {
    PettyCashSession* session = pettyCashSession(&grid);
    if (session == nullptr)
        return false;
    if (session->monthClosed) {
        gui::MsgInfo(QStringLiteral("El mes de trabajo está cerrado: no se puede grabar."), kAttention);
        return false;
    }
    const bool change = mode.trimmed() == QLatin1String("C");
    PettyCashEntry loaded;
    // Number 0 stands for a new voucher all the way through saveEntry, where it decides between
    // posting and reposting.
    int number = 0;
    if (change) {
        const QString refusal = rowRefusal(grid, *session);
        if (!refusal.isEmpty()) {
            gui::MsgInfo(refusal, kAttention);
            return false;
        }
        number = int(grid.area()->number("vou").toLongLong());
        const sql::RecordSet* lines =
            data::companyQuery()(pettyCashVoucherQuery(session->month, grid.area()->text("t"), number));
        if (lines == nullptr)
            return false;
        // The entry is built before ODBF is emptied, because lines is only a pointer to rows this
        // function does not own. Keep that order.
        loaded = pettyCashEntryFromLines(*lines, entryAccounts(*session));
        appState().ODBF = sql::RecordSet();
    } else {
        // Today may lie outside the working month; the date is offered all the same, and
        // acceptCheck refuses it until it is changed.
        loaded.fecha = loaded.fechad = shell::today();
        loaded.rate = session->dayRate;
    }
    // Starting from the loaded amounts makes an untouched voucher count as unchanged, so its
    // stored base and tax survive. For a new entry they start at the entry's initial amounts.
    auto worked = std::make_shared<WorkedAmounts>();
    for (int i = 0; i < 3; ++i)
        (*worked)[size_t(i)] = loaded.expenses[size_t(i)].amount;
    gui::EntryDialogDefinition dialog = entryDialog(loaded, session->settings);
    dialog.prepare = [loaded, settings = session->settings, worked](QDialog& built) {
        tieEntryDialog(built, loaded, settings, worked);
    };
    // "Grabar" checks and posts the voucher with the dialog still open: what is refused, or not posted,
    // keeps everything typed, the focus on the field to put right.
    const EntryAccounts accounts = entryAccounts(*session);
    bool done = false;
    // The answer steers the dialog: no value accepts it, a field id keeps it open with the focus
    // there, and an empty text keeps it open without naming a field. Capturing loaded and done by
    // reference works because the dialog runs to its end inside CAJADET.
    dialog.acceptCheck = [&grid, &loaded, &done, change, session, worked, accounts,
                          number](const gui::FilterValues& values) -> std::optional<QString> {
        const PettyCashEntry entry = answeredEntry(loaded, values, session->settings, *worked);
        if (!inWorkingPeriod(entry.fecha, *session)) {
            gui::MsgInfo(QStringLiteral("La fecha de rendición debe caer en el mes y el año de trabajo."),
                         kAttention);
            return QStringLiteral("188");
        }
        // Built here to learn which field to point at when the voucher is refused; saveEntry
        // builds it again from the entry it posts.
        const BuiltVoucher built = pettyCashVoucher(entry, accounts, session->settings.origin, number);
        if (!built.voucher) {
            gui::MsgInfo(built.refusal, kAttention);
            return faultyAmountField(entry);
        }
        // Nothing changed: the books stay exactly as they were.
        if (!(change && sameEntry(entry, loaded)) && !saveEntry(grid, entry, number))
            return QString(); // saveEntry has said why
        done = true;
        return std::nullopt;
    };
    // The dialog must stay on the left of the &&, since done is set while it runs.
    return gui::runEntryDialog(dialog, grid.window()).has_value() && done;
}

// Posts a new voucher for number 0, else replaces the voucher of that number. It repeats the
// checks on the month and the row, so it does not depend on CAJADET having made them.
bool saveEntry(gui::GridView& grid, const PettyCashEntry& entry, int number) {
    PettyCashSession* session = pettyCashSession(&grid);
    if (session == nullptr)
        return false;
    if (session->monthClosed) {
        gui::MsgInfo(QStringLiteral("El mes de trabajo está cerrado: no se puede grabar."), kAttention);
        return false;
    }
    if (number != 0) {
        // The check looks at the grid's current row, not at number, so the caller must leave the
        // grid on the voucher being changed.
        const QString refusal = rowRefusal(grid, *session);
        if (!refusal.isEmpty()) {
            gui::MsgInfo(refusal, kAttention);
            return false;
        }
    }
    // A copy, because only a new voucher takes the day's rate; a changed one is posted with the
    // rate its entry carries.
    PettyCashEntry posted = entry;
    if (number == 0)
        posted.rate = session->dayRate; // a new voucher at the day's rate
    const AppState& state = appState();
    const EntryAccounts accounts{session->account, state.VALIVAC, state.VALIH,
                                 session->settings.deductionAccount, state.CTABOLC};
    const BuiltVoucher built = pettyCashVoucher(posted, accounts, session->settings.origin, number);
    if (!built.voucher) {
        gui::MsgInfo(built.refusal, kAttention);
        return false;
    }
    // A document the books hold already is a warning only.
    if (const auto duplicate =
            duplicateDocumentQuery(posted, accounts, session->settings.origin, number, session->month)) {
        // A failed query gives null and is treated like no match: the warning is left out and the
        // saving goes on.
        const sql::RecordSet* found = data::companyQuery()(*duplicate);
        if (found != nullptr && !found->isEmpty())
            gui::MsgAlert(QStringLiteral("DOCUMENTO DUPLICADO EN LIBROS"));
        appState().ODBF = sql::RecordSet();
    }
    const std::shared_ptr<sql::Connection> connection = data::companyConnection();
    if (connection == nullptr)
        return false;
    // Lasts until the function returns, so it is created only after the duplicate warning has been
    // answered.
    const gui::WaitCursor wait;
    PostingContext context = postingContext(*session);
    const PostingResult result = number == 0 ? postVoucher(*connection, context, *built.voucher)
                                             : repostVoucher(*connection, context, *built.voucher);
    return finish(grid, *session, *connection, context, result);
}

// Deletes the voucher of the current row as a whole, not just the line shown. With ask false the
// question is skipped, but the refusal check still applies.
bool CAJABORRA(gui::GridView& grid, bool ask) {
    PettyCashSession* session = pettyCashSession(&grid);
    if (session == nullptr)
        return false;
    const QString refusal = rowRefusal(grid, *session);
    if (!refusal.isEmpty()) {
        gui::MsgInfo(refusal, kAttention);
        return false;
    }
    const xbase::WorkArea* row = grid.area();
    if (ask && !gui::MsgYesNo(
                   QStringLiteral("Atención:\n¿ Está seguro de querer borrar esta documento ?\n\n%1 %2 %3")
                       .arg(row->text("glosa").trimmed(), row->text("doc"), row->text("numero")),
                   QStringLiteral("  ")))
        return false;
    const std::shared_ptr<sql::Connection> connection = data::companyConnection();
    if (connection == nullptr)
        return false;
    const gui::WaitCursor wait;
    PostingContext context = postingContext(*session);
    // The origin and number are read from the row here, before finish fills the book again; do not
    // use the row after that.
    const PostingResult result =
        deleteVoucher(*connection, context, row->text("t"), int(row->number("vou").toLongLong()));
    return finish(grid, *session, *connection, context, result);
}

} // namespace tandoril::posting
