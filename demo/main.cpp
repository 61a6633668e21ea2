// tandoril-demo: writes demo books into a MariaDB database or a file company, makes the empty template
// database, or prints the book tables' definitions.

#include "demo/demobooks.h"
#include "platform/text/collation.h"
#include "schema/bookschema.h"
#include "startup/protection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace tandoril;

namespace {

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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        problem = QStringLiteral("no se puede crear %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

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
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Clave de MariaDB."),
                                      QStringLiteral("clave"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Semilla (los mismos datos con la misma)."),
                                  QStringLiteral("n"), QStringLiteral("1"));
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
    parser.addOptions(
        {file, templateFile, mysql, database, user, password, seed, year, lines, printSchema, adminHash});
    parser.process(app);

    if (parser.isSet(adminHash)) {
        // The log-in field upper-cases what is typed: the hash is of the password in capitals.
        std::printf("%s\n", qPrintable(hashAdminPassword(text::upper(parser.value(adminHash)))));
        return 0;
    }

    if (parser.isSet(printSchema)) {
        const QString kind = parser.value(printSchema);
        const sql::Kind chosen = kind == QLatin1String("mariadb")     ? sql::Kind::MySql
                                 : kind == QLatin1String("sqlserver") ? sql::Kind::SqlServer
                                 : kind == QLatin1String("sqlite")    ? sql::Kind::File
                                                                      : sql::Kind(-1);
        if (chosen == sql::Kind(-1))
            return failWith(QStringLiteral("tipo desconocido: %1").arg(kind));
        std::fputs(qPrintable(schema::createScript(chosen)), stdout);
        return 0;
    }

    demo::Options options;
    bool ok = true;
    options.seed = parser.value(seed).toULongLong(&ok);
    if (!ok)
        return failWith(QStringLiteral("semilla no válida"));
    options.lines = parser.value(lines).toLongLong(&ok);
    if (!ok || options.lines < 0)
        return failWith(QStringLiteral("número de líneas no válido"));
    options.year = parser.isSet(year) ? parser.value(year).toInt(&ok) : QDate::currentDate().year();
    if (!ok || options.year < 1971 || options.year > 2048)
        return failWith(QStringLiteral("año no válido"));

    sql::ConnectionOptions target;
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
        target.password = parser.value(password);
    } else {
        parser.showHelp(1);
    }

    sql::OpenResult opened = sql::open(target);
    if (!opened.connection)
        return failWith(opened.error.report());
    sql::Error error;
    if (empty) {
        if (!schema::createBooks(*opened.connection, true, &error))
            return failWith(error.report());
        return 0;
    }
    demo::Summary summary;
    if (!demo::createDemoBooks(*opened.connection, options, &error, &summary))
        return failWith(error.report());
    std::printf("%lld líneas, %d cuentas, %d clientes y proveedores, %d documentos\n",
                static_cast<long long>(summary.lines), summary.accounts, summary.partners, summary.documents);
    return 0;
}
