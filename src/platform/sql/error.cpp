#include "platform/sql/error.h"

#include <QStringList>
#include <algorithm>
#include <initializer_list>

namespace tandoril::sql {
namespace {

// The engine's numbers of a failure: one, or several joined by ";" (an ODBC driver gives one per record).
QList<int> codesOf(const QString& nativeCode) {
    QList<int> codes;
    for (const QString& part : nativeCode.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int code = part.trimmed().toInt(&ok);
        if (ok)
            codes << code;
    }
    return codes;
}

bool anyOf(const QList<int>& codes, std::initializer_list<int> wanted) {
    return std::any_of(codes.begin(), codes.end(), [&](int code) {
        return std::find(wanted.begin(), wanted.end(), code) != wanted.end();
    });
}

ErrorKind mariaDbKind(const QList<int>& codes, const QString& state, const QString& description) {
    // ER_WARN_DATA_OUT_OF_RANGE, ER_DATA_TOO_LONG, ER_DATA_OUT_OF_RANGE
    if (anyOf(codes, {1264, 1406, 1690}) || state == QLatin1String("22003") ||
        state == QLatin1String("22001"))
        return ErrorKind::OutOfRange;
    // ER_RECORD_FILE_FULL, ER_DISK_FULL; an engine or file error carrying errno 28 (no space left)
    if (anyOf(codes, {1114, 1021}) || description.contains(QLatin1String("No space left")) ||
        description.contains(QLatin1String("errno: 28")) ||
        description.contains(QLatin1String("Errcode: 28")) ||
        (anyOf(codes, {1030}) && description.contains(QLatin1String("error 28 "))))
        return ErrorKind::Full;
    // ER_LOCK_WAIT_TIMEOUT, ER_LOCK_DEADLOCK
    if (anyOf(codes, {1205, 1213}) || state == QLatin1String("40001"))
        return ErrorKind::LockWait;
    // The client library's socket, host and connection errors; the server shutting down or killing the
    // connection; too many connections.
    if (anyOf(codes, {2002, 2003, 2005, 2006, 2013, 2055, 1040, 1053, 1927, 4031}) ||
        state.startsWith(QLatin1String("08")))
        return ErrorKind::Connection;
    // ER_DBACCESS_DENIED_ERROR, ER_ACCESS_DENIED_ERROR, ER_TABLEACCESS_DENIED_ERROR,
    // ER_COLUMNACCESS_DENIED_ERROR, ER_SPECIFIC_ACCESS_DENIED_ERROR, ER_PROCACCESS_DENIED_ERROR,
    // ER_OPTION_PREVENTS_STATEMENT (read-only server)
    if (anyOf(codes, {1044, 1045, 1142, 1143, 1227, 1370, 1290}) || state.startsWith(QLatin1String("28")))
        return ErrorKind::AccessDenied;
    return ErrorKind::Other;
}

ErrorKind sqliteKind(const QList<int>& codes) {
    if (codes.isEmpty())
        return ErrorKind::Other;
    switch (codes.first() & 0xff) {
    case 13: // SQLITE_FULL
        return ErrorKind::Full;
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return ErrorKind::LockWait;
    case 3:  // SQLITE_PERM
    case 8:  // SQLITE_READONLY
    case 23: // SQLITE_AUTH
        return ErrorKind::AccessDenied;
    case 18: // SQLITE_TOOBIG
        return ErrorKind::OutOfRange;
    default:
        return ErrorKind::Other;
    }
}

ErrorKind sqlServerKind(const QList<int>& codes, const QString& state) {
    // Arithmetic overflow (8115, 220, 232), string or binary data would be truncated (8152, 2628)
    if (anyOf(codes, {8115, 220, 232, 8152, 2628}) || state == QLatin1String("22003") ||
        state == QLatin1String("22001"))
        return ErrorKind::OutOfRange;
    // No room in the filegroup (1105), transaction log full (9002), database size limit (1827)
    if (anyOf(codes, {1105, 9002, 1827}))
        return ErrorKind::Full;
    // Deadlock victim (1205), lock request time-out (1222)
    if (anyOf(codes, {1205, 1222}) || state == QLatin1String("40001"))
        return ErrorKind::LockWait;
    // FreeTDS: connection failed, timed out, read or write failed, unable to connect
    if (anyOf(codes, {20002, 20003, 20004, 20006, 20009, 20047}) || state.startsWith(QLatin1String("08")))
        return ErrorKind::Connection;
    // Permission denied on an object (229, 230), log-in failed (18456), database not allowed to the log-in
    // (4060), not allowed in a read-only database (3906)
    if (anyOf(codes, {229, 230, 262, 18456, 4060, 3906}) || state.startsWith(QLatin1String("28")))
        return ErrorKind::AccessDenied;
    return ErrorKind::Other;
}

} // namespace

QString advice(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::OutOfRange:
        return QStringLiteral(
            "Un valor no cabe en su columna de la base de datos (un importe demasiado grande o "
            "un texto demasiado largo): revise los datos y vuelva a intentarlo.");
    case ErrorKind::Full:
        return QStringLiteral(
            "La base de datos no tiene más espacio (la tabla o el disco están llenos): libere "
            "espacio o pida al administrador que lo amplíe, y vuelva a intentarlo.");
    case ErrorKind::LockWait:
        return QStringLiteral("Otro usuario o programa tiene tomados los mismos datos y la espera terminó: "
                              "espere a que termine su trabajo y vuelva a intentarlo.");
    case ErrorKind::Connection:
        return QStringLiteral(
            "No hay conexión con el servidor de la base de datos, o se perdió: compruebe que "
            "el servidor esté en marcha y la red funcione, y vuelva a intentarlo.");
    case ErrorKind::AccessDenied:
        return QStringLiteral(
            "La base de datos no permite esta operación al usuario de la conexión (permisos, "
            "clave o archivo de solo lectura): pida el permiso al administrador o revise el "
            "usuario y la clave de la empresa.");
    case ErrorKind::Other:
        break;
    }
    return {};
}

QString Error::explained() const {
    const QString sentence = advice(kind());
    if (sentence.isEmpty())
        return description;
    if (description.isEmpty())
        return sentence;
    return sentence + QLatin1Char('\n') + description;
}

QString Error::report() const {
    QStringList lines{explained()};
    if (!source.isEmpty())
        lines << QStringLiteral("Origen: %1").arg(source);
    if (!nativeCode.isEmpty())
        lines << QStringLiteral("Error nativo: %1").arg(nativeCode);
    if (!state.isEmpty())
        lines << QStringLiteral("Estado SQL: %1").arg(state);
    return lines.join(QLatin1Char('\n'));
}

bool Error::connectionLost() const {
    return nativeCode == QLatin1String("2006") || nativeCode == QLatin1String("2013") ||
           nativeCode == QLatin1String("2055") || state.startsWith(QLatin1String("08"));
}

ErrorKind Error::kind() const {
    const QList<int> codes = codesOf(nativeCode);
    if (source == QLatin1String("MariaDB"))
        return mariaDbKind(codes, state, description);
    if (source == QLatin1String("SQLite"))
        return sqliteKind(codes);
    if (source.startsWith(QLatin1String("SQL Server")))
        return sqlServerKind(codes, state);
    return ErrorKind::Other;
}

bool Error::repeats() const {
    switch (kind()) {
    case ErrorKind::Full:
    case ErrorKind::LockWait:
    case ErrorKind::Connection:
    case ErrorKind::AccessDenied:
        return true;
    case ErrorKind::OutOfRange:
    case ErrorKind::Other:
        break;
    }
    return false;
}

} // namespace tandoril::sql
