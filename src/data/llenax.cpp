/*
 * Refills the local mirror tables from the company database. Most loaders only hand a constant
 * Loader, with table, tags, query and fields, to load(), which runs it through CSQL, OpenMirror
 * and appendRows, with an optional hook for computed fields. LLENAXPLAN3 and LLENAXPLAN5 assemble
 * their query at run time and drive the same pieces themselves, opening the mirror before they
 * query. Rows travel through the shared record sets of the application state (ODBF, or ODBF2 for
 * the second company), so a load replaces what those held. Errors of the local tables end in a
 * message and false.
 */
#include "data/llenax.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/openingbalance.h"
#include "platform/gui/msgbox.h"
#include "platform/sql/sqltext.h"
#include "platform/text/collation.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QStringList>
#include <vector>

namespace tandoril::data {
namespace {

using sql::RecordSet;
using xbase::FieldType;
using xbase::WorkArea;
using xbase::Workspace;

struct Tag {
    QString name;
    QString expression;
};

struct Mirror {
    QString table;
    QString alias;
    std::vector<Tag> tags;
};

// Fills the fields of the current mirror row from the current row of the record set.
using RowHook = std::function<void(WorkArea&, const RecordSet&)>;

// The alias a loader works under when a window already holds the mirror's own alias.
const QString kLoaderAlias = QStringLiteral("llenax");

QString mirrorPath(const Mirror& mirror) {
    return QDir(appState().RUTA).filePath(mirror.table);
}

void throwAppendFailed(const WorkArea& area) {
    throw xbase::Error(
        QStringLiteral("No se pueden agregar registros a la tabla %1: otro programa la tiene bloqueada.")
            .arg(area.path()));
}

// The mirror open for its load: finish() closes it and writes it; a load that fails on the way closes it
// all the same.
class OpenMirror {
public:
    explicit OpenMirror(const Mirror& mirror) : m_workspace(Workspace::instance()) {
        try {
            open(mirror);
        } catch (...) {
            // A constructor that throws gets no destructor call, so a handle opened halfway must
            // be closed here or its alias would stay taken in the workspace.
            closeQuietly();
            throw;
        }
    }
    ~OpenMirror() { closeQuietly(); }
    OpenMirror(const OpenMirror&) = delete;
    OpenMirror& operator=(const OpenMirror&) = delete;

    WorkArea& area() { return *m_area; }
    // Closes the mirror, writing its rows; Error when that fails.
    void finish() {
        const QString alias = m_alias;
        // The alias is forgotten before the close: if close throws, the destructor then finds
        // nothing to close and does not try a second time. The error itself goes on to the loader,
        // because rows that were not written must give false.
        m_alias.clear();
        m_workspace.close(alias);
    }

private:
    // Empties the mirror and makes its tags, then opens it shared with its index file. When a window holds
    // the mirror open, it is emptied in place instead: its rows flagged deleted under a handle of its own.
    void open(const Mirror& mirror) {
        const QString path = mirrorPath(mirror);
        // The exclusive route is tried only while the alias is free, since emptyExclusively needs
        // that alias for itself. It leaves the file closed, so the table is opened again here,
        // shared and with the freshly made tags in its index file.
        if (m_workspace.find(mirror.alias) == nullptr && emptyExclusively(mirror, path)) {
            m_area = &m_workspace.use(path, mirror.alias, xbase::OpenOptions::withIndexes({path}));
            m_alias = mirror.alias;
            return;
        }
        const QString alias = m_workspace.find(mirror.alias) == nullptr ? mirror.alias : kLoaderAlias;
        m_area = &m_workspace.use(path, alias, {xbase::Share::Shared});
        m_alias = alias;
        // Counting record numbers reaches every physical row, whatever order is set. Flagged rows
        // stay in the file, so with 40 old rows and 30 new ones the table ends at 70 records, 40
        // of them flagged.
        for (std::uint32_t recno = 1; recno <= m_area->recCount(); ++recno) {
            m_area->goTo(recno);
            if (!m_area->isDeleted())
                m_area->deleteRow();
        }
        makeTags(*m_area, mirror, path);
    }

