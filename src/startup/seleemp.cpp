/*
 * Opens a company from the list and makes it the current one in the shared AppState. The row
 * chosen from `emp` becomes a CompanyPlan, the plan a connection, and the connection's zep_var row
 * a CompanyParameters; until then AppState is only read. The handles, flags and parameters are
 * then written over AppState, after a full copy has been kept, and the log-in runs against the new
 * company. If the log-in does not succeed the copy is put back, and the work tables are prepared
 * again when they had already closed.
 */
#include "startup/seleemp.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "platform/gui/msgbox.h"
#include "platform/shell/clock.h"
#include "platform/sql/sqltext.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/login.h"
#include "startup/protection.h"
#include "startup/settings.h"
#include "startup/tcdia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tandoril {
namespace {

QString columnText(const sql::RecordSet& row, const char* column) {
    return row.Fields(column).textOr(QStringLiteral(" "));
}

// The row of `emp` to open: the current one, or the first flagged "*" (else the first row). An empty list
// gives a blank row.
CompanyRow chooseRow(bool currentRow) {
    CompanyRow row;
    xbase::WorkArea* emp = xbase::Workspace::instance().find(QLatin1String(companylist::kAlias));
    // Without an open `emp` the result is the same blank row that an empty list gives.
    if (!emp)
        return row;
    if (!currentRow) {
        // The search moves the record pointer of `emp` itself, so the list is left standing on the
        // chosen row.
        emp->goTop();
        if (!emp->locate(
                [](const xbase::WorkArea& area) { return area.text("primera") == QLatin1String("*"); }))
            emp->goTop();
    }
    if (emp->eof())
        return row;
    row.primera = emp->text("primera");
    row.des = emp->text("des");
    row.servidor = emp->text("servidor");
    row.datos = emp->text("datos");
    row.usuario = emp->text("usuario");
    row.clave = emp->text("clave");
    row.rutap2 = emp->text("rutap2");
    return row;
}

// Name used in the messages of a failed opening, where the company's own NOMCIA may not have been
// read yet.
QString companyName(const CompanyRow& row) {
    const QString des = row.des.trimmed();
    return des.isEmpty() ? row.datos.trimmed() : des;
}

// A missing file company: created from the template "veramix.mdb" of the installation folder when the
// user's right 22 allows it and the user agrees. Opened when the file exists afterwards.
OpeningOutcome offerMissingFile(const QString& path) {
    // Right 22 is at index 21 because mid counts from 0. A W_DATOS shorter than 22 characters
    // gives an empty text and so a refusal. These are the rights in force before the new log-in,
    // since openCompany resets them only later.
    if (appState().W_DATOS.mid(21, 1) != QLatin1String("S")) {
        gui::MsgAlert(QStringLiteral("LA RUTA NO EXISTE, NO ESTA AUTORIZADO A CREAR EMPRESAS"));
        return OpeningOutcome::Failed;
    }
    if (!gui::MsgNoYes(QStringLiteral("LA RUTA NO EXISTE SE PROCEDERA A CREARLA"), QStringLiteral(" ")))
        return OpeningOutcome::GivenUp;
    const QString folder = QFileInfo(path).absolutePath();
    const QString templatePath = QDir::current().filePath(QStringLiteral("veramix.mdb"));
    // Only the file is created, never its folder.
    if (!QFileInfo(folder).isDir()) {
        gui::MsgStop(QStringLiteral("La carpeta %1 no existe: no se puede crear la empresa.").arg(folder),
                     QStringLiteral("Tandoril"));
        return OpeningOutcome::Failed;
    }
    if (!QFileInfo::exists(templatePath)) {
        gui::MsgStop(QStringLiteral("Falta la base de datos plantilla %1: no se puede crear la empresa.")
                         .arg(templatePath),
                     QStringLiteral("Tandoril"));
        return OpeningOutcome::Failed;
    }
    // Copied under a temporary name first, so that a failed copy leaves no half-written company.
    const QString partial = path + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a partial file left by an earlier attempt would block
    // this one.
    QFile::remove(partial);
    // The partial file lies in the same folder as the final one, so the rename only changes its
    // name and the company appears complete or not at all.
    if (!QFile::copy(templatePath, partial) || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        gui::MsgStop(
            QStringLiteral("No se pudo crear la empresa %1 desde la plantilla %2.").arg(path, templatePath),
            QStringLiteral("Tandoril"));
        return OpeningOutcome::Failed;
    }
    // QFile::copy also copies the permissions of the template; a read-only template would
    // otherwise give a company that cannot be written.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Opened means here only that the file now exists; openCompany goes on to connect to it.
    return OpeningOutcome::Opened;
}

} // namespace

