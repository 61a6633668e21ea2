/*
 * Parses the embedded table description into Table and Column values and turns them into CREATE
 * TABLE and CREATE INDEX statements for the requested database kind. The parsed list is built once
 * and shared, so the lookups and the statement builders work from the same tables in the same
 * order. createScript only returns text, while createBooks and createIndexes execute their
 * statements in order inside one transaction. Tables have to come first, because indexes and base
 * rows need them to exist.
 */
#include "schema/bookschema.h"

#include "schema_embedded.h"

#include <QRegularExpression>

namespace tandoril::schema {
namespace {

std::vector<Table> parseBooks() {
    std::vector<Table> tables;
    // A type is a letter, an optional width and optional decimals: "N14.2" gives N, 14 and 2,
    // "C10" gives C, 10 and 0. A bare "D" leaves both numbers empty, which toInt turns into 0.
    static const QRegularExpression typePattern(QStringLiteral("^([CND])(\\d*)(?:\\.(\\d+))?$"));
    static const QRegularExpression rangePattern(QStringLiteral("^([A-Za-z_]+?)(\\d+)\\.\\.(\\d+)$"));
    const QStringList lines = QString::fromUtf8(embedded::kBooks).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.first() == QLatin1String("table")) {
            Table table;
            // value() yields an empty string for a missing word instead of failing. A table line
            // without "key" leaves the key list empty, and tableStatements then writes no PRIMARY
            // KEY.
            table.name = words.value(1);
            if (words.value(2) == QLatin1String("key"))
                table.key = words.value(3).split(QLatin1Char(','));
            tables.push_back(table);
            continue;
        }
        // Index and column lines belong to the latest table line, so the description must start
        // with one. Q_ASSERT checks this in debug builds only.
        Q_ASSERT(!tables.empty());
        if (words.first() == QLatin1String("index")) {
            tables.back().indexes.push_back(words.value(1).split(QLatin1Char(',')));
            continue;
        }
        const QRegularExpressionMatch type = typePattern.match(words.value(1));
        Q_ASSERT(type.hasMatch());
        Column column;
        column.type = type.captured(1).at(0).toLatin1();
        column.width = type.captured(2).toInt();
        column.decimals = type.captured(3).toInt();
        const QRegularExpressionMatch range = rangePattern.match(words.first());
        if (!range.hasMatch()) {
            column.name = words.first();
            tables.back().columns.push_back(column);
            continue;
        }
        // "debe00..13": the stem and a run of two-digit (or one-digit) suffixes.
        const QString stem = range.captured(1);
        const int digits = static_cast<int>(range.captured(2).size());
        // Both ends are included and the first number's length sets the zero padding: "debe00..13"
        // gives 14 columns, debe00 to debe13, with the same type, width and decimals.
        for (int n = range.captured(2).toInt(); n <= range.captured(3).toInt(); ++n) {
            column.name = stem + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
            tables.back().columns.push_back(column);
        }
    }
    return tables;
}

QString columnType(const Column& column, sql::Kind kind) {
    switch (column.type) {
    case 'C':
        // ESWIN_CI is not one of SQLite's built-in collations, so a connection that uses these
        // tables must have it registered.
        return kind == sql::Kind::File ? QStringLiteral("CHAR(%1) COLLATE ESWIN_CI").arg(column.width)
                                       : QStringLiteral("CHAR(%1)").arg(column.width);
    case 'N':
        return QStringLiteral("%1(%2,%3)")
            .arg(kind == sql::Kind::File ? QStringLiteral("NUMERIC") : QStringLiteral("DECIMAL"))
            .arg(column.width)
            .arg(column.decimals);
    case 'D':
        return kind == sql::Kind::SqlServer ? QStringLiteral("DATETIME") : QStringLiteral("DATE");
    }
    return QString();
}

} // namespace

const Column* Table::column(const QString& name) const {
    for (const Column& c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const std::vector<Table>& bookTables() {
    // Parsed on the first call and never changed afterwards, so the pointers that bookTable
    // returns stay valid while the program runs.
    static const std::vector<Table> tables = parseBooks();
    return tables;
}

const Table* bookTable(const QString& name) {
    for (const Table& table : bookTables()) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

QStringList tableStatements(sql::Kind kind) {
    QStringList statements;
    for (const Table& table : bookTables()) {
        QStringList parts;
        for (const Column& column : table.columns)
            parts << QStringLiteral("%1 %2").arg(column.name, columnType(column, kind));
        if (!table.key.isEmpty())
            parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.key.join(QLatin1Char(',')));
        QString create =
            QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, parts.join(QLatin1String(", ")));
        // InnoDB is named because inserted rows can be rolled back only on a transactional engine.
        if (kind == sql::Kind::MySql)
            create += QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_spanish_ci");
        statements << create;
    }
    return statements;
}

QStringList indexStatements() {
    QStringList statements;
    for (const Table& table : bookTables()) {
        int number = 0;
        for (const QStringList& index : table.indexes) {
            // The single table name fills both %1 places, and numbering restarts for each table: a
            // table "x" with two indexes gets x_i1 and x_i2.
            statements << QStringLiteral("CREATE INDEX %1_i%2 ON %1 (%3)")
                              .arg(table.name)
                              .arg(++number)
                              .arg(index.join(QLatin1Char(',')));
        }
    }
    return statements;
}

QStringList createStatements(sql::Kind kind) {
    return tableStatements(kind) + indexStatements();
}

QString createScript(sql::Kind kind) {
    QString script;
    for (const QString& statement : createStatements(kind))
        script += statement + QStringLiteral(";\n");
    return script;
}

QStringList baseRowStatements() {
    QStringList statements;
    for (const QString& raw : QString::fromUtf8(embedded::kBaseRows).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Each remaining line is executed as one whole statement, so an insert cannot be split
        // over several lines.
        if (!line.isEmpty() && !line.startsWith(QLatin1String("--")))
            statements << line;
    }
    return statements;
}

namespace {

bool runAll(sql::Connection& connection, const QStringList& statements, sql::Error* error) {
    // MariaDB commits a CREATE TABLE at once; SQLite and SQL Server keep it inside the transaction.
    if (!connection.begin(error))
        return false;
    for (const QString& statement : statements) {
        sql::Result result = connection.execute(statement, {});
        if (!result.ok) {
            // The first refused statement ends the run. Its error is copied out before the
            // rollback, and the caller may pass no error object.
            if (error)
                *error = result.error;
            connection.rollback();
            return false;
        }
    }
    return connection.commit(error);
}

} // namespace

bool createBooks(sql::Connection& connection, bool withBaseRows, sql::Error* error, bool withIndexes) {
    QStringList statements = tableStatements(connection.kind());
    if (withIndexes)
        statements += indexStatements();
    if (withBaseRows)
        statements += baseRowStatements();
    return runAll(connection, statements, error);
}

bool createIndexes(sql::Connection& connection, sql::Error* error) {
    return runAll(connection, indexStatements(), error);
}

} // namespace tandoril::schema
