/*
 * Builds a table of lookup descriptions, one per help name, and runs the shared lookup engine with
 * the description a caller asks for. Each public function packs its arguments into a Call and goes
 * through run(), which finds the Family by name and hands both to runLookup. A Family is mostly
 * data plus small closures: which table to search, which rows are accepted or listed, and which
 * AppState fields receive the result. The closures read WLARGO and WWCTA from the global state
 * when they run, so those must already describe the typed text by then. The table is built once,
 * on first use, and is constant afterwards.
 */
#include "lookups/catalogue.h"

#include "appstate/appstate.h"
#include "lookups/helpplan.h"
#include "platform/sql/sqltext.h"
#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"

#include <map>

namespace tandoril::lookups {

namespace {

using S = AppState;

// Turns a constant list of writes into the function form that Family expects, for lookups whose
// targets do not depend on the call. The list is moved into the closure and each call returns a
// copy of it.
std::function<Writes(const Call&)> fixed(Writes writes) {
    return [writes = std::move(writes)](const Call&) { return writes; };
}

// Writes one column into the field that the slot argument picks: the first entry whose value the slot
// equals, else the last entry.
std::function<Writes(const Call&)> bySlot(std::vector<std::pair<const char*, Target>> choices,
                                          QString column) {
    // The closure owns its own copies of the choices and the column name, because it outlives
    // buildCatalogue's temporaries and stays in the catalogue. The list must hold at least one
    // entry, since the fallback reads the last one.
    return [choices = std::move(choices), column = std::move(column)](const Call& call) {
        // The loop stops one short of the end, so the last entry's key is never compared and that
        // entry serves as the default. Writing i + 1 < size() instead of i < size() - 1 avoids
        // unsigned wrap-around.
        for (std::size_t i = 0; i + 1 < choices.size(); ++i)
            if (argIs(call.slot, choices[i].first))
                return Writes{{choices[i].second, column}};
        return Writes{{choices.back().second, column}};
    };
}

// Gives the two-column display that most lists share. The headings are fixed, while the arguments
// name the table columns that feed them, so a different source column can appear under the same
// heading.
std::vector<PickColumn> codeAndName(const QString& code, const QString& name) {
    return {{QStringLiteral("Codigo"), code, 100}, {QStringLiteral("Nombre"), name, 300}};
}

// Describes a list table of two text fields, code then name, keyed and displayed by those same two
// columns. The widths are field widths in characters; the widths on screen come from codeAndName.
// Positional initialisation follows ListSpec's member order, so reordering that struct's members
// would break this.
ListSpec simpleList(const char* table, const char* code, int codeWidth, const char* name, int nameWidth) {
    const QString c = QString::fromLatin1(code), n = QString::fromLatin1(name);
    return {QString::fromLatin1(table),
            {textField(c, codeWidth), textField(n, nameWidth)},
            QStringLiteral("aa"),
            false,
            c,
            codeAndName(c, n)};
}

// Makes a row test that passes every row while WLARGO is 0 and otherwise asks for the typed
// prefix. The column name is captured by value, since the test is kept in the catalogue long after
// this call returns.
RowTest blankAllElsePrefix(const QString& column) {
    return [column](const xbase::WorkArea& row, const Call&) {
        return appState().WLARGO == 0 || beginsWithTyped(row, column);
    };
}

// A code counts as second level when its third character exists and is not a space: "01A" passes,
// "01" and "01 " do not. The size check must come first, because at(2) needs at least three
// characters.
bool secondLevel(const QString& code) {
    return code.size() >= 3 && code.at(2) != QLatin1Char(' ');
}

bool is(const xbase::WorkArea& row, const char* field, const char* value) {
    return text::textEquals(row.text(field), QString::fromLatin1(value));
}

// The account slots for which neither the accept test nor the list test of HELPPLAN2 looks at the
// cta column. Both tests call this, so they agree on which slots are unrestricted.
bool planSlotTakesAny(const QString& slot) {
    return argIs(slot, "5") || argIs(slot, "8") || argIs(slot, "9") || argIs(slot, "0");
}

// The row test of HELPPLAN3. Every kind first requires bd to be "3"; kinds 1 and 2 then need cta
// "S" with rnf "A" or "P", and kind 3 needs cta "B". For kind "2", a row with bd 3, cta S and rnf
// A is refused.
bool plan3Passes(const xbase::WorkArea& row, const QString& kind) {
    if (!is(row, "bd", "3"))
        return false;
    if (argIs(kind, "1"))
        return is(row, "cta", "S") && is(row, "rnf", "A");
    if (argIs(kind, "2"))
        return is(row, "cta", "S") && is(row, "rnf", "P");
    if (argIs(kind, "3"))
        return is(row, "cta", "B");
    // Any other kind, including an omitted one, adds no condition beyond bd "3".
    return true;
}

// The list layout for accounts, shared by HELPPLAN2 and by HELPPLAN3, which inherits it. It has a
// third column, rnf, so simpleList does not fit.
ListSpec accountList() {
    return {QStringLiteral("tmppc"),
            {textField("cuenta", 10), textField("nombre", 30), textField("rnf", 1)},
            QStringLiteral("aa"),
            true,
            QStringLiteral("cuenta"),
            {{QStringLiteral("Cuenta"), QStringLiteral("cuenta"), 100},
             {QStringLiteral("Nombre"), QStringLiteral("nombre"), 300},
             {QStringLiteral("Tipo"), QStringLiteral("rnf"), 30}}};
}

// Fills the catalogue one family at a time. Variants start as a copy of a finished family and then
// override some members, so order matters: a copy holds what the source had at that moment, and a
// later change to the source does not reach it.
std::map<QString, Family> buildCatalogue() {
    std::map<QString, Family> families;
    // Takes the family by value, so the caller's variable stays intact and can still be copied
    // into a variant after add(). emplace keeps the first entry when a name is already present, so
    // a second family with the same name would be dropped without notice.
    auto add = [&families](Family family) { families.emplace(family.name, std::move(family)); };

    // Business units.
    const Writes ccWrites{{&app<&S::W_CC>, QStringLiteral("codigo")},
                          {&app<&S::P_CC>, QStringLiteral("nom")}};
    // Slot "0" writes to W_CC, "1" to W_CC1 and so on; any slot not matched by the first four, "4"
    // for example, falls to W_CC4. The empty key of the last entry only fills its place.
    const auto ccSlots = bySlot({{"0", &app<&S::W_CC>},
                                 {"1", &app<&S::W_CC1>},
                                 {"2", &app<&S::W_CC2>},
                                 {"3", &app<&S::W_CC3>},
                                 {"", &app<&S::W_CC4>}},
                                QStringLiteral("codigo"));
    // The accept test looks at the code stored in the row and not at what was typed, so a
    // first-level unit is refused even when its code was entered exactly.
    const RowTest secondLevelRow = [](const xbase::WorkArea& row, const Call&) {
        return secondLevel(row.text("codigo"));
    };
    // The lookups that take only second-level units list only those, and a pick is taken at once.
    const RowTest secondLevelListed = [](const xbase::WorkArea& row, const Call&) {
        return secondLevel(row.text("codigo")) &&
               (appState().WLARGO == 0 || beginsWithTyped(row, QStringLiteral("codigo")));
    };
    Family cc;
    cc.name = QStringLiteral("HELPCC");
    cc.rowsName = QStringLiteral("unidades de negocio");
    cc.master = QStringLiteral("zep_cc");
    cc.codeColumn = QStringLiteral("codigo");
    // The chained assignment gives both members their own copy of the same function, so a variant
    // can replace one and keep the other.
    cc.hitWrites = cc.pickWrites = fixed(ccWrites);
    cc.listed = blankAllElsePrefix(QStringLiteral("codigo"));
    cc.list = simpleList("tmpvcc", "codigo", 10, "nom", 30);
    cc.redrawField = true;
    cc.resultAfterList = true;
    add(cc);

    // Inherits the table, the writes, the list layout and redrawField from HELPCC. The changes
    // limit it to second-level units, both when accepting a code and when listing rows.
    Family cc2 = cc;
    cc2.name = QStringLiteral("HELPCC2");
    cc2.accepts = secondLevelRow;
    cc2.listed = secondLevelListed;
    cc2.resultAfterList = false;
    cc2.pickAccepts = true;
    add(cc2);

    // Without a label: the unit's code alone, into the slot's field.
    Family ccs = cc2;
    ccs.name = QStringLiteral("HELPCCS");
    ccs.hitWrites = ccs.pickWrites = ccSlots;
    ccs.redrawField = false;
    add(ccs);

    // Same behaviour as HELPCCS under a second name, so a change made to ccs above applies to
    // both, while one made after this copy would not.
    Family ccs0 = ccs;
    ccs0.name = QStringLiteral("HELP0CCS");
    add(ccs0);

    // Document types.
    Family td;
    td.name = QStringLiteral("HELPTD");
    td.rowsName = QStringLiteral("tipos de documento");
    td.master = QStringLiteral("zep_td");
    td.codeColumn = QStringLiteral("td");
    td.hitWrites = td.pickWrites =
        fixed({{&app<&S::W_DOC>, QStringLiteral("td")}, {&app<&S::R_TD>, QStringLiteral("doc")}});
    td.list = simpleList("tmptd", "td", 2, "doc", 30);
    add(td);

    // Only hitWrites is replaced. pickWrites is still the one copied from HELPTD, so a pick from
    // the list also writes the description to R_TD, while a direct hit writes the code alone.
    Family td2 = td;
    td2.name = QStringLiteral("HELPTD2");
    td2.hitWrites = fixed({{&app<&S::W_DOC>, QStringLiteral("td")}});
    add(td2);

    Family td3 = td;
    td3.name = QStringLiteral("HELPTD3");
    // The same td value goes into two state fields, WRTDOC and CRTDOC. The pick version adds the
    // description in R_TD, which a direct hit leaves as it was.
    td3.hitWrites =
        fixed({{&app<&S::WRTDOC>, QStringLiteral("td")}, {&app<&S::CRTDOC>, QStringLiteral("td")}});
    td3.pickWrites = fixed({{&app<&S::R_TD>, QStringLiteral("doc")},
                            {&app<&S::WRTDOC>, QStringLiteral("td")},
                            {&app<&S::CRTDOC>, QStringLiteral("td")}});
    // Captures nothing and reads ODESCTA when it runs, so it acts on whichever control is
    // registered then and not on one known when the catalogue was built.
    td3.afterDoubleClick = [] {
        QObject* control = appState().ODESCTA;
        // The label test comes first because a LookupLabel has its own refresh(); any other widget
        // just gets a repaint request. Both casts give null for a null pointer, so with no control
        // set nothing happens.
        if (auto* label = dynamic_cast<LookupLabel*>(control))
            label->refresh();
        else if (auto* widget = qobject_cast<QWidget*>(control))
            widget->update();
    };
    add(td3);

    Family td4 = td;
    td4.name = QStringLiteral("HELPTD4");
    td4.hitWrites = td4.pickWrites = fixed({{&app<&S::WRTDOC4>, QStringLiteral("td")}});
    add(td4);

    // Concepts and statement lines.
    Family icg;
    icg.name = QStringLiteral("HELPICG");
    icg.rowsName = QStringLiteral("conceptos");
    icg.master = QStringLiteral("zep_icg");
    icg.codeColumn = QStringLiteral("icg");
    // The description goes to R_TD, which the document types and HELPEPG use too. The field
    // therefore holds the text of whichever of these lookups wrote last.
    icg.hitWrites = icg.pickWrites =
        fixed({{&app<&S::W_ICG>, QStringLiteral("icg")}, {&app<&S::R_TD>, QStringLiteral("nombre")}});
    icg.list = simpleList("tmpicg", "icg", 4, "nombre", 30);
    add(icg);

    Family epg;
    epg.name = QStringLiteral("HELPEPG");
    epg.rowsName = QStringLiteral("líneas del balance");
    epg.master = QStringLiteral("zep_epg");
    epg.codeColumn = QStringLiteral("cuenta");
    epg.hitWrites = epg.pickWrites =
        fixed({{&app<&S::W_EPG>, QStringLiteral("cuenta")}, {&app<&S::R_TD>, QStringLiteral("nombre")}});
    epg.list = simpleList("tmpepg2", "cuenta", 4, "nombre", 30);
    add(epg);

    // Accounts by slot and by kind.
    Family plan2;
    plan2.name = QStringLiteral("HELPPLAN2");
    plan2.rowsName = QStringLiteral("cuentas");
    plan2.master = QStringLiteral("zep_plan");
    plan2.codeColumn = QStringLiteral("cuenta");
    // Needs bd "3" in every case. For the slots in planSlotTakesAny that is enough; for the others
    // cta must also be "S" or "B". With slot "1", a row with bd 3 and another cta is refused, but
    // with slot "5" it is accepted.
    plan2.accepts = [](const xbase::WorkArea& row, const Call& call) {
        return is(row, "bd", "3") &&
               (planSlotTakesAny(call.slot) || is(row, "cta", "S") || is(row, "cta", "B"));
    };
    plan2.listed = [](const xbase::WorkArea& row, const Call& call) {
        if (!is(row, "bd", "3"))
            return false;
        // The two branches narrow the list differently. Unrestricted slots show the accounts that
        // begin with the typed text, while the other slots show all S and B accounts and ignore
        // what was typed.
        return planSlotTakesAny(call.slot) ? beginsWithTyped(row, QStringLiteral("cuenta"))
                                           : is(row, "cta", "S") || is(row, "cta", "B");
    };
    // Slot n goes to W_PLAN1n, except slot "0", which goes to W_PLAN0. Slot "9" has no key of its
    // own and reaches W_PLAN19 as the default.
    plan2.hitWrites = plan2.pickWrites = bySlot({{"0", &app<&S::W_PLAN0>},
                                                 {"1", &app<&S::W_PLAN11>},
                                                 {"2", &app<&S::W_PLAN12>},
                                                 {"3", &app<&S::W_PLAN13>},
                                                 {"4", &app<&S::W_PLAN14>},
                                                 {"5", &app<&S::W_PLAN15>},
                                                 {"6", &app<&S::W_PLAN16>},
                                                 {"7", &app<&S::W_PLAN17>},
                                                 {"8", &app<&S::W_PLAN18>},
                                                 {"", &app<&S::W_PLAN19>}},
                                                QStringLiteral("cuenta"));
    plan2.list = accountList();
    add(plan2);

    // Keeps the table, code column and account list of HELPPLAN2. The row tests now depend on
    // call.kind instead of call.slot, so both tests and the writes must be replaced together.
    Family plan3 = plan2;
    plan3.name = QStringLiteral("HELPPLAN3");
    plan3.accepts = [](const xbase::WorkArea& row, const Call& call) { return plan3Passes(row, call.kind); };
    plan3.listed = [](const xbase::WorkArea& row, const Call& call) {
        // For kinds 1 to 3 the list shows every account of that kind, whatever was typed. Any
        // other kind lists the bd "3" accounts that begin with the typed text, although acceptance
        // asks only for bd "3".
        if (argIs(call.kind, "1") || argIs(call.kind, "2") || argIs(call.kind, "3"))
            return plan3Passes(row, call.kind);
        return is(row, "bd", "3") && beginsWithTyped(row, QStringLiteral("cuenta"));
    };
    plan3.hitWrites = plan3.pickWrites = fixed({{&app<&S::W_PLAN11>, QStringLiteral("cuenta")}});
    add(plan3);

    // Voucher origins.
    Family to;
    to.name = QStringLiteral("HELPTO");
    to.rowsName = QStringLiteral("orígenes");
    to.master = QStringLiteral("zep_to");
    to.codeColumn = QStringLiteral("tov");
    to.hitWrites = to.pickWrites =
        fixed({{&app<&S::W_TO>, QStringLiteral("tov")}, {&app<&S::P_TO>, QStringLiteral("origen")}});
    to.list = simpleList("tmpto", "tov", 2, "origen", 30);
    add(to);

    // Takes everything from HELPTO except the writes: the code goes to the field chosen by the
    // slot, and the description is not written, so P_TO keeps its earlier text.
    Family to2 = to;
    to2.name = QStringLiteral("HELPTO2");
    to2.hitWrites = to2.pickWrites = bySlot({{"1", &app<&S::W_ORIGEN1>},
                                             {"2", &app<&S::W_ORIGEN2>},
                                             {"3", &app<&S::W_ORIGEN3>},
                                             {"4", &app<&S::W_ORIGEN4>},
                                             {"", &app<&S::W_ORIGEN5>}},
                                            QStringLiteral("tov"));
    add(to2);

    // Budget units.
    Family pre1;
    pre1.name = QStringLiteral("HELPPRE1");
    pre1.rowsName = QStringLiteral("unidades de presupuesto");
    pre1.master = QStringLiteral("zep_pre1");
    pre1.codeColumn = QStringLiteral("codigo");
    pre1.hitWrites = pre1.pickWrites =
        fixed({{&app<&S::W_PRE>, QStringLiteral("codigo")}, {&app<&S::P_PRE>, QStringLiteral("nom")}});
    pre1.list = simpleList("tmpvPre1", "codigo", 4, "nom", 30);
    add(pre1);

    // Searches the same table as HELPPRE1 but writes only the code, leaving P_PRE untouched. Its
    // list has a two-character code field where HELPPRE1 has four, and it goes into tmpvPre.
    Family prex = pre1;
    prex.name = QStringLiteral("HELPPREX");
    prex.hitWrites = prex.pickWrites = fixed({{&app<&S::W_PRE>, QStringLiteral("codigo")}});
    prex.list = simpleList("tmpvPre", "codigo", 2, "nom", 30);
    add(prex);

    // Budget items: the unit followed by the item. A code without a third character lists the budget units.
    Family pre;
    pre.name = QStringLiteral("HELPPRE");
    pre.rowsName = QStringLiteral("partidas de presupuesto");
    pre.master = QStringLiteral("zep_pre");
    // The code is an expression joining two columns. With ccosto "01" and codigo "0203" the full
    // code is "010203", so a third character means that an item has been started. That is what
    // secondLevel tests in the closures below.
    pre.codeColumn = QStringLiteral("ccosto+codigo");
    pre.hitWrites = pre.pickWrites = fixed(
        {{&app<&S::W_PRE>, QStringLiteral("ccosto+codigo")}, {&app<&S::P_PRE>, QStringLiteral("nombre")}});
    // Chooses where the list rows come from: code "01" gives zep_pre1, while "010" gives an empty
    // name. shownFor below uses the same test, so the two must change together or the list would
    // show a column that its rows do not fill.
    pre.listMirror = [](const Call& call) {
        return secondLevel(call.code) ? QString() : QStringLiteral("zep_pre1");
    };
    // The units' rows of zep_pre whose two-character unit begins with the typed text.
    pre.listed = [](const xbase::WorkArea& row, const Call&) {
        const AppState& state = appState();
        // The length is checked first, so with WLARGO at 3 or more no row passes. The prefix is
        // compared with ccosto alone, so WWCTA "0" matches units "01" and "02" alike.
        return state.WLARGO <= 2 && text::beginsWithText(row.text("ccosto"), state.WWCTA);
    };
    // Holds both nombre and nom because the rows can come from either of two tables: items carry
    // their description in nombre, budget units in nom.
    pre.list = {
        QStringLiteral("tmpvPre"),
        {textField("ccosto", 2), textField("codigo", 6), textField("nombre", 30), textField("nom", 30)},
        QStringLiteral("aa"),
        false,
        QStringLiteral("codigo"),
        codeAndName(QStringLiteral("codigo"), QStringLiteral("nombre"))};
    // Chooses the source of the name column for each call: nom while the code is still at unit
    // level, nombre once it has a third character. The heading stays the same, since codeAndName
    // fixes it.
    pre.shownFor = [](const Call& call) {
        return codeAndName(QStringLiteral("codigo"),
                           secondLevel(call.code) ? QStringLiteral("nombre") : QStringLiteral("nom"));
    };
    add(pre);

    // Inherits the item and unit switching of HELPPRE unchanged. Only the target differs: the
    // joined code goes to the slot's field and P_PRE is not written.
    Family pres = pre;
    pres.name = QStringLiteral("HELPPRES");
    pres.hitWrites = pres.pickWrites = bySlot({{"0", &app<&S::W_PRE>},
                                               {"1", &app<&S::W_PRE1>},
                                               {"2", &app<&S::W_PRE2>},
                                               {"3", &app<&S::W_PRE3>},
                                               {"", &app<&S::W_PRE4>}},
                                              QStringLiteral("ccosto+codigo"));
    add(pres);

    // Balance-sheet lines, read from the books: zep_fb for format "1", zep_fb2 for any other.
    Family fb;
    // Unlike the other families, this one sets no master and supplies a query instead.
    fb.name = QStringLiteral("HELPFB");
    fb.rowsName = QStringLiteral("líneas del balance");
    fb.codeColumn = QStringLiteral("cuenta");
    // The test is case-sensitive: "R10" qualifies and "r10" does not. An empty code does not
    // qualify either.
    fb.acceptAtOnce = [](const Call& call) { return call.code.startsWith(QLatin1Char('R')); };
    fb.query = [](const Call& call) {
        // A table name cannot be a bound parameter in SQL, so it is chosen from two fixed names
        // and joined into the text. The format given to HELPFB arrives here as call.kind.
        const QString table = argIs(call.kind, "1") ? QStringLiteral("zep_fb") : QStringLiteral("zep_fb2");
        // The typed prefix travels as a bound value. The ESCAPE clause names a single backslash,
        // doubled here for the C++ literal, and it must agree with the character likePrefix puts
        // before wildcards; otherwise a typed % or _ would not be matched literally.
        return sql::Statement{QStringLiteral("SELECT cuenta, nombre FROM ") + table +
                                  QStringLiteral(" WHERE cuenta LIKE ? ESCAPE '\\'"),
                              {sql::likePrefix(appState().WWCTA)}};
    };
    fb.hitWrites = fb.pickWrites =
        fixed({{&app<&S::W_FB>, QStringLiteral("cuenta")}, {&app<&S::P_FB>, QStringLiteral("nombre")}});
    fb.list = simpleList("tmpfb", "cuenta", 4, "nombre", 30);
    add(fb);

    // Standard entries: the entry kind, and the description of its first line.
    Family atipo;
    atipo.name = QStringLiteral("HELPATIPO");
    atipo.rowsName = QStringLiteral("asientos tipo");
    atipo.master = QStringLiteral("zep_atc");
    atipo.codeColumn = QStringLiteral("atipo");
    atipo.hitWrites = atipo.pickWrites = fixed({{&app<&S::W_ATIPO>, QStringLiteral("atipo")}});
    // A second table, matched on the same atipo column, supplies glosa for W_GLOSA. It is set
    // apart from hitWrites because those writes read their columns from the family's own table.
    atipo.alsoOnHit = SecondMaster{
        QStringLiteral("zep_atd"), QStringLiteral("atipo"), {{&app<&S::W_GLOSA>, QStringLiteral("glosa")}}};
    atipo.list = {QStringLiteral("tmpatc"), {textField("atipo", 20)},
                  QStringLiteral("aa"),     false,
                  QStringLiteral("atipo"),  {{QStringLiteral("Nombre"), QStringLiteral("atipo"), 200}}};
    atipo.look = {QStringLiteral("Selecion de Asiento"), 40, QSize(100, 100)};
    add(atipo);

    // Cash-flow and equity-statement lines.
    Family fe;
    fe.name = QStringLiteral("HELPFE");
    fe.rowsName = QStringLiteral("líneas del flujo de caja");
    fe.master = QStringLiteral("zep_fe");
    fe.codeColumn = QStringLiteral("cuenta");
    fe.upperCode = true;
    fe.hitWrites = fe.pickWrites =
        fixed({{&app<&S::W_FE>, QStringLiteral("cuenta")}, {&app<&S::P_FE>, QStringLiteral("nombre")}});
    fe.listed = [](const xbase::WorkArea& row, const Call&) {
        if (appState().WLARGO > 0)
            return beginsWithTyped(row, QStringLiteral("cuenta"));
        const QString first = row.text("cuenta").left(1);
        return first == QLatin1String("O") || first == QLatin1String("I") || first == QLatin1String("F");
    };
    fe.list = simpleList("tmpvFe", "cuenta", 4, "nombre", 30);
    add(fe);

    Family ecpn;
    ecpn.name = QStringLiteral("HELPECPN");
    ecpn.rowsName = QStringLiteral("líneas del estado de cambios en el patrimonio");
    ecpn.master = QStringLiteral("zep_ecpn");
    ecpn.codeColumn = QStringLiteral("codigo");
    // Writes into W_FE and P_FE, the same fields as the cash-flow lookup, so a caller must read
    // them before running the other one.
    ecpn.hitWrites = ecpn.pickWrites =
        fixed({{&app<&S::W_FE>, QStringLiteral("codigo")}, {&app<&S::P_FE>, QStringLiteral("descri")}});
    // The list shows only codes beginning with a capital N and does not look at the typed text.
    ecpn.listed = [](const xbase::WorkArea& row, const Call&) { return row.text("codigo").startsWith(u'N'); };
    ecpn.list = simpleList("tmpvFe", "codigo", 4, "descri", 30);
    add(ecpn);

    // Salesmen, zones, payment means.
    Family vend;
    vend.name = QStringLiteral("HELPVEND");
    vend.rowsName = QStringLiteral("vendedores");
    vend.master = QStringLiteral("zep_vend");
    vend.codeColumn = QStringLiteral("codigo");
    vend.upperCode = true;
    vend.hitWrites = vend.pickWrites = fixed({{&app<&S::W_VEND>, QStringLiteral("codigo")}});
    vend.listed = blankAllElsePrefix(QStringLiteral("codigo"));
    vend.list = simpleList("tmpvend", "codigo", 4, "des", 30);
    add(vend);

    // Keeps the salesmen's code column, upperCode and prefix rule. This works because both tables
    // name their code codigo, which the inherited row test has captured by name.
    Family zona = vend;
    zona.name = QStringLiteral("HELPZONA");
    zona.rowsName = QStringLiteral("zonas");
    zona.master = QStringLiteral("zep_zona");
    zona.hitWrites = zona.pickWrites = fixed({{&app<&S::W_ZONA>, QStringLiteral("codigo")}});
    zona.list = simpleList("tmpzona", "codigo", 4, "des", 30);
    add(zona);

    Family pago;
    pago.name = QStringLiteral("HELPPAGO");
    pago.rowsName = QStringLiteral("medios de pago");
    pago.master = QStringLiteral("zep_pago");
    pago.codeColumn = QStringLiteral("codigo");
    pago.hitWrites = pago.pickWrites = fixed({{&app<&S::W_MPAGO>, QStringLiteral("codigo")}});
    pago.list = simpleList("tmppago2", "codigo", 3, "nombre", 30);
    add(pago);

    // Fixed assets.
    Family af;
    af.name = QStringLiteral("HELPAF");
    af.rowsName = QStringLiteral("activos fijos");
    af.master = QStringLiteral("zep_af");
    af.codeColumn = QStringLiteral("acodigo");
    // The targets are CAACODIGO and CAADESCRI. The list reuses the name tmpvcc, as the business
    // units do, but with its own columns and a 24-character code.
    af.hitWrites = af.pickWrites = fixed(
        {{&app<&S::CAACODIGO>, QStringLiteral("acodigo")}, {&app<&S::CAADESCRI>, QStringLiteral("adescri")}});
    af.listed = blankAllElsePrefix(QStringLiteral("acodigo"));
    af.list = simpleList("tmpvcc", "acodigo", 24, "adescri", 40);
    af.redrawField = true;
    af.resultAfterList = true;
    add(af);

    return families;
}

// The single route from the public functions to the engine. The order of the optional arguments
// matters: kind comes before slot and both are strings, so a slot passed one place too early would
// compile and silently act as a kind.
bool run(const char* name, const QString& code, LookupLabel* label = nullptr, LookupField* field = nullptr,
         const QString& kind = {}, const QString& slot = {}) {
    Call call;
    call.code = code;
    call.label = label;
    call.field = field;
    call.kind = kind;
    call.slot = slot;
    // The result is dereferenced without a test, so the name must be one that buildCatalogue adds.
    // A new public function therefore needs its family registered first.
    return runLookup(*catalogueFamily(QString::fromLatin1(name)), call);
}

} // namespace

const Family* catalogueFamily(QStringView name) {
    // Built on the first call and kept until the program ends; C++ makes that initialisation
    // happen once even with several threads. The map does not change afterwards, so the returned
    // pointers stay valid.
    static const std::map<QString, Family> families = buildCatalogue();
    // The argument is upper-cased but the keys are not, so each family name must be written in
    // capitals to be found. "helpcc" finds HELPCC, and an unknown name gives null.
    const auto it = families.find(name.toString().toUpper());
    return it == families.end() ? nullptr : &it->second;
}

bool HELPCC(const QString& code, LookupLabel* label, LookupField* field) {
    return run("HELPCC", code, label, field);
}
// Passes an empty kind to reach the slot parameter. With no label or field, the outcome is seen
// only in the state field the slot selects and in the return value.
bool HELP0CCS(const QString& code, const QString& slot) {
    return run("HELP0CCS", code, nullptr, nullptr, {}, slot);
}
bool HELPCCS(const QString& code, const QString& slot) {
    return run("HELPCCS", code, nullptr, nullptr, {}, slot);
}
bool HELPCC2(const QString& code, LookupLabel* label, LookupField* field) {
    return run("HELPCC2", code, label, field);
}
bool HELPTD(const QString& code, LookupLabel* label) {
    return run("HELPTD", code, label);
}
bool HELPTD2(const QString& code) {
    return run("HELPTD2", code);
}
bool HELPTD3(const QString& code) {
    return run("HELPTD3", code);
}
bool HELPTD4(const QString& code) {
    return run("HELPTD4", code);
}
bool HELPICG(const QString& code, LookupLabel* label) {
    return run("HELPICG", code, label);
}
bool HELPEPG(const QString& code, LookupLabel* label) {
    return run("HELPEPG", code, label);
}
bool HELPPLAN2(const QString& code, const QString& slot) {
    return run("HELPPLAN2", code, nullptr, nullptr, {}, slot);
}
// Here the last argument is a kind, so it goes in the fifth place of run() and the slot stays
// empty. HELPPLAN2 above does the opposite.
bool HELPPLAN3(const QString& code, const QString& kind) {
    return run("HELPPLAN3", code, nullptr, nullptr, kind);
}
bool HELPTO(const QString& code, LookupLabel* label) {
    return run("HELPTO", code, label);
}
bool HELPTO2(const QString& code, const QString& slot) {
    return run("HELPTO2", code, nullptr, nullptr, {}, slot);
}
bool HELPPRE1(const QString& code, LookupLabel* label) {
    return run("HELPPRE1", code, label);
}
bool HELPPRE(const QString& code, LookupLabel* label) {
    return run("HELPPRE", code, label);
}
bool HELPPRES(const QString& code, const QString& slot) {
    return run("HELPPRES", code, nullptr, nullptr, {}, slot);
}
// The format travels as the call's kind, which the family's query reads to choose the table: "1"
// searches zep_fb, and anything else searches zep_fb2.
bool HELPFB(const QString& code, LookupLabel* label, const QString& format) {
    return run("HELPFB", code, label, nullptr, format);
}
bool HELPATIPO(const QString& code, LookupLabel* label) {
    return run("HELPATIPO", code, label);
}
bool HELPPREX(const QString& code) {
    return run("HELPPREX", code);
}
bool HELPFE(const QString& code, LookupLabel* label) {
    return run("HELPFE", code, label);
}
bool HELPECPN(const QString& code, LookupLabel* label) {
    return run("HELPECPN", code, label);
}
bool HELPVEND(const QString& code) {
    return run("HELPVEND", code);
}
bool HELPZONA(const QString& code) {
    return run("HELPZONA", code);
}
bool HELPPAGO(const QString& code) {
    return run("HELPPAGO", code);
}
bool HELPAF(const QString& code, LookupLabel* label, LookupField* field) {
    return run("HELPAF", code, label, field);
}

void AYUDAS() {}

} // namespace tandoril::lookups
