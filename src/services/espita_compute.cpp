/*
 * Expands the mask in its folder and compares the size of the first match only; later matches are
 * not looked at.
 */
#include "services/espita_compute.h"

#include <QDir>
#include <QFileInfo>

namespace tandoril::services {

bool ESPITA(const QString& mask, qint64 size) {
    // On Unix fromNativeSeparators leaves backslashes alone, hence the explicit replacement.
    const QString path =
        QDir::fromNativeSeparators(QString(mask).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QFileInfo pattern(path);
    const QFileInfoList files =
        QDir(pattern.path()).entryInfoList({pattern.fileName()}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    return !files.isEmpty() && files.first().size() == size;
}

} // namespace tandoril::services