    // Opened exclusively, emptied, the tags made and closed; false when another handle has the file open.
    bool emptyExclusively(const Mirror& mirror, const QString& path) {
        WorkArea* area = nullptr;
        try {
            area = &m_workspace.use(path, mirror.alias, {xbase::Share::Exclusive});
        } catch (const xbase::Error&) {
            return false; // held open (or missing: the shared open says so)
        }
        // Recorded before the zap, so that an error in zap or createTag lets the constructor's
        // handler close the exclusive handle; left open, it would shut out other users of the
        // file.
        m_alias = mirror.alias;
        area->zap();
        makeTags(*area, mirror, path);
        m_workspace.close(m_alias);
        m_alias.clear();
        return true;
    }

    void closeQuietly() noexcept {
        try {
            if (!m_alias.isEmpty())
                m_workspace.close(m_alias);
        } catch (...) {
        }
        m_alias.clear();
    }

    static void makeTags(WorkArea& area, const Mirror& mirror, const QString& path) {
        for (const Tag& tag : mirror.tags)
            area.createTag(path, tag.name, tag.expression);
    }

    Workspace& m_workspace;
    WorkArea* m_area = nullptr;
    QString m_alias;
};

// One field of the mirror filled from one column of the record set.
struct Copy {
    int column;
    int field;
    FieldType type;
};

// "field" is filled from the column of the same name, "field=column" from another column.
std::vector<Copy> copiesFor(const WorkArea& area, const RecordSet& rows, const QStringList& fields) {
    // Positions are looked up once for the load, not once for each row. A field the mirror lacks
    // is an error; a column the record set lacks is just passed over, and the appended rows keep
    // whatever the append put in that field.
    std::vector<Copy> copies;
    for (const QString& entry : fields) {
        const QString field = entry.section(u'=', 0, 0);
        const QString column = entry.contains(u'=') ? entry.section(u'=', 1) : field;
        const int position = area.fieldPos(field);
        const int index = rows.columnIndex(column);
        if (position == 0)
            throw xbase::Error(QStringLiteral("La tabla %1 no tiene el campo %2.").arg(area.path(), field));
        // Field positions count from 1, with 0 for not found, while columns and the fields()
        // vector count from 0: position 3 is fields()[2].
        if (index >= 0)
            copies.push_back({index, position, area.fields()[static_cast<std::size_t>(position - 1)].type});
    }
    return copies;
}

void store(WorkArea& area, const Copy& copy, const sql::Value& value) {
    switch (copy.type) {
    case FieldType::Numeric:
        area.setNumber(copy.field, value.numberOr(0));
        break;
    case FieldType::Date:
        area.setDate(copy.field, value.isNull() ? QDate() : value.toDate());
        break;
    case FieldType::Logical:
        // Only text that begins with a capital T is true: "T" and "True" are, "t" and "1" are not.
        area.setLogical(copy.field, !value.isNull() && value.toString().trimmed().startsWith(u'T'));
        break;
    case FieldType::Character:
        area.setText(copy.field, value.textOr(QString()));
        break;
    }
}

// Step 7 of every loader: one appended row per record, the record set left at its end.
void appendRows(WorkArea& area, RecordSet& rows, const QStringList& fields, const RowHook& hook) {
    const std::vector<Copy> copies = copiesFor(area, rows, fields);
    // The loop starts at the record set's present cursor and does not go to the top first, so the
    // caller must pass a set that was just queried.
    for (; !rows.Eof(); rows.MoveNext()) {
        if (!area.tryAppend())
            throwAppendFailed(area);
        for (const Copy& copy : copies)
            store(area, copy, rows.value(rows.cursor(), copy.column));
        // The hook comes after the plain copies, so it can overwrite them, and runs while the
        // cursor still stands on this record.
        if (hook)
            hook(area, rows);
    }
}

void reportLocalFailure(const xbase::Error& error) {
    gui::MsgStop(error.message());
}

// Builds a select list with two-digit months: the stem debe from 0 to 13 gives debe00,debe01 and
// so on to debe13, without a comma at either end.
QString columnRun(const QString& stem, int first, int last) {
    QStringList names;
    for (int month = first; month <= last; ++month)
        names << stem + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    return names.join(u',');
}

// The concept group of a concept code, by its first character.
QString conceptGroup(const QString& code) {
    // An empty code is read as a blank and falls into the default, together with 8, 9 and letters.
    // Short names are padded with blanks to eight characters.
    switch (code.isEmpty() ? u' ' : code.front().unicode()) {
    case u'1':
        return QStringLiteral("FondFijo");
    case u'2':
        return QStringLiteral("Bancos  ");
    case u'3':
        return QStringLiteral("InvFinan");
    case u'4':
        return QStringLiteral("InvNoFin");
    case u'5':
        return QStringLiteral("CxCobrar");
    case u'6':
        return QStringLiteral("CxPagar ");
    case u'7':
        return QStringLiteral("Ingresos");
    default:
        return QStringLiteral("Gastos  ");
    }
}

// The company list row whose description equals CRUTAP2; the list's current row comes back after.
struct CompanyRow {
    QString servidor, datos, usuario, clave;
};

std::optional<CompanyRow> findSecondCompany() {
    WorkArea* list = Workspace::instance().find(u"emp");
    if (list == nullptr)
        return std::nullopt;
    // 0 stands for a list already at its end, as record numbers start at 1; going back then means
    // the position after the last row, so 13 for a list of 12.
    const std::uint32_t previous = list->eof() ? 0 : list->recNo();
    for (list->goTop(); !list->eof(); list->skip()) {
        if (text::textEquals(list->text("des"), appState().CRUTAP2)) {
            CompanyRow row{list->text("servidor").trimmed(), list->text("datos").trimmed(),
                           list->text("usuario").trimmed(), list->text("clave").trimmed()};
            list->goTo(previous == 0 ? list->recCount() + 1 : previous);
            return row;
        }
    }
    return std::nullopt;
}

// The loaders of the common pattern: the mirror, its alias and tags ("name:key", separated by ";"), the
// statement as it is sent, and the fields filled ("field" from the column of its name, "field=column" from
// another one).
struct Loader {
    const char* table;
    const char* alias;
    const char* tags;
    const char* query;
    const char* fields;
};

const Loader kTd{"zep_td", "td", "td1:td", "SELECT td,doc FROM  zep_td ", "td,doc"};
const Loader kCc{"zep_cc", "cc", "cc1:codigo",
                 "SELECT codigo ,nom,tdebe,thaber FROM  zep_cc order by codigo ", "codigo,nom,tdebe,thaber"};
// The entry total=wtotal fills the mirror's field total from the computed column wtotal. An
// account with 100 in debe01 and 40 in haber03 gives 140: debit and credit are added, not netted,
// so an account whose two sides cancel still shows movement.
const Loader kPlan{
    "zep_plan", "plan", "plan1:cuenta;plan2:bd",
    // A month the books left NULL counts as 0, else the whole total would be NULL.
    "SELECT  coalesce(debe01,0)+coalesce(debe02,0)+coalesce(debe03,0)+coalesce(debe04,0)+coalesce(debe05,0)+"
    "coalesce(debe06,0)+coalesce(debe07,0)+coalesce(debe08,0)+coalesce(debe09,0)+coalesce(debe10,0)+"
    "coalesce(debe11,0)+coalesce(debe12,0)+coalesce(haber01,0)+coalesce(haber02,0)+coalesce(haber03,0)+"
    "coalesce(haber04,0)+coalesce(haber05,0)+coalesce(haber06,0)+coalesce(haber07,0)+coalesce(haber08,0)+"
    "coalesce(haber09,0)+coalesce(haber10,0)+coalesce(haber11,0)+coalesce(haber12,0) as wtotal,  "
    "cuenta,cuenta2,nombre,bd,rnf,cta,tdebe,thaber,sd,bbanco,bmoneda,bctacte,"
    "cru,bancoef,bancomo,icg,epg FROM  zep_plan  order by cuenta ",
    "cuenta,cuenta2,nombre,bd,rnf,cta,tdebe,thaber,sd,bbanco,bmoneda,bctacte,bancoef,bancomo,cru,icg,"
    "epg,total=wtotal"};
const Loader kIcg{"zep_icg", "icg", "icg1:icg", "SELECT icg,nombre FROM  zep_icg ", "icg,nombre"};
const Loader kEpg{"zep_epg", "epg", "epg:cuenta", "SELECT cuenta ,nombre,cta3 FROM  zep_epg ",
                  "cuenta,nombre,cta3"};
const Loader kEcpn{"zep_ecpn", "ecpn", "ecpn1:codigo",
                   "SELECT codigo,descri,sbs FROM  zep_ecpn order by codigo", "codigo,descri,sbs"};
const Loader kPre1{"zep_pre1", "pre1", "pre1:codigo", "SELECT codigo ,nom FROM  zep_pre1  order by codigo ",
                   "codigo,nom"};
const Loader kPre{
    "zep_pre", "pre", "pre11:ccosto+codigo",
    "SELECT ccosto,codigo ,nombre,pre01,pre02,pre03,pre04,pre05,pre06,pre07,pre08,pre09,pre10,pre11,"
    "pre12 FROM  zep_pre order by ccosto,codigo ",
    "ccosto,codigo,nombre,pre01,pre02,pre03,pre04,pre05,pre06,pre07,pre08,pre09,pre10,pre11,pre12"};
const Loader kPc{
    "zep_pc", "pc", "pc1:rut;pc2:upper(rs)",
    "SELECT rut,codigo,rs,nom1,nom2,ape1,ape2,tipo,di,fax,fono,ciudad,aten,arut,ars,adi,fax,afono,vend,"
    "zona,pnj,bcotp,bcocta,bctacte,campo FROM  zep_pc ",
    "rut,codigo,rs,nom1,nom2,ape1,ape2,tipo,di,fax,fono,ciudad,aten,arut,ars,adi,afono,vend,zona,pnj,"
    "bcotp,bcocta,bctacte,campo"};
const Loader kPc2{
    "zep_pc", "pc", "pc1:rut;pc2:upper(rs)",
    "SELECT rut,codigo,rs,nom1,nom2,ape1,ape2,tipo,di,fax,fono,ciudad,aten,arut,ars,adi,fax,afono,"
    "vend,zona,pnj,bcotp,bcocta,bctacte,campo,tele2 FROM  zep_pc ",
    "rut,codigo,rs,nom1,nom2,ape1,ape2,tipo,di,fax,fono,ciudad,aten,arut,ars,adi,afono,vend,zona,pnj,"
    "bcotp,bcocta,bctacte,campo,tele2"};
const Loader kFb{"zep_fb", "fb", "fb11:cuenta;fb12:tc+cuenta",
                 "SELECT cuenta ,nombre,tc, cta2, cta3, sbs FROM  zep_fb ", "cuenta,nombre,tc,cta2,cta3,sbs"};
const Loader kFb2{"zep_fb2", "fb2", "fb21:cuenta;fb22:tc+cuenta",
                  "SELECT cuenta ,nombre,tc, cta2, cta3, sbs FROM  zep_fb2 ",
                  "cuenta,nombre,tc,cta2,cta3,sbs"};
const Loader kAtc{"zep_atc", "atc", "atc1:atipo", "SELECT atipo FROM  zep_atc ", "atipo"};
const Loader kTc{"zep_tc", "tc", "fecha:fecha", "SELECT fecha,tc,tv FROM  zep_tc ", "fecha,tc,tv"};

// Splits the tag text: plan1:cuenta;plan2:bd gives tag plan1 on cuenta and tag plan2 on bd. Only
// the first colon separates, so an expression may hold colons, but not a semicolon.
Mirror mirrorOf(const Loader& loader) {
    Mirror mirror{QString::fromLatin1(loader.table), QString::fromLatin1(loader.alias), {}};
    for (const QString& tag : QString::fromLatin1(loader.tags).split(u';'))
        mirror.tags.push_back({tag.section(u':', 0, 0), tag.section(u':', 1)});
    return mirror;
}

// The common pattern: the query, the mirror emptied with its tags, one row per record.
bool load(const Loader& loader, const RowHook& hook = {}) {
    // Declared first so that it is destroyed last: the area current before is selected again only
    // after the mirror has been closed.
    const xbase::SavedArea saved;
    // A failed query does not end the load. The mirror is still emptied and given its tags, so no
    // rows of an earlier load pass for current ones, and the false is kept for the return.
    const bool queried = CSQL(QString::fromLatin1(loader.query));
    try {
        OpenMirror open(mirrorOf(loader));
        appendRows(open.area(), appState().ODBF, QString::fromLatin1(loader.fields).split(u','), hook);
        open.finish();
    } catch (const xbase::Error& error) {
        reportLocalFailure(error);
        return false;
    }
    return queried;
}

} // namespace

bool LLENAXTD() {
    return load(kTd);
}

bool LLENAXCC() {
    return load(kCc);
}

bool LLENAXPLAN() {
    return load(kPlan);
}

bool LLENAXICG() {
    // ticg is no column of the query; it is worked out from icg, so a code 21 gives the Bancos
    // group and 85 gives Gastos.
    const auto group = [](WorkArea& area, const RecordSet& rows) {
        area.setText("ticg", conceptGroup(rows.Fields(u"icg").textOr(QString())));
    };
    return load(kIcg, group);
}

bool LLENAXEPG() {
    return load(kEpg);
}

bool LLENAXECPN() {
    return load(kEcpn);
}

bool LLENAXPRE1() {
    return load(kPre1);
}

bool LLENAXPRE() {
    return load(kPre);
}

bool LLENAXPC() {
    return load(kPc);
}

bool LLENAXPC2() {
    return load(kPc2);
}

bool LLENAXFB() {
    return load(kFb);
}

bool LLENAXFB2() {
    return load(kFb2);
}

bool LLENAXATC() {
    return load(kAtc);
}

bool LLENAXTC() {
    return load(kTc);
}

bool LLENAXPLAN3(const QString& currency) {
    const bool local = currency == QLatin1String("S");
    const Mirror mirror{QStringLiteral("zep_plan3"),
                        QStringLiteral("plan3"),
                        {{QStringLiteral("plan1"), QStringLiteral("cuenta")}}};
    // The amount columns of both currencies are selected, 56 in all, whichever currency is asked
    // for; the names in debit and credit then decide which are stored. The filter works on debe
    // and haber in either case.
    const QString query =
        QStringLiteral("SELECT cuenta,nombre,bd,rnf,icg,epg,") + columnRun(QStringLiteral("debe"), 0, 13) +
        u',' + columnRun(QStringLiteral("haber"), 0, 13) + u',' + columnRun(QStringLiteral("debed"), 0, 13) +
        u',' + columnRun(QStringLiteral("haberd"), 0, 13) + QStringLiteral(" FROM  zep_plan  where ") +
        sql::monthSum({QStringLiteral("debe"), QStringLiteral("haber")}, 0, 13) +
        QStringLiteral(">0 and bd='3' order by cuenta ");
    const QString debit = local ? QStringLiteral("debe") : QStringLiteral("debed");
    const QString credit = local ? QStringLiteral("haber") : QStringLiteral("haberd");
    const QString month = appState().W_MMES;

    const xbase::SavedArea saved;
    try {
        OpenMirror open(mirror);
        const bool queried = CSQL(query);
        const auto amounts = [&](WorkArea& area, const RecordSet& rows) {
            // These take no argument and give their result through A_DEBE and A_HABER, so they
            // must run for every row, while ODBF stands on it and before the two sums are read
            // below. appendRows moves ODBF itself, not a copy.
            if (local)
                CALCULO();
            else
                CALCULOD();
            const auto amount = [&rows](const QString& column) {
                return rows.columnIndex(column) < 0 ? Decimal() : rows.Fields(column).numberOr(0);
            };
            area.setNumber("debe00", amount(debit + QStringLiteral("00")));
            area.setNumber("haber00", amount(credit + QStringLiteral("00")));
            // The month's text is put behind the stem: with W_MMES 05 the local run reads debe05
            // and haber05, the other one debed05 and haberd05.
            area.setNumber("debe", amount(debit + month));
            area.setNumber("haber", amount(credit + month));
            area.setNumber("debeA", appState().A_DEBE);
            area.setNumber("haberA", appState().A_HABER);
        };
        appendRows(open.area(), appState().ODBF, QStringLiteral("cuenta,nombre,bd,rnf,icg,epg").split(u','),
                   amounts);
        open.finish();
        return queried;
    } catch (const xbase::Error& error) {
        reportLocalFailure(error);
        return false;
    }
}

bool LLENAXPLAN5(const CompanyListAccess& access) {
    const Mirror mirror{QStringLiteral("zep_plan5"),
                        QStringLiteral("plan5"),
                        {{QStringLiteral("plan1"), QStringLiteral("cuenta")}}};
    const xbase::SavedArea saved;
    try {
        // Emptied before the company is looked up, so that each early return below leaves no
        // accounts of an earlier load behind. The temporary is opened, finished and destroyed
        // within this statement, which frees the alias for the second opening.
        OpenMirror(mirror).finish();
    } catch (const xbase::Error& error) {
        reportLocalFailure(error);
        return false;
    }

    const std::optional<CompanyRow> row = findSecondCompany();
    if (!row) {
        gui::MsgAlert(QStringLiteral("No esta la empresa"));
        return false;
    }
    // An empty password and an unreadable one differ: empty text selects the file branch below,
    // while nullopt ends the load with a message.
    const std::optional<QString> clave = access.clave ? access.clave(row->clave) : row->clave;
    if (!clave) {
        gui::MsgStop(QStringLiteral("No se puede leer la clave de la empresa %1.").arg(appState().CRUTAP2));
        return false;
    }
    sql::ConnectionOptions options;
    if (!clave->isEmpty()) {
        if (row->servidor.isEmpty())
            return false;
        options = {sql::Kind::SqlServer, row->servidor, row->datos, row->usuario, *clave};
    } else {
        const QString folder = access.folder ? access.folder(row->servidor) : row->servidor;
        options = {sql::Kind::File, {}, QDir(folder).filePath(row->datos), {}, {}};
    }
    sql::OpenResult opened = sql::open(options);
    if (!opened.connection) {
        gui::MsgStop(opened.error.report());
        return false;
    }
    AppState& state = appState();
    // Set only once the connection is open, so a failed attempt leaves the previous second
    // connection in place. It has to come before CSQL2, which queries the second company.
    state.OCON2 = state.OCOMANDO2 = opened.connection;

    // Months 0 to 12 are summed here, against 0 to 13 in LLENAXPLAN3, so an account that moved
    // only in month 13 is not copied.
    const QString query = QStringLiteral("SELECT cuenta,nombre,rei,bd,rnf FROM  zep_plan  where ") +
                          sql::monthSum({QStringLiteral("debe"), QStringLiteral("haber")}, 0, 12) +
                          QStringLiteral(">0 and bd='3' and (rnf='A' or rnf='P') order by cuenta ");
    try {
        OpenMirror open(mirror); // still empty: opened with its index for the appends
        const bool queried = CSQL2(query);
        appendRows(open.area(), state.ODBF2,
                   {QStringLiteral("cuenta"), QStringLiteral("nombre"), QStringLiteral("rei")}, {});
        open.finish();
        return queried;
    } catch (const xbase::Error& error) {
        reportLocalFailure(error);
        return false;
    }
}

} // namespace tandoril::data
