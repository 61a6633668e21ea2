/*
 * Unpacks single entries of a workbook's ZIP and pulls cells out of the XML with regular
 * expressions, not an XML parser. sheetCells calls zipEntry twice: the styles come first, as each
 * cell gives only an index into them, then sheet1.xml. Nothing is kept between calls, and an
 * archive or entry that cannot be read ends up as an empty map, not an error.
 */
#pragma once

#include <QByteArray>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <unzip.h>

namespace tandoril::testing {

// Reads back an .xlsx file for tests: an entry of the ZIP, and the cells of the first sheet with their
// type, value and number format.
inline QByteArray zipEntry(const QString& zipPath, const char* entry) {
    QByteArray result;
    unzFile zip = unzOpen(zipPath.toLocal8Bit().constData());
    if (zip == nullptr)
        return result;
    // The 1 asks for a case-sensitive match of the entry name. A missing entry gives the same
    // empty array as a missing archive.
    if (unzLocateFile(zip, entry, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[8192];
        int read = 0;
        while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            result.append(buffer, read);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return result;
}

struct SheetCell {
    QString type;   // "n" number, "s"/"inlineStr" text, "b" logical
    QString value;  // the number as written, or the text
    QString format; // the number format code ("General" when none)
    bool formula = false;
};

inline QMap<QString, SheetCell> sheetCells(const QString& xlsxPath) {
    const QString styles = QString::fromUtf8(zipEntry(xlsxPath, "xl/styles.xml"));
    // Ids 0 and 14 are built into the format and have no numFmt element, so they are seeded here.
    QMap<int, QString> codes{{0, QStringLiteral("General")}, {14, QStringLiteral("mm-dd-yy")}};
    static const QRegularExpression numFmt(
        QStringLiteral(R"re(<numFmt numFmtId="(\d+)" formatCode="([^"]*)")re"));
    for (auto m = numFmt.globalMatch(styles); m.hasNext();) {
        const auto match = m.next();
        codes[match.captured(1).toInt()] =
            match.captured(2).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    }
    QList<int> xfFormats;
    // Only the cellXfs part is searched: cellStyleXfs holds xf elements too, and counting those
    // would shift the indexes the cells use.
    const qsizetype xfsStart = styles.indexOf(QStringLiteral("<cellXfs"));
    const QString xfs = styles.mid(xfsStart, styles.indexOf(QStringLiteral("</cellXfs>")) - xfsStart);
    static const QRegularExpression xf(QStringLiteral(R"re(<xf numFmtId="(\d+)")re"));
    for (auto m = xf.globalMatch(xfs); m.hasNext();)
        xfFormats << m.next().captured(1).toInt();

    QMap<QString, SheetCell> cells;
    const QString sheet = QString::fromUtf8(zipEntry(xlsxPath, "xl/worksheets/sheet1.xml"));
    static const QRegularExpression cell(
        QStringLiteral(R"re(<c r="([A-Z]+\d+)"([^>]*?)(?:/>|>(.*?)</c>))re"));
    static const QRegularExpression attrType(QStringLiteral(R"re(t="([^"]+)")re"));
    static const QRegularExpression attrStyle(QStringLiteral(R"re(s="(\d+)")re"));
    static const QRegularExpression value(QStringLiteral(R"re(<(?:v|t)[^>]*>(.*?)</(?:v|t)>)re"));
    for (auto m = cell.globalMatch(sheet); m.hasNext();) {
        const auto match = m.next();
        SheetCell c;
        const QString attributes = match.captured(2);
        const auto type = attrType.match(attributes);
        c.type = type.hasMatch() ? type.captured(1) : QStringLiteral("n");
        const auto style = attrStyle.match(attributes);
        const int xfIndex = style.hasMatch() ? style.captured(1).toInt() : 0;
        // Two lookups: s="3" takes the fourth xf, and if that holds 14 the format is "mm-dd-yy".
        // An index past the list gives id 0, hence "General".
        c.format = codes.value(xfFormats.value(xfIndex), QStringLiteral("General"));
        const QString body = match.captured(3);
        c.formula = body.contains(QStringLiteral("<f"));
        const auto v = value.match(body);
        c.value = v.hasMatch() ? v.captured(1) : QString();
        // &amp; goes last, so that a stored "&amp;lt;" reads as "&lt;" and not as "<".
        c.value.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        cells.insert(match.captured(1), c);
    }
    return cells;
}

} // namespace tandoril::testing
