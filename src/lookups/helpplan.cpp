/*
 * Describes an account lookup as data and hands it to the runLookup engine. HELPPLAN packs its
 * arguments into a Call, while accountFamily turns kind and slot into a Family of names, columns
 * and lambdas. One row test, accountPasses, serves both for accepting a typed code and for
 * choosing the accounts listed, so the two cannot drift apart. Results go to the shared
 * application state through the targets of the chosen slot.
 */
#include "lookups/helpplan.h"

#include "appstate/appstate.h"
#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"

#include <array>

namespace tandoril::lookups {

namespace {

struct Special {
    const char* code;
    const char* name;
    const char* rnf;
};
constexpr std::array<Special, 3> kSpecials{{
    {"Banco     ", "Solo Bancos", "A"},
    {"x Cobrar  ", "Solo Ctas por Cobrar", "A"},
    {"x Pagar   ", "Solo Ctas por Pagar", "P"},
}};

// The members are functions returning a reference into the state, not references themselves, so
// the state field is reached anew at each call.
struct Slot {
    Target code, name, dollar; // dollar: null when the slot has no dollar flag
};

Slot slotFields(const QString& slot) {
    if (argIs(slot, "0"))
        return {&app<&AppState::W_PLAN>, &app<&AppState::P_TEXTO>, &app<&AppState::W_SD>};
    if (argIs(slot, "1"))
        return {&app<&AppState::W_PLAN1>, &app<&AppState::P_TEXTO1>, nullptr};
    if (argIs(slot, "2"))
        return {&app<&AppState::W_PLAN2>, &app<&AppState::P_TEXTO2>, nullptr};
    if (argIs(slot, "3"))
        return {&app<&AppState::W_PLAN3>, &app<&AppState::P_TEXTO3>, nullptr};
    // Slots without a case of their own land here. W_SD is shared with slot "0", so a hit through
    // one replaces the flag left by the other.
    return {&app<&AppState::W_PLAN4>, &app<&AppState::P_TEXTO4>, &app<&AppState::W_SD>};
}

bool is(const xbase::WorkArea& row, const char* field, const char* value) {
    return text::textEquals(row.text(field), QString::fromLatin1(value));
}

} // namespace

bool accountPasses(const xbase::WorkArea& row, const QString& kind) {
    // Posting means bd "3". Kind "5", the WCTA18 case of kind "7" and unknown kinds let rows
    // through without it.
    const bool posting = is(row, "bd", "3");
    const bool partner = is(row, "cta", "S"), bank = is(row, "cta", "B");
    if (argIs(kind, "1"))
        return posting && partner;
    if (argIs(kind, "2"))
        return posting && beginsWithTyped(row, QStringLiteral("cuenta"));
    if (argIs(kind, "3") || argIs(kind, "6"))
        return posting && (partner || bank);
    if (argIs(kind, "4"))
        return posting && bank;
    if (argIs(kind, "5"))
        return beginsWithTyped(row, QStringLiteral("cuenta"));
    if (argIs(kind, "7")) {
        // A blank WCTA18 names no account (as a test text it would match every one).
        const QString wcta18 = appState().WCTA18;
        // Two ways in: a posting account with cta S, B or D and rnf A, or the very account WCTA18
        // names, whatever its bd, cta and rnf.
        return (posting && (partner || bank || is(row, "cta", "D")) && is(row, "rnf", "A")) ||
               (!isBlank(wcta18) && text::textEquals(row.text("cuenta"), wcta18));
    }
    if (argIs(kind, "8"))
        return posting && partner && is(row, "rnf", "A");
    if (argIs(kind, "9"))
        return posting && partner && is(row, "rnf", "P");
    return true;
}

Family accountFamily(const QString& kind, const QString& slot) {
    const Slot fields = slotFields(slot);
    Family family;
    family.name = QStringLiteral("HELPPLAN");
    family.rowsName = QStringLiteral("cuentas");
    family.master = QStringLiteral("zep_plan");
    family.codeColumn = QStringLiteral("cuenta");
    family.acceptAtOnce = [kind](const Call& call) {
        if (!argIs(kind, "6"))
            return false;
        // The special codes keep their trailing blanks: a shorter code is compared padded to their width.
        for (const Special& special : kSpecials) {
            const QLatin1String value(special.code);
            // leftJustified pads but does not cut: "Banco" grows to ten characters and matches,
            // while an eleven-character code stays too long. Case counts, so "BANCO" does not
            // match.
            if (call.code.leftJustified(value.size(), QLatin1Char(' ')) == value)
                return true;
        }
        return false;
    };
    // The lambdas hold copies of kind and fields, since they run after this function has returned.
    family.accepts = [kind](const xbase::WorkArea& row, const Call&) { return accountPasses(row, kind); };
    family.listed = family.accepts;
    family.hitWrites = [fields](const Call&) {
        Writes writes{{fields.code, QStringLiteral("cuenta")}, {fields.name, QStringLiteral("nombre")}};
        // Slots "1" to "3" have a null target here, and a null Target cannot be called, so it must
        // not enter the writes.
        if (fields.dollar)
            writes.push_back({fields.dollar, QStringLiteral("sd")});
        return writes;
    };
    // A pick writes no sd: the list table below holds just cuenta, nombre and rnf.
    family.pickWrites = [fields](const Call&) {
        return Writes{{fields.code, QStringLiteral("cuenta")}, {fields.name, QStringLiteral("nombre")}};
    };
    // The rows are appended in the order of kSpecials, the same array acceptAtOnce compares with,
    // so a change there reaches both.
    if (argIs(kind, "6")) {
        family.firstRows = [](xbase::WorkArea& list, const Call&) {
            for (const Special& special : kSpecials) {
                list.tryAppend();
                list.setText("cuenta", QString::fromLatin1(special.code));
                list.setText("nombre", QString::fromLatin1(special.name));
                list.setText("rnf", QString::fromLatin1(special.rnf));
            }
        };
    }
    // cuenta must stay at least ten wide, because the special codes are ten characters long with
    // their trailing blanks.
    family.list = {QStringLiteral("tmppc"),
                   {textField("cuenta", 10), textField("nombre", 30), textField("rnf", 1)},
                   QStringLiteral("xaabb"),
                   false,
                   QStringLiteral("cuenta"),
                   {{QStringLiteral("Cuenta"), QStringLiteral("cuenta"), 100},
                    {QStringLiteral("Nombre"), QStringLiteral("nombre"), 300},
                    {QStringLiteral("Tipo"), QStringLiteral("rnf"), 30}}};
    family.highestKey = 255; // this family's search takes every key code above 31
    family.resultAfterList = false;
    return family;
}

bool HELPPLAN(const QString& code, LookupLabel* label, const QString& kind, const QString& slot) {
    Call call;
    call.code = code;
    call.label = label;
    call.kind = kind;
    call.slot = slot;
    return runLookup(accountFamily(kind, slot), call);
}

} // namespace tandoril::lookups