CompanyPlan planCompany(const CompanyRow& row, const QString& baseFolder) {
    CompanyPlan plan;
    plan.connection = sql::companyConnection(row.des, row.servidor, row.datos, row.usuario, row.clave);
    // This flag comes from the start of `des`, blanks and case aside: " mysql ventas" sets it.
    // openCompany chooses the connection handles by connection.kind instead, so the two tests are
    // separate.
    plan.W_MYSQL = row.des.trimmed().toUpper().startsWith(QLatin1String("MYSQL"));
    plan.W_ACCESS2 = plan.connection.kind == sql::Kind::File;
    plan.CRUTAP2 = row.rutap2.trimmed();
    // A file company writes its output beside its database, in a folder that must already be
    // there, so makeOutputFolder stays false.
    if (plan.W_ACCESS2) {
        plan.RUTATXT = QFileInfo(plan.connection.database).absolutePath();
        return plan;
    }
    const QString database = row.datos.trimmed();
    // The database name becomes one folder under the base folder: "ventas" under /srv/veramix
    // gives /srv/veramix/ventas. A separator, "." or ".." would lead to some other place, and an
    // empty name to the base folder itself.
    if (database.isEmpty() || database == QLatin1String(".") || database == QLatin1String("..") ||
        database.contains(QLatin1Char('/')) || database.contains(QLatin1Char('\\'))) {
        plan.error =
            QStringLiteral("El nombre de la base de datos \"%1\" no sirve como carpeta de la empresa.")
                .arg(database);
        return plan;
    }
    plan.RUTATXT = QDir(baseFolder).filePath(database);
    plan.makeOutputFolder = true;
    return plan;
}

QString companyParametersQuery() {
    // companyParametersFrom looks the fields up by name, so their order here is free, but a column
    // it reads must be in this list.
    return QStringLiteral(
        "SELECT var24,var26,var1,var30,var31,var32,var33,var5,toa,var25,var50,var29,var23,var13,var14,var15,"
        "var21,var91,var92,var95,var22,var93,var94,var96,var71,var72,var73,var74,var75,var76,var77,var78,"
        "var79,var81,var82,var83,var28,vcompra,mes00,mes01,mes02,mes03,mes04,mes05,mes06,mes07,mes08,mes09,"
        "mes10,mes11,mes12,mes13,monedad,monedas,origen1,origen5,origen2,codtrib,codimp,pimp4,cta18,cta15,"
        "cta13,cta14,cta11,cta12,fbackup  FROM  zep_var ");
}

