/*
 * Finds a business partner for a typed code and writes it to the shared state. The three public
 * lookups all enter partnerLookup, and a Member value selects their columns and side effects. A
 * first query looks for the exact code; failing that, a second one fills a temporary table that a
 * PickList shows. Both queries leave their rows in app.ODBF, so what is needed from the first must
 * be read before the second runs. An exact hit is the one path that returns true: a pick writes
 * the state too, yet still answers false.
 */
#include "lookups/helpruc.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "lookups/editpc.h"
#include "lookups/engine.h"
#include "lookups/picklist.h"
#include "lookups/virtualkey.h"
#include "platform/gui/msgbox.h"
#include "platform/sql/sqltext.h"
#include "platform/text/collation.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"

namespace tandoril::lookups {

namespace {

// Ruc alone gives "*" no special meaning; RucM alone also sets the due date and the bank account.
enum class Member { Ruc, RucN, RucM };

// The column lists must cover what partnerLookup reads by name: rut and rs for each member, and
// for RucM also ciudad in both queries and bcocta in the hit query.
struct PartnerSpec {
    QString hitColumns;
    bool exactHit = false; // the hit query asks for the code itself, not the codes that begin with it
    QString listColumns;
    std::vector<xbase::FieldSpec> listTable;
};

PartnerSpec specOf(Member member) {
    switch (member) {
    case Member::Ruc:
        return {QStringLiteral("rut,rs,codigo,ciudad,di,ars,arut,afono,adi"),
                false,
                QStringLiteral("rut,rs,codigo,ciudad,di,ars,arut,afono,adi"),
                {textField("rut", 15), textField("codigo", 15), textField("rs", 60), textField("ciudad", 15),
                 textField("di", 40), textField("arut", 15), textField("ars", 60), textField("adi", 40),
                 textField("afono", 40)}};
    case Member::RucN:
        return {QStringLiteral("rut,rs,codigo,ciudad"),
                false,
                QStringLiteral("rut,rs,codigo"),
                {textField("rut", 15), textField("codigo", 15), textField("rs", 60)}};
    case Member::RucM:
        break;
    }
    // Reached for RucM. bcocta is missing from the list columns because a pick reads just rut, rs
    // and ciudad.
    return {QStringLiteral("rut,rs,codigo,ciudad,bcocta"),
            true,
            QStringLiteral("rut,rs,codigo,ciudad"),
            {textField("rut", 15), textField("codigo", 15), textField("rs", 60), textField("ciudad", 20)}};
}

// A position past the end counts as no digit, so a one-character code can be tested at position 1.
bool isDigit(const QString& text, qsizetype position) {
    return position < text.size() && text.at(position) >= QLatin1Char('0') &&
           text.at(position) <= QLatin1Char('9');
}

// With no credit days, or without a valid WFECHAD, WFECHAV keeps its earlier value. A ciudad
// beginning "30" moves it to 30 days after WFECHAD.
void setDueDate(const QString& ciudad, int digits) {
    AppState& state = appState();
    const int days = creditDays(ciudad, digits);
    if (days != 0 && state.WFECHAD.isValid())
        state.WFECHAV = state.WFECHAD.addDays(days);
}

void redraw(LookupLabel* label, QWidget* dueDate) {
    if (label)
        label->refresh();
    if (dueDate)
        dueDate->update();
}

// The new-partner code "*": the partner table is emptied for the partner entry EDITPC, whose row (none: the
// entry records nothing) gives W_RUT and R_TEXTO.
bool newPartner(Member member, LookupLabel* label, QWidget* dueDate) {
    AppState& app = appState();
    // These blanks, as wide as the list's rut and rs fields, are what reaches the state if
    // opening, emptying or the entry throws before the row is read.
    QString rut(15, QLatin1Char(' ')), rs(60, QLatin1Char(' ')), ciudad;
    const QString table = member == Member::RucN ? QStringLiteral("zep_pc2") : QStringLiteral("zep_pc");
    try {
        xbase::Workspace& workspace = xbase::Workspace::instance();
        // Emptying a table with zap needs it opened for exclusive use.
        xbase::WorkArea& area = workspace.use(workPath(table), QStringLiteral("hlp_newpc"),
                                              xbase::OpenOptions(xbase::Share::Exclusive));
        area.zap();
        EDITPC(label, true);
        rut = area.text("rut");
        rs = area.text("rs");
        ciudad = area.text("ciudad");
        workspace.close(QStringLiteral("hlp_newpc"));
    } catch (const xbase::Error&) {
        // The alias is closed on failure too, so the exclusively opened table is not left held.
        xbase::Workspace::instance().close(QStringLiteral("hlp_newpc"));
    }
    app.W_RUT = rut;
    app.R_TEXTO = rs;
    // Three characters are read here, two on a hit or a pick: a ciudad of "120" gives 120 days
    // here and 12 there.
    if (member == Member::RucM)
        setDueDate(ciudad, 3);
    redraw(label, dueDate);
    return false;
}

bool partnerLookup(Member member, const QString& typed, LookupLabel* label, QWidget* dueDate) {
    AppState& app = appState();
    AppState& state = appState();
    const QString code = text::upper(typed);
    // The list's key handler appends to CADENA, so text from an earlier search must be gone before
    // a new list opens.
    state.CADENA.clear();
    state.WWCTA = blankTrimmed(code);
    state.WLARGO = static_cast<int>(state.WWCTA.size());
    // Tested before the length check below, which could otherwise refuse the single character "*"
    // as too short.
    const bool star = member != Member::Ruc && code.startsWith(QLatin1Char('*'));
    if (star)
        return newPartner(member, label, dueDate);
    if (state.WLARGO < app.XXLARGO)
        return false;

    const PartnerSpec spec = specOf(member);
    // The ESCAPE character has to be the one sql::likePrefix puts before wildcards; the SQL text
    // holds a single backslash.
    const QString byCode = QStringLiteral(" FROM zep_pc WHERE rut LIKE ? ESCAPE '\\' ORDER BY rut");
    const QString byName = QStringLiteral(" FROM zep_pc WHERE rs LIKE ? ESCAPE '\\' ORDER BY rs");
    const QString pattern = sql::likePrefix(state.WWCTA);
    if (spec.exactHit)
        data::CSQL(QStringLiteral("SELECT ") + spec.hitColumns +
                       QStringLiteral(" FROM zep_pc WHERE rut = ? ORDER BY rut"),
                   {state.WWCTA});
    else
        data::CSQL(QStringLiteral("SELECT ") + spec.hitColumns + byCode, {pattern});
    sql::RecordSet& rows = app.ODBF;
    // Looking at the first row is enough: ordered by rut, an exact "20" comes before "201", which
    // the prefix query also finds. Both sides are trimmed and upper-cased before comparing.
    if (!rows.Eof() && text::upper(blankTrimmed(rows.Fields("rut").toString())) == state.WWCTA) {
        app.W_RUT = rows.Fields("rut").toString();
        app.R_TEXTO = rows.Fields("rs").toString();
        if (member == Member::RucM) {
            state.W_BCOCTA = rows.Fields("bcocta").toString();
            setDueDate(rows.Fields("ciudad").toString(), 2);
        }
        redraw(label, dueDate);
        return true;
    }

    // "20" and "A1" search by code, "AB" by name. From here on app.ODBF, and with it the reference
    // rows, holds the second result.
    const bool codeQuery = isDigit(code, 0) || isDigit(code, 1);
    data::CSQL(QStringLiteral("SELECT ") + spec.listColumns + (codeQuery ? byCode : byName), {pattern});

    xbase::Workspace& workspace = xbase::Workspace::instance();
    // Locals are destroyed in reverse order: first the dialog, then closer, which closes the
    // table, and last saved. The dialog refers to the table, so it must be declared after closer.
    // The early returns are covered as well.
    xbase::SavedArea saved(workspace);
    const QString alias = QStringLiteral("hlp_tmppc");
    struct Closer {
        QString alias;
        ~Closer() { xbase::Workspace::instance().close(alias); }
    } closer{alias};
    xbase::WorkArea* list = nullptr;
    try {
        workspace.createTable(workPath(QStringLiteral("tmppc")), spec.listTable);
        list = &workspace.use(workPath(QStringLiteral("tmppc")), alias,
                              xbase::OpenOptions(xbase::Share::Exclusive));
    } catch (const xbase::Error&) {
        // The state's W_RUT is still untouched at this point.
        gui::MsgInfo(QStringLiteral("intentelo otra vez "));
        return false;
    }
    // Fields are matched by name once, before the rows are copied. A negative column index marks a
    // field the query did not return, and the loop skips it.
    std::vector<std::pair<int, int>> columns; // list field, record-set column
    for (const xbase::FieldSpec& field : spec.listTable)
        columns.emplace_back(list->fieldPos(field.name), app.ODBF.columnIndex(field.name));
    const sql::RecordSet& found = app.ODBF;
    for (qsizetype row = 0; row < found.rowCount(); ++row) {
        list->tryAppend();
        for (const auto& [to, from] : columns)
            if (from >= 0)
                list->setText(to, found.value(row, from).toString());
    }
    // The order of creation gives the numbers used by setOrder: 1 is rut, 2 is the upper-cased
    // name. The second suits the search text, which searchCharacter upper-cases.
    list->createIndex(workPath(QStringLiteral("tmppc1")), QStringLiteral("rut"));
    list->createIndex(workPath(QStringLiteral("tmppc2")), QStringLiteral("upper(rs)"));
    // Just the first character counts here, unlike in codeQuery: "A1" selects partners by code but
    // lists and searches them by name.
    list->setOrder(isDigit(code, 0) ? 1 : 2);
    list->goTop();
    // If the list is closed without a pick, W_RUT keeps the typed code, upper-cased and padded to
    // 15; longer text is not cut.
    app.W_RUT = code.leftJustified(15, QLatin1Char(' '));
    if (found.rowCount() == 0) {
        // No partner to list: said in words, not as an empty list.
        gui::MsgAlert(
            codeQuery
                ? QStringLiteral("No hay clientes ni proveedores con el código \"%1\".").arg(state.WWCTA)
                : QStringLiteral("No hay clientes ni proveedores cuya razón social empiece "
                                 "con \"%1\".")
                      .arg(state.WWCTA),
            QStringLiteral("Atención"));
        return false;
    }

    gui::CodeEdit* field = gui::CodeEdit::beingChecked();
    // Reads the table's current row, so the caller must have positioned it: the Enter branch does
    // so through onRow, and PickList itself before a double click. Closing the dialog is also left
    // to the caller.
    const auto pick = [member, label, dueDate, field](PickList& dialog) {
        AppState& app = appState();
        app.W_RUT = dialog.area().text("rut");
        app.R_TEXTO = dialog.area().text("rs");
        if (member == Member::RucM)
            setDueDate(dialog.area().text("ciudad"), 2);
        redraw(label, dueDate);
        showPicked(field, dialog,
                   {{QStringLiteral("Código"), QStringLiteral("rut")},
                    {QStringLiteral("Razón Social"), QStringLiteral("rs")}});
    };
    PickList dialog(
        *list,
        {{QStringLiteral("Código"), QStringLiteral("rut"), 100},
         {QStringLiteral("Cod.Tributario"), QStringLiteral("codigo"), 100},
         {QStringLiteral("Razón Social"), QStringLiteral("rs"), 300}},
        [&pick](PickList& self, int keyCode) {
            if (keyCode == 13) {
                if (!self.onRow()) {
                    self.reject();
                    return;
                }
                pick(self);
                self.accept();
                return;
            }
            // Digits arrive as 48 to 57 and letters as 65 to 90. Codes outside 32 to 122, such as
            // 8 for Backspace or 188 for comma, are ignored.
            const QString character = searchCharacter(keyCode, 32, 122);
            if (character.isEmpty())
                return;
            // The search text grows with each key: "2" then "0" seeks "2", then "20". Neither a
            // failed search nor Backspace shortens it.
            appState().CADENA += character;
            self.seek(appState().CADENA);
        },
        pick, listParent(field, label));
    dialog.exec();
    return false;
}

} // namespace

// Leading blanks use up the allowance: with two digits " 7X" gives 7, but "  45" gives 0 because
// its head is all blank. Callers here pass 2 or 3, so the sum stays at or below 999.
int creditDays(const QString& ciudad, int digits) {
    const QString head = ciudad.left(digits);
    qsizetype i = 0;
    while (i < head.size() && head.at(i) == QLatin1Char(' '))
        ++i;
    int days = 0;
    for (; i < head.size() && head.at(i) >= QLatin1Char('0') && head.at(i) <= QLatin1Char('9'); ++i)
        days = days * 10 + (head.at(i).unicode() - '0');
    return days;
}

bool HELPRUC(const QString& code, LookupLabel* label) {
    return partnerLookup(Member::Ruc, code, label, nullptr);
}

bool HELPRUCN(const QString& code, LookupLabel* label) {
    return partnerLookup(Member::RucN, code, label, nullptr);
}

bool HELPRUCM(const QString& code, LookupLabel* label, QWidget* dueDate) {
    return partnerLookup(Member::RucM, code, label, dueDate);
}

} // namespace tandoril::lookups
