// tandoril-demo: writes demo books into a MariaDB database or a file company, makes the empty template
// database, prints the book tables' definitions, or adds a MariaDB company to an installation's company
// list as its default company.

#include "demo/demobooks.h"
#include "platform/gui/msgbox.h"
#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "startup/creaemp.h"
#include "startup/protection.h"
#include "startup/settings.h"
#include "startup/u_ruta22.h"
#include "startup/u_ruta22_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>

using namespace tandoril;

namespace {

// The return value becomes the exit status, so main and addToList can leave with a single return
// statement. Messages go to stderr, which keeps stdout for results such as the schema script or
// the hash.
int failWith(const QString& text) {
    std::fprintf(stderr, "tandoril-demo: %s\n", qPrintable(text));
    return 1;
}

// A new, empty SQLite file: refuses to overwrite one that exists.
bool createFile(const QString& path, QString& problem) {
    if (QFileInfo::exists(path)) {
        problem = QStringLiteral("ya existe %1").arg(path);
        return false;
    }
    // Opening for writing would empty an existing file, so the check above has to come first. The
    // QFile closes on return and leaves a file of zero bytes, which SQLite accepts as a new
    // database.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        problem = QStringLiteral("no se puede crear %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// What the list's writer has to say goes to stderr: the tool has no window to show it in.
class StderrPresenter final : public gui::MessagePresenter {
public:
    int present(const gui::MessageRequest& request) override {
        std::fprintf(stderr, "tandoril-demo: %s\n", qPrintable(request.text));
        return 0;
    }
};

// Adds the MariaDB company to the company list of the installation folder, through the company window's
// own writer (the password protected with the installation's key), and makes it the default company.
int addToList(const QString& given, const companylist::CompanyEntry& entry) {
    const QString folder = QFileInfo(given).absoluteFilePath();
    // The lengths are checked before the list is opened, so an entry refused here leaves it
    // untouched. main builds the description as "MYSQL " plus the database name: a name of 25
    // letters makes 31 and is refused as a description, while one of 21 to 24 passes there and is
    // refused as a database name.
    const struct {
        const char* what;
        const QString& value;
        int width;
    } fields[] = {{"la descripción", entry.des, 30},
                  {"el servidor", entry.servidor, 50},
                  {"la base de datos", entry.datos, 20},
                  {"el usuario", entry.usuario, 30}};
    for (const auto& field : fields)
        if (field.value.size() > field.width)
            return failWith(QStringLiteral("%1 \"%2\" no cabe en la lista de empresas (%3 caracteres como "
                                           "máximo)")
                                .arg(QLatin1String(field.what), field.value)
                                .arg(field.width));
    if (!QFileInfo(folder).isDir())
        return failWith(QStringLiteral("no existe la carpeta de instalación %1").arg(folder));
    // The presenter is declared before the object that installs it, so it is destroyed after it.
    // Both come before the list is prepared, so that messages raised from here on reach stderr.
    StderrPresenter presenter;
    const gui::ScopedPresenter told(presenter);
    const InstallSettings settings = InstallSettings::load(folder);
    const CompanyListResult list = prepareCompanyList(folder, settings);
    if (!list.ok)
        return failWith(list.message);
    // The open list is not handed over by prepareCompanyList's result but looked up by its alias
    // in the shared workspace; a null pointer ends the run before the entry is written.
    xbase::Workspace& workspace = xbase::Workspace::instance();
    xbase::WorkArea* emp = workspace.find(QLatin1String(companylist::kAlias));
    if (emp == nullptr)
        return failWith(QStringLiteral("la lista de empresas no se pudo abrir"));
    try {
        const ClaveProtector protector = ClaveProtector::forBaseFolder(settings.baseFolderPath(folder));
        companylist::CompanyListStore store(protector);
        if (store.contains(entry.des))
            return failWith(QStringLiteral("la lista de empresas ya tiene la empresa %1; cámbiela en la "
                                           "ventana de empresas")
                                .arg(entry.des));
        // An empty text means the entry was accepted; any other text is the reason, passed on to
        // the user. Only an accepted entry goes on to be made the default.
        const QString refused = companylist::saveEntry(*emp, entry, true, protector);
        if (!refused.isEmpty())
            return failWith(refused);
        if (!companylist::makeDefault(*emp))
            return failWith(QStringLiteral("la empresa %1 no se pudo marcar por defecto").arg(entry.des));
    } catch (const std::exception& error) {
        return failWith(QString::fromUtf8(error.what()));
    }
    workspace.closeAll();
    std::printf("%s: empresa %s por defecto\n",
                qPrintable(QDir(folder).filePath(QLatin1String(companylist::kFileName))),
                qPrintable(entry.des));
    return 0;
}

} // namespace

// The modes are tried in a fixed order and the first one given wins: --admin-hash, --schema,
// --add-to-list, then --template, --file and --mysql with --database. The first three return
// before the seed, year and line count are parsed, so a bad value there does not stop them.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Libros de demostración de Tandoril"));
    parser.addHelpOption();
    const QCommandLineOption file(QStringLiteral("file"),
                                  QStringLiteral("Empresa en archivo (SQLite) a crear."),
                                  QStringLiteral("ruta"));
    const QCommandLineOption templateFile(QStringLiteral("template"),
                                          QStringLiteral("Base de datos plantilla vacía a crear."),
                                          QStringLiteral("ruta"));
    const QCommandLineOption mysql(QStringLiteral("mysql"),
                                   QStringLiteral("Servidor MariaDB: host, host:puerto o ruta del socket."),
                                   QStringLiteral("servidor"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Base de datos MariaDB (vacía)."),
                                      QStringLiteral("nombre"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Usuario de MariaDB."),
                                  QStringLiteral("usuario"), QStringLiteral("root"));
    const QCommandLineOption password(
        QStringLiteral("password"),
        QStringLiteral("Clave de MariaDB (sin esta opción: la variable de entorno TANDORIL_DB_PASSWORD, que "
                       "otros usuarios del equipo no ven)."),
        QStringLiteral("clave"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Semilla (los mismos datos con la misma)."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    // No default is declared, unlike for the seed and the line count, because the fallback is the
    // current year, worked out when the value is read.
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("Año de los libros."),
                                  QStringLiteral("año"));
    const QCommandLineOption lines(QStringLiteral("lines"),
                                   QStringLiteral("Líneas de comprobantes, aproximadas."),
                                   QStringLiteral("n"), QStringLiteral("2500"));
    const QCommandLineOption printSchema(
        QStringLiteral("schema"), QStringLiteral("Escribe las tablas para mariadb, sqlserver o sqlite."),
        QStringLiteral("tipo"));
    const QCommandLineOption adminHash(
        QStringLiteral("admin-hash"),
        QStringLiteral("Escribe el hash de la clave de administrador (en mayúsculas, como se teclea) para "
                       "security/admin_password_hash de tandoril.conf."),
        QStringLiteral("clave"));
    const QCommandLineOption addList(
        QStringLiteral("add-to-list"),
        QStringLiteral(
            "Añade la base MariaDB de --mysql, --database, --user y la clave a la lista de empresas "
            "(empresa.zep) de esa carpeta de instalación, como \"MYSQL <base>\", y la marca por "
            "defecto. No escribe libros."),
        QStringLiteral("carpeta"));
    parser.addOptions({file, templateFile, mysql, database, user, password, seed, year, lines, printSchema,
                       adminHash, addList});
    // process ends the program itself for --help, an unknown option or a missing value, so the
    // code below sees only options that parsed.
    parser.process(app);

    if (parser.isSet(adminHash)) {
        // The log-in field upper-cases what is typed: the hash is of the password in capitals.
        std::printf("%s\n", qPrintable(hashAdminPassword(text::upper(parser.value(adminHash)))));
        return 0;
    }

    if (parser.isSet(printSchema)) {
        const QString kind = parser.value(printSchema);
        // The names must match exactly, capitals included, so "MariaDB" is refused. The value -1
        // marks an unknown name and has to be caught before createScript receives it.
        const sql::Kind chosen = kind == QLatin1String("mariadb")     ? sql::Kind::MySql
                                 : kind == QLatin1String("sqlserver") ? sql::Kind::SqlServer
                                 : kind == QLatin1String("sqlite")    ? sql::Kind::File
                                                                      : sql::Kind(-1);
        if (chosen == sql::Kind(-1))
            return failWith(QStringLiteral("tipo desconocido: %1").arg(kind));
        std::fputs(qPrintable(schema::createScript(chosen)), stdout);
        return 0;
    }

    // --password wins over the environment whenever it is given, even with an empty value. With
    // neither, the password is an empty string: --add-to-list refuses that below, while the
    // MariaDB branch passes it on to sql::open.
    const QString databasePassword =
        parser.isSet(password) ? parser.value(password) : qEnvironmentVariable("TANDORIL_DB_PASSWORD");
    if (parser.isSet(addList)) {
        if (!parser.isSet(mysql) || !parser.isSet(database))
            return failWith(QStringLiteral("--add-to-list necesita --mysql y --database"));
        // A forgotten TANDORIL_DB_PASSWORD would otherwise make a default company with a blank password.
        if (databasePassword.isEmpty())
            return failWith(QStringLiteral("--add-to-list necesita la clave del usuario (--password o "
                                           "TANDORIL_DB_PASSWORD): no puede quedar en blanco"));
        const QString name = parser.value(database);
        // The values fill the entry by position, so their order must follow CompanyEntry's fields.
        // With --database demo the description becomes "MYSQL DEMO", while the database name keeps
        // the case it was typed in.
        return addToList(parser.value(addList),
                         {QStringLiteral("MYSQL ") + text::upper(name), parser.value(mysql), name,
                          parser.value(user), databasePassword, QString()});
    }

    demo::Options options;
    bool ok = true;
    // toULongLong clears ok for text that is not a number or does not fit in 64 bits, so a
    // mistyped seed stops the run instead of silently becoming 0.
    options.seed = parser.value(seed).toULongLong(&ok);
    if (!ok)
        return failWith(QStringLiteral("semilla no válida"));
    options.lines = parser.value(lines).toLongLong(&ok);
    if (!ok || options.lines < 0)
        return failWith(QStringLiteral("número de líneas no válido"));
    // Without --year no conversion runs and ok still holds true from the line count, so only the
    // range check applies to the current year. Both ends count: 1971 and 2048 are accepted, 1970
    // and 2049 are refused.
    options.year = parser.isSet(year) ? parser.value(year).toInt(&ok) : QDate::currentDate().year();
    if (!ok || options.year < 1971 || options.year > 2048)
        return failWith(QStringLiteral("año no válido"));

    sql::ConnectionOptions target;
    // --template takes precedence over --file when both are given: only its path is created, and
    // no demo books are written.
    const bool empty = parser.isSet(templateFile);
    if (parser.isSet(file) || empty) {
        QString problem;
        target.kind = sql::Kind::File;
        target.database = parser.value(empty ? templateFile : file);
        if (!createFile(target.database, problem))
            return failWith(problem);
    } else if (parser.isSet(mysql) && parser.isSet(database)) {
        target.kind = sql::Kind::MySql;
        target.server = parser.value(mysql);
        target.database = parser.value(database);
        target.user = parser.value(user);
        target.password = databasePassword;
    } else {
        // showHelp prints the usage and ends the process with status 1. It does not return, so
        // target is filled in on every path that reaches sql::open.
        parser.showHelp(1);
    }

    sql::OpenResult opened = sql::open(target);
    if (!opened.connection)
        return failWith(opened.error.report());
    sql::Error error;
    // The template gets the book tables, their secondary indexes (on by default) and the base
    // rows. The seed, year and line count were still checked above, though nothing uses them here.
    if (empty) {
        if (!schema::createBooks(*opened.connection, true, &error))
            return failWith(error.report());
        return 0;
    }
    demo::Summary summary;
    // The tables are created in this call too, so the target must not have them yet: a file was
    // made empty above, and a MariaDB database has to be empty already. The counts printed below
    // come back through summary.
    if (!demo::createDemoBooks(*opened.connection, options, &error, &summary))
        return failWith(error.report());
    std::printf("%lld líneas, %d cuentas, %d clientes y proveedores, %d documentos\n",
                static_cast<long long>(summary.lines), summary.accounts, summary.partners, summary.documents);
    return 0;
}