// Takes an optional sign, digits and at most one point, and stops at the first other character:
// "-3.20abc" gives -3.20 and "1.2.3" gives 1.2.
text::Decimal leadingNumber(const QString& value) {
    const QString trimmed = value.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    bool digits = false, point = false;
    for (; end < trimmed.size(); ++end) {
        const QChar c = trimmed[end];
        // QChar::isDigit also accepts the digits of other scripts, so the second test keeps only 0
        // to 9.
        if (c.isDigit() && c.unicode() < 128)
            digits = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    // A sign or a point alone, as in "-" or ".", is not a number.
    if (!digits)
        return text::Decimal();
    QString number = trimmed.left(end);
    // "5." followed by other text leaves a point at the end, which is dropped to give "5".
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    return text::Decimal::fromString(number);
}

// Builds a separate value and does not touch AppState, so openCompany can still give up after
// reading the row.
CompanyParameters companyParametersFrom(const sql::RecordSet& row, const QString& month) {
    CompanyParameters p;
    p.NOMCIA = columnText(row, "var1");
    p.NOMCIA4 = columnText(row, "var5");
    p.NOMCIA30 = columnText(row, "var30");
    p.NOMCIA31 = columnText(row, "var31");
    p.NOMCIA32 = columnText(row, "var32");
    p.NOMCIA33 = columnText(row, "var33");
    p.CMONEDAS = columnText(row, "monedas");
    p.CMONEDAD = columnText(row, "monedad");
    p.CCODTRIB = columnText(row, "codtrib");
    p.CCODIMP = columnText(row, "codimp");
    p.VARC24 = columnText(row, "var24");
    const QString flags[] = {QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02"),
                             QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("05"),
                             QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08"),
                             QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("11"),
                             QStringLiteral("12"), QStringLiteral("13")};
    // The fourteen flags are joined in month order, and a NULL one still adds a blank. With
    // one-character flags, the flag of month "03" is therefore at index 3 of FLAGXMES.
    for (const QString& code : flags) {
        const QString flag =
            row.Fields(sql::monthColumn(QStringLiteral("mes"), code)).textOr(QStringLiteral(" "));
        p.FLAGXMES += flag;
        if (code == month)
            p.FLAGMES = flag;
    }
    // Still null when `month` is none of "00" to "13"; it then gets the same blank as a NULL flag.
    if (p.FLAGMES.isNull())
        p.FLAGMES = QStringLiteral(" ");
    // var50 packs three values at fixed places: indexes 0 to 9, 20 to 26, and 29. Padding to 30
    // characters keeps the slices at full width when the stored text is short; without it WBUENO
    // could be empty instead of a blank.
    const QString var50 = columnText(row, "var50").leftJustified(30, QLatin1Char(' '));
    p.CTABOLC = var50.mid(0, 10);
    p.XRTRIB = var50.mid(20, 7);
    p.WBUENO = var50.mid(29, 1);
    p.VALIH = columnText(row, "var23");
    p.VALIVAC = columnText(row, "var21");
    p.VALIVAV = columnText(row, "var22");
    // The order of this array ties the members to the columns: index 0 is VARC1 and var71, index 8
    // is VARC9 and var79.
    QString* const types[] = {&p.VARC1, &p.VARC2, &p.VARC3, &p.VARC4, &p.VARC5,
                              &p.VARC6, &p.VARC7, &p.VARC8, &p.VARC9};
    for (int i = 0; i < 9; ++i)
        *types[i] = row.Fields(QStringLiteral("var7%1").arg(i + 1)).textOr(QStringLiteral(" "));
    p.VAUDC = columnText(row, "var81");
    p.VAPDC = columnText(row, "var82");
    p.WCTA18 = columnText(row, "cta18");
    p.WORIGEN1 = columnText(row, "origen1");
    p.XPRENT = leadingNumber(row.Fields("var29").textOr(QString()));
    p.var26HasAt = row.Fields("var26").textOr(QString()).left(30).contains(QLatin1Char('@'));
    return p;
}

// Copies every member except var26HasAt, which only openCompany uses. A member added to
// CompanyParameters needs a line here too, or AppState keeps the previous company's value.
void applyCompanyParameters(const CompanyParameters& p) {
    AppState& s = appState();
    s.NOMCIA = p.NOMCIA;
    s.NOMCIA4 = p.NOMCIA4;
    s.NOMCIA30 = p.NOMCIA30;
    s.NOMCIA31 = p.NOMCIA31;
    s.NOMCIA32 = p.NOMCIA32;
    s.NOMCIA33 = p.NOMCIA33;
    s.CMONEDAS = p.CMONEDAS;
    s.CMONEDAD = p.CMONEDAD;
    s.CCODTRIB = p.CCODTRIB;
    s.CCODIMP = p.CCODIMP;
    s.VARC24 = p.VARC24;
    s.FLAGMES = p.FLAGMES;
    s.FLAGXMES = p.FLAGXMES;
    s.CTABOLC = p.CTABOLC;
    s.XRTRIB = p.XRTRIB;
    s.WBUENO = p.WBUENO;
    s.VALIH = p.VALIH;
    s.VALIVAC = p.VALIVAC;
    s.VALIVAV = p.VALIVAV;
    s.VARC1 = p.VARC1;
    s.VARC2 = p.VARC2;
    s.VARC3 = p.VARC3;
    s.VARC4 = p.VARC4;
    s.VARC5 = p.VARC5;
    s.VARC6 = p.VARC6;
    s.VARC7 = p.VARC7;
    s.VARC8 = p.VARC8;
    s.VARC9 = p.VARC9;
    s.VAUDC = p.VAUDC;
    s.VAPDC = p.VAPDC;
    s.WCTA18 = p.WCTA18;
    s.WORIGEN1 = p.WORIGEN1;
    s.XPRENT = p.XPRENT;
}

bool SELEEMP(const SeleempOptions& options) {
    // Failed, GivenUp and WorkLost all become false; a caller that must react to lost work tables
    // needs openCompany.
    return openCompany(options) == OpeningOutcome::Opened;
}

OpeningOutcome openCompany(const SeleempOptions& options) {
    AppState& state = appState();
    const CompanyRow row = chooseRow(options.currentRow);
    const QString name = companyName(row);
    const QString installationFolder = QDir::currentPath();
    const QString baseFolder = installSettings().baseFolderPath(installationFolder);
    // For failures before the new company becomes current: it shows the reason and returns Failed,
    // with nothing in AppState to undo.
    const auto fail = [&](const QString& why) {
        gui::MsgStop(QStringLiteral("No se puede abrir la empresa %1:\n%2").arg(name, why),
                     QStringLiteral("Tandoril"));
        return OpeningOutcome::Failed;
    };

    CompanyPlan plan = planCompany(row, baseFolder);
    if (!plan.error.isEmpty())
        return fail(plan.error);
    plan.connection.timeoutSeconds = installSettings().databaseTimeoutSeconds;

    // Must come before the connection is opened, which needs the file in place. A refusal and a
    // failure are passed on as they are, their messages already shown.
    if (plan.W_ACCESS2 && !QFileInfo::exists(plan.connection.database)) {
        if (const OpeningOutcome made = offerMissingFile(plan.connection.database);
            made != OpeningOutcome::Opened)
            return made;
    }

    // A blank password skips the protector, so no key file is read or made for a company that
    // needs none.
    if (!plan.connection.password.trimmed().isEmpty()) {
        try {
            const auto password =
                ClaveProtector::forBaseFolder(baseFolder).unprotect(plan.connection.password.trimmed());
            // No value means a protected text this installation's key cannot open, for example in
            // a list brought from another installation. A plain password comes back unchanged and
            // does not reach this branch.
            if (!password)
                return fail(QStringLiteral("la clave guardada de la base de datos no se puede leer en esta "
                                           "instalación; vuelva a escribirla en la lista de empresas."));
            plan.connection.password = *password;
        } catch (const std::exception& e) {
            return fail(QString::fromUtf8(e.what()));
        }
    }

    // mkpath also succeeds when the folder already exists, so opening the same company again
    // passes here.
    if (plan.makeOutputFolder && !QDir().mkpath(plan.RUTATXT))
        return fail(QStringLiteral("no se puede crear la carpeta %1.").arg(plan.RUTATXT));

    // The new company is computed apart: its connection and its parameters first, the current company
    // untouched.
    sql::OpenResult opened = sql::open(plan.connection);
    if (!opened.connection)
        return fail(opened.error.report());
    sql::Result parameters = opened.connection->execute(companyParametersQuery());
    if (!parameters.ok)
        return fail(parameters.error.report());
    if (parameters.rows.Eof())
        return fail(QStringLiteral("la tabla zep_var no tiene la fila de parámetros de la empresa."));
    // The flags are taken for the working month already in AppState, which opening a company does
    // not change here.
    const CompanyParameters company = companyParametersFrom(parameters.rows, state.W_MMES);

    // From here the new company is current; a log-in given up brings the previous one back.
    const AppState previous = state;
    // A MySQL company uses OCONEXION alone; the other kinds use OCON and OCOMANDO, both on the
    // same connection. The unused handles are reset so that none still leads to the previous
    // company.
    if (plan.connection.kind == sql::Kind::MySql) {
        state.OCONEXION = opened.connection;
        state.OCON.reset();
        state.OCOMANDO.reset();
    } else {
        state.OCON = opened.connection;
        state.OCOMANDO = opened.connection;
        state.OCONEXION.reset();
    }
    state.W_MYSQL = plan.W_MYSQL;
    state.W_ACCESS2 = plan.W_ACCESS2;
    state.RUTATXT = plan.RUTATXT;
    state.CRUTAP2 = plan.CRUTAP2;
    applyCompanyParameters(company);
    state.ODBF = parameters.rows;
    // Cleared before the report, so that the columns noted for the previous company do not count
    // for this one.
    state.damagedColumnsReported.clear();
    data::reportDamagedColumns(parameters.damaged);

    // Without an "@" in its first 30 characters, var26 is overwritten with 30 blanks. This runs
    // after the new handles are in place, as CSQL is given no connection. Putting AppState back
    // later does not undo it.
    if (!company.var26HasAt)
        data::CSQL(QStringLiteral("update zep_var set var26=? where var0='VAR'"),
                   {QString(30, QLatin1Char(' '))});

    state.CDIGITO11 = QStringLiteral("@Z 999,999,999");
    state.CDIGITO13 = QStringLiteral("@Z 999,999,999.99");
    // The company's name without the blanks that fill its field, a short gap, the month: a title bar
    // shows every blank.
    state.WTIT = QStringLiteral(" Tandoril  integrado a VERAMIX ") + state.NOMCIA.trimmed() +
                 QStringLiteral("   ") + state.MES.trimmed();
    // WTIT is read when the lambda runs, not when it is made, so the same call shows the new title
    // now and the old one after AppState is put back.
    const auto setMainTitle = [&options, &state] {
        if (auto* main = qobject_cast<QWidget*>(state.OWND0.data()); main && options.changeMainWindow)
            main->setWindowTitle(state.WTIT);
    };
    setMainTitle();
    // All 50 rights are set to "N" before the log-in, so that none of the previous user's rights
    // carries over to the new company.
    state.W_DATOS = QString(50, QLatin1Char('N'));

    bool tablesClosed = false;
    // Wraps the caller's callback to record that the tables are closing. The note is taken even
    // when the caller gave no callback, because the recovery below depends on it.
    const auto beforeTablesClose = [&options, &tablesClosed] {
        tablesClosed = true;
        if (options.beforeTablesClose)
            options.beforeTablesClose();
    };
    if (!runLogin(qobject_cast<QWidget*>(state.OWND0.data()), beforeTablesClose)) {
        // AppState goes back first: the title, the test for an earlier company and
        // prepareWorkAgain all have to work with the previous company.
        state = previous;
        setMainTitle();
        const bool hadCompany = previous.OCON || previous.OCOMANDO || previous.OCONEXION;
        // Nothing to rebuild when the tables never closed, or when no company was open before, as
        // on a first opening.
        if (!tablesClosed || !hadCompany)
            return OpeningOutcome::GivenUp;
        // The work folder holds the new company's tables, or tables left empty: the company in force gets
        // its own again before anything opens on them.
        if (prepareWorkAgain())
            return OpeningOutcome::Failed;
        // NOMCIA is by now the name of the previous company again, the one whose tables could not
        // be rebuilt.
        gui::MsgStop(QStringLiteral("No se pudo preparar de nuevo la carpeta de trabajo de la empresa %1; "
                                    "vuelva a abrirla desde la lista de empresas.")
                         .arg(state.NOMCIA.trimmed()),
                     QStringLiteral("Tandoril"));
        return OpeningOutcome::WorkLost;
    }
    // Reached only after a successful log-in, so a log-in given up leaves the day's rate alone.
    takeDayRateFromBooks(shell::today());
    // setMenu is tested because calling an empty std::function throws.
    if (options.changeMainWindow && options.setMenu)
        options.setMenu();
    return OpeningOutcome::Opened;
}

} // namespace tandoril
