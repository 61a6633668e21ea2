/*
 * Connects the cash flow computation to the application: it takes the options from the shared
 * state, supplies the company's queries and the account balances, shows the messages and keeps the
 * result in a local table. CALFE computes all rows and leaves the table open under "fe"; CALFE2
 * needs that table open on a row and reworks that row alone. Both look up balances through
 * AccountsTable, which must be filled before a lookup can find anything and closes its table when
 * it goes out of scope.
 */
#include "statements/calfe.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/llenax.h"
#include "data/locks.h"
#include "data/worktables.h"
#include "platform/gui/msgbox.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "statements/calfe_compute.h"

#include <QDir>

namespace tandoril::statements {

namespace {

CashFlowFormatOptions cashFlowFormatOptions(const AppState& state, int currency, int period) {
    CashFlowFormatOptions options;
    options.currency = currency;
    options.period = period;
    options.month = state.W_MMES;
    options.rate = state.WX_TC;
    options.currencyName = state.CMONEDAD;
    return options;
}

// The accounts table of the work folder, filled for the statement's currency and open by account code.
class AccountsTable {
public:
    explicit AccountsTable(int currency) : m_currency(currency) {}
    AccountsTable(const AccountsTable&) = delete;
    AccountsTable& operator=(const AccountsTable&) = delete;
    // Closes the alias just when this object opened it; CALFE with no formula to evaluate never
    // fills the table and leaves the alias alone.
    ~AccountsTable() {
        if (m_open)
            xbase::Workspace::instance().close(kAlias);
    }

    bool fill() {
        const xbase::SavedArea saved;
        // Currency 1 fills the table with "S", any other value with "D". The filling comes before
        // the opening, so the lookups read the new balances.
        if (!data::LLENAXPLAN3(m_currency == 1 ? QStringLiteral("S") : QStringLiteral("D")))
            return false;
        const QString path = QDir(appState().RUTA).filePath(QStringLiteral("zep_plan3"));
        try {
            xbase::Workspace& workspace = xbase::Workspace::instance();
            // Frees the alias first, in case a table is still open under it.
            workspace.close(kAlias);
            m_area = &workspace.use(path, kAlias, xbase::OpenOptions::withIndexes({path}));
            m_open = true;
        } catch (const xbase::Error& error) {
            gui::MsgStop(error.message());
            return false;
        }
        return true;
    }

    // The account of exactly that code: the index finds a code that merely begins with it as well.
    std::optional<AccountBalance> find(const QString& code) const {
        // Without a successful fill there is no area and no account is found. Otherwise, a search
        // for "10" that lands on "101" is turned down by the comparison.
        if (m_area == nullptr || !m_area->seek(xbase::FieldValue(code)) ||
            m_area->text("cuenta").trimmed() != code)
            return std::nullopt;
        return AccountBalance{m_area->number("debe00"), m_area->number("haber00"), m_area->number("debe"),
                              m_area->number("haber"),  m_area->number("debeA"),   m_area->number("haberA")};
    }

private:
    static inline const QString kAlias = QStringLiteral("plan3");
    int m_currency;
    xbase::WorkArea* m_area = nullptr;
    bool m_open = false;
};

// The local copy of the format table under "fe", open exclusively for writing.
xbase::WorkArea* openFormatCopy(xbase::Workspace& workspace, xbase::Share share) {
    const QString path = QDir(appState().TMPRUTA).filePath(QStringLiteral("zep_fe"));
    try {
        // The alias has to be free, since CALFE opens the copy twice in a row with different
        // sharing.
        workspace.close(u"fe");
        // The first use in a work folder creates the table from its local definition.
        if (!workspace.tableExists(path))
            workspace.createTable(path, data::localTable(u"zep_fe")->fields);
        return &workspace.use(path, QStringLiteral("fe"), {share});
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message());
        return nullptr;
    }
}

} // namespace

bool CALFE(int currency, int period) {
    AppState& state = appState();
    const CashFlowFormatOptions options = cashFlowFormatOptions(state, currency, period);
    // Both texts are set before anything is read, so they hold the new values even when the
    // computation fails.
    state.CTEXTO = cashFlowFormatTitle(options);
    state.T_A = state.NOMCIA4;

    // Must outlive the computation, whose callbacks refer to it. The balances are filled on
    // demand, at the first row with a formula.
    AccountsTable accounts(currency);
    const CashFlowFormat format = computeCashFlowFormat(
        options, data::companyQuery(), data::companyStream(), [&accounts] { return accounts.fill(); },
        [&accounts](const QString& code) { return accounts.find(code); });
    for (const QString& message : format.messages)
        gui::MsgAlert(message);
    if (!format.ok)
        return false;

    xbase::Workspace& workspace = xbase::Workspace::instance();
    // Exclusive because writeCashFlowFormat empties the table before writing.
    xbase::WorkArea* copy = openFormatCopy(workspace, xbase::Share::Exclusive);
    if (copy == nullptr)
        return false;
    try {
        writeCashFlowFormat(*copy, format.rows);
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message());
        // Leaves no half-written copy open under "fe"; a later CALFE2 then finds no row and
        // returns false.
        workspace.close(u"fe");
        return false;
    }
    copy = openFormatCopy(workspace, xbase::Share::Shared); // written out, then left for its readers
    if (copy == nullptr)
        return false;
    // Puts the copy on its first row, the one CALFE2 would work on if nobody moves it.
    copy->goTop();
    return true;
}

bool CALFE2(int currency) {
    xbase::WorkArea* row = xbase::Workspace::instance().find(u"fe");
    if (row == nullptr || row->eof())
        return false;
    const QString code = row->text("cuenta");
    const QString formula = row->text("cta");
    AccountsTable accounts(currency);
    if (!accounts.fill())
        return false;
    // A blank formula counts as a fault here, while CALFE passes over such rows.
    const FormulaValue value = evaluateCashFlowFormula(
        formula, [&accounts](const QString& account) { return accounts.find(account); });
    if (!value.ok()) {
        gui::MsgAlert(cashFlowFormulaMessage(code, formula, value));
        return false;
    }
    const xbase::SavedArea saved;
    // REC_LOCK is given no alias, so "fe" has to be the selected area when it is called.
    xbase::Workspace::instance().select(u"fe");
    if (!data::REC_LOCK(0))
        return false;
    // Written under the row lock. The subtotal rows are not added up again; they keep the amounts
    // CALFE gave them.
    row->setNumber("monto", value.value);
    row->unlockRow();
    return true;
}

} // namespace tandoril::statements
