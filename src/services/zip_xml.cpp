/*
 * Unpacks the ZIP archives of a folder one after another: each gets a destination derived from its
 * name, is read and checked in memory, and only then written out. Text carries the outcome, an
 * empty string for success and otherwise the message to show, so one refused archive does not stop
 * the loop.
 */
#include "services/zip_xml.h"

#include "appstate/appstate.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/waitmsg.h"
#include "services/zip_xml_compute.h"

#include <QDir>
#include <QFile>

namespace tandoril::services {

namespace {

// An archive is read whole into memory: larger ones are refused unread.
constexpr qint64 kArchiveBytes = 64LL * 1024 * 1024;

QString extract(const QString& archive, const QString& destination) {
    QFile file(archive);
    // A file that does not exist has size 0 here and passes; the open below is what reports it.
    if (file.size() > kArchiveBytes)
        return QStringLiteral("El archivo %1 excede el límite de %2 bytes").arg(archive).arg(kArchiveBytes);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("No se pudo leer el archivo %1").arg(archive);
    const ZipContents contents = readZipArchive(file.readAll());
    if (!contents.ok())
        return archive + QStringLiteral(": ") + contents.error;
    return writeZipEntries(contents.entries, destination);
}

} // namespace

QStringList ZIP_XML(const QString& folder) {
    const QDir source(folder);
    // The filter ignores case, so "A.ZIP" matches too. The list holds bare names, which is why
    // each is joined to the folder again below.
    const QStringList archives =
        source.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList written;
    for (const QString& name : archives) {
        const QString archive = source.filePath(name);
        const QString destination = zipExtractionFolder(appState().TMPRUTA, archive);
        const QString failure =
            gui::MSGRUN_ZEP(QDir::toNativeSeparators(archive), QStringLiteral("Descomprimiendo"),
                            [&](gui::WaitBox&) { return extract(archive, destination); });
        if (failure.isEmpty())
            written << destination;
        else
            gui::MsgStop(failure);
    }
    return written;
}

} // namespace tandoril::services
