/*
 * Turns file names written with backslashes and in any case into paths that exist on a
 * case-sensitive disk. normalizedPath works on the text alone, giving the absolute path the other
 * two expect; these then look at the folders on disk.
 */
#include "platform/xbase/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tandoril::xbase::detail {

QString normalizedPath(const QString& path, const QString& suffix) {
    QString p = path.trimmed();
    p.replace(u'\\', u'/');
    p = QDir::cleanPath(QDir::current().absoluteFilePath(p));
    if (!suffix.isEmpty()) {
        // Only the last part is tested, so a dot in a folder name does not count:
        // "/data.v1/clients" still gets the suffix.
        const QString name = p.section(u'/', -1);
        if (!name.contains(u'.'))
            p += suffix;
    }
    return p;
}

QString findIgnoringCase(const QString& absolutePath) {
    if (QFileInfo::exists(absolutePath))
        return absolutePath;
    const QStringList parts = absolutePath.split(u'/', Qt::SkipEmptyParts);
    QString found = QStringLiteral("/");
    for (const QString& part : parts) {
        // An exact match wins over one that differs in case; the folder is listed only when there
        // is none.
        const QString exact = QDir(found).filePath(part);
        if (QFileInfo::exists(exact)) {
            found = exact;
            continue;
        }
        const QStringList entries =
            QDir(found).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString match;
        for (const QString& entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty())
            return {};
        found = QDir(found).filePath(match);
    }
    return found;
}

QString placeForNewFile(const QString& absolutePath) {
    const QString existing = findIgnoringCase(absolutePath);
    if (!existing.isEmpty())
        return existing;
    const QFileInfo info(absolutePath);
    // The new name keeps its case: "/Data/New.dbf" becomes "/data/New.dbf" when only "/data"
    // exists.
    const QString folder = findIgnoringCase(info.absolutePath());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return QDir(folder).filePath(info.fileName());
}

} // namespace tandoril::xbase::detail
