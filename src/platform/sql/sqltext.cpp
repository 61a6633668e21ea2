/*
 * Builds and adapts the SQL and connection texts that depend on the kind of books, and works out
 * from a company's row or a file's first bytes what has to be opened. The functions are
 * independent, keep no state and run no statement. Quoting is handled by two small helpers: one
 * measures quoted stretches so that the LEFT/RIGHT rewriting passes over them, the other wraps
 * values for the ODBC text. Unusable input gives an empty text or a fallback value rather than an
 * error.
 */
#include "platform/sql/sqltext.h"

#include <QDir>

namespace tandoril::sql {

namespace {

// Decides where a word ends, so that `left` inside a longer name such as `topleft(` or `left_1(`
// is not taken for the function.
bool isIdentifierChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Length of the quoted part that starts at `from` (a quote character), up to and including its closing quote;
// a doubled quote inside stays inside.
qsizetype quotedLength(const QString& text, qsizetype from) {
    const QChar quote = text.at(from);
    const QChar closing = quote == QLatin1Char('[') ? QLatin1Char(']') : quote;
    qsizetype i = from + 1;
    while (i < text.size()) {
        if (text.at(i) == closing) {
            // A doubled quote is skipped as a pair: for 'a''b' the scan passes the two inner
            // quotes together and returns 6. Brackets have no such pair here; the first "]" closes
            // them.
            if (closing != QLatin1Char(']') && i + 1 < text.size() && text.at(i + 1) == closing) {
                i += 2;
                continue;
            }
            return i - from + 1;
        }
        ++i;
    }
    // Without a closing quote the rest of the text counts as quoted, so the caller copies it
    // unchanged and ends.
    return text.size() - from;
}

// Example: a}b becomes {a}}b}.
QString braced(const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

} // namespace

// Copies the statement piece by piece: quoted parts and words whole, anything else one character
// at a time. `select Left (x,1)` becomes `select "left" (x,1)`.
QString rewriteLeftRight(const QString& statement) {
    QString out;
    out.reserve(statement.size() + 8);
    qsizetype i = 0;
    while (i < statement.size()) {
        const QChar c = statement.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('[')) {
            const qsizetype length = quotedLength(statement, i);
            out += QStringView(statement).mid(i, length);
            i += length;
            continue;
        }
        if (isIdentifierChar(c)) {
            qsizetype end = i;
            while (end < statement.size() && isIdentifierChar(statement.at(end)))
                ++end;
            const QStringView word = QStringView(statement).mid(i, end - i);
            qsizetype next = end;
            while (next < statement.size() && statement.at(next).isSpace())
                ++next;
            // Blanks may stand before the parenthesis, but another word may not: in `left join (`
            // the next character is "j", so the join keyword stays as it is.
            const bool call = next < statement.size() && statement.at(next) == QLatin1Char('(');
            if (call && (word.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0 ||
                         word.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0))
                out += QLatin1Char('"') + word.toString().toLower() + QLatin1Char('"');
            else
                out += word;
            // Goes on from the end of the word, not from `next`, so the blanks that were looked
            // past are still copied.
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString likePrefix(const QString& prefix) {
    QString pattern;
    pattern.reserve(prefix.size() + 4);
    for (const QChar c : prefix) {
        // The backslash has to be escaped too, or one in the prefix would act on the character
        // after it. Example: 10%_a becomes 10\%\_a%.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

SavepointStatements savepointStatements(Kind kind, const QString& name) {
    if (kind == Kind::SqlServer)
        return {
            QStringLiteral("SAVE TRANSACTION ") + name, QStringLiteral("ROLLBACK TRANSACTION ") + name, {}};
    return {QStringLiteral("SAVEPOINT ") + name, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name,
            QStringLiteral("RELEASE SAVEPOINT ") + name};
}

QString monthColumn(const QString& stem, const QString& monthCode) {
    // isDigit also accepts the digits of other scripts; the comparison with '9' narrows them to
    // ASCII, as column names need.
    if (monthCode.size() != 2 || !monthCode.at(0).isDigit() || !monthCode.at(1).isDigit() ||
        monthCode.at(0).unicode() > '9' || monthCode.at(1).unicode() > '9')
        return QString();
    const int month = monthCode.toInt();
    // Two digits can still be out of range: "13" passes, "14" gives an empty text.
    return month <= 13 ? stem + monthCode : QString();
}

// Both ends of the range are included. It needs at least one stem and `first` not above `last`,
// since without terms the text would be "round(,2)", which is not valid SQL. Stems enter the text
// as they are.
QString monthSum(const QStringList& stems, int first, int last) {
    QStringList terms;
    for (const QString& stem : stems)
        for (int month = first; month <= last; ++month)
            terms << QStringLiteral("coalesce(%1%2,0)").arg(stem).arg(month, 2, 10, QLatin1Char('0'));
    return QStringLiteral("round(%1,2)").arg(terms.join(QLatin1Char('+')));
}

QString odbcConnectionString(const ConnectionOptions& options) {
    QString host = options.server.trimmed();
    QString port;
    // "host,port" (the SQL Server way) and "host:port" both name a port.
    qsizetype separator = host.indexOf(QLatin1Char(','));
    // The comma is tried first; a colon counts only when there is none.
    if (separator < 0)
        separator = host.indexOf(QLatin1Char(':'));
    // A separator in first place names no host, so the text is then left whole. "srv, 1433" gives
    // host "srv" and port "1433"; the port is cut out first because the next line shortens `host`.
    if (separator > 0) {
        port = host.mid(separator + 1).trimmed();
        host = host.left(separator).trimmed();
    }
    QString text = QStringLiteral("DRIVER={FreeTDS};SERVER=") + braced(host) + QLatin1Char(';');
    if (!port.isEmpty())
        text += QStringLiteral("PORT=") + braced(port) + QLatin1Char(';');
    text += QStringLiteral("DATABASE=") + braced(options.database) + QLatin1Char(';');
    text += QStringLiteral("UID=") + braced(options.user) + QLatin1Char(';');
    text += QStringLiteral("PWD=") + braced(options.password) + QLatin1Char(';');
    text += QStringLiteral("ClientCharset=UTF-8;");
    return text;
}

FileFormat fileFormat(const QByteArray& header) {
    if (header.isEmpty())
        return FileFormat::Empty;
    // The explicit length 16 takes in the closing zero byte, at which a plain C string would stop.
    // A header shorter than that cannot match.
    if (header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return FileFormat::Sqlite;
    // Jet 3/4 (.mdb) and ACE (.accdb) files: a page header, then the engine's name at offset 4.
    const QByteArray name = header.mid(4, 15);
    // The name ends at byte 19, so a shorter header yields a shorter piece and falls through to
    // Other.
    if (name == "Standard Jet DB" || name == "Standard ACE DB")
        return FileFormat::Jet;
    return FileFormat::Other;
}

QString companyFilePath(const QString& servidor, const QString& datos) {
    QString folder = servidor.trimmed();
    // Only "~" alone or before a slash is expanded; a form such as "~ana/x" stays an ordinary
    // folder name.
    if (folder == QLatin1String("~") || folder.startsWith(QLatin1String("~/")))
        folder = QDir::homePath() + folder.mid(1);
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    // An absolute `datos` wins over the folder, and an absolute folder over the current one.
    // cleanPath resolves "." and ".." in the text alone, so the file need not exist.
    return QDir::cleanPath(QDir::current().absoluteFilePath(QDir(folder).filePath(datos.trimmed())));
}

ConnectionOptions companyConnection(const QString& des, const QString& servidor, const QString& datos,
                                    const QString& usuario, const QString& clave) {
    ConnectionOptions options;
    options.user = usuario.trimmed();
    options.password = clave.trimmed();
    // Tested before `des`, so an .mdb row is a file company even if `des` begins with MYSQL. Its
    // `server` stays unset, because the folder is already part of `database`.
    if (datos.trimmed().toUpper().endsWith(QLatin1String(".MDB"))) {
        options.kind = Kind::File;
        options.database = companyFilePath(servidor, datos);
        return options;
    }
    options.kind = des.trimmed().toUpper().startsWith(QLatin1String("MYSQL")) ? Kind::MySql : Kind::SqlServer;
    options.server = servidor.trimmed();
    options.database = datos.trimmed();
    return options;
}

} // namespace tandoril::sql
