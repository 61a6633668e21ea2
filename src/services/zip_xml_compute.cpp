#include "services/zip_xml_compute.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <unzip.h>

namespace tandoril::services {

namespace {

// minizip reads the archive from memory through these callbacks.
struct MemoryStream {
    const QByteArray* bytes = nullptr;
    ZPOS64_T position = 0;
};

voidpf openMemory(voidpf opaque, const void*, int) {
    return opaque;
}
uLong readMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* memory = static_cast<MemoryStream*>(stream);
    const auto total = static_cast<ZPOS64_T>(memory->bytes->size());
    const ZPOS64_T available = memory->position < total ? total - memory->position : 0;
    const uLong count = static_cast<uLong>(std::min<ZPOS64_T>(size, available));
    std::memcpy(buffer, memory->bytes->constData() + memory->position, count);
    memory->position += count;
    return count;
}
uLong writeMemory(voidpf, voidpf, const void*, uLong) {
    return 0;
}
ZPOS64_T tellMemory(voidpf, voidpf stream) {
    return static_cast<MemoryStream*>(stream)->position;
}
long seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* memory = static_cast<MemoryStream*>(stream);
    const auto total = static_cast<ZPOS64_T>(memory->bytes->size());
    ZPOS64_T target = offset;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        target = memory->position + offset;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        target = total + offset;
    if (target > total)
        return -1;
    memory->position = target;
    return 0;
}
int closeMemory(voidpf, voidpf) {
    return 0;
}
int errorMemory(voidpf, voidpf) {
    return 0;
}

ZipContents refused(const QString& why) {
    ZipContents contents;
    contents.error = why;
    return contents;
}

class Archive {
public:
    explicit Archive(const QByteArray& bytes) {
        m_stream.bytes = &bytes;
        zlib_filefunc64_def functions{};
        functions.zopen64_file = openMemory;
        functions.zread_file = readMemory;
        functions.zwrite_file = writeMemory;
        functions.ztell64_file = tellMemory;
        functions.zseek64_file = seekMemory;
        functions.zclose_file = closeMemory;
        functions.zerror_file = errorMemory;
        functions.opaque = &m_stream;
        m_file = unzOpen2_64("memory", &functions);
    }
    ~Archive() {
        if (m_file != nullptr)
            unzClose(m_file);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    unzFile handle() const { return m_file; }

private:
    MemoryStream m_stream;
    unzFile m_file = nullptr;
};

constexpr const char* kDamaged = "El archivo ZIP está dañado o incompleto";

} // namespace

QString zipEntryFileName(const QString& entryName) {
    const qsizetype cut =
        std::max(entryName.lastIndexOf(QLatin1Char('/')), entryName.lastIndexOf(QLatin1Char('\\')));
    const QString name = entryName.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

ZipContents readZipArchive(const QByteArray& bytes, const ZipLimits& limits) {
    Archive archive(bytes);
    unzFile file = archive.handle();
    if (file == nullptr)
        return refused(QString::fromUtf8(kDamaged));
    ZipContents contents;
    qint64 total = 0;
    int count = 0;
    for (int step = unzGoToFirstFile(file); step != UNZ_END_OF_LIST_OF_FILE; step = unzGoToNextFile(file)) {
        if (step != UNZ_OK)
            return refused(QString::fromUtf8(kDamaged));
        if (++count > limits.entries)
            return refused(QStringLiteral("El archivo ZIP tiene más de %1 entradas").arg(limits.entries));
        unz_file_info64 info{};
        char rawName[1024];
        if (unzGetCurrentFileInfo64(file, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK)
            return refused(QString::fromUtf8(kDamaged));
        if (info.size_filename >= sizeof rawName)
            return refused(QStringLiteral("El archivo ZIP tiene una entrada de nombre demasiado largo"));
        const QByteArray raw(rawName,
                             static_cast<qsizetype>(std::min<uLong>(info.size_filename, sizeof rawName)));
        const QString entryName =
            (info.flag & (1u << 11)) != 0 ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
        const bool folder = entryName.endsWith(QLatin1Char('/')) || entryName.endsWith(QLatin1Char('\\'));
        if (folder)
            continue;
        const QString name = zipEntryFileName(entryName);
        if (name.isEmpty())
            return refused(
                QStringLiteral("El archivo ZIP tiene una entrada sin nombre válido: %1").arg(entryName));
        if ((info.flag & 1u) != 0)
            return refused(QStringLiteral("El archivo ZIP tiene una entrada cifrada: %1").arg(name));
        if (info.uncompressed_size > static_cast<ZPOS64_T>(limits.totalBytes - total))
            return refused(QStringLiteral("El contenido del archivo ZIP excede el límite de %1 bytes")
                               .arg(limits.totalBytes));
        if (unzOpenCurrentFile(file) != UNZ_OK)
            return refused(QString::fromUtf8(kDamaged));
        QByteArray data;
        data.reserve(static_cast<qsizetype>(info.uncompressed_size));
        char buffer[65536];
        int read = 0;
        while ((read = unzReadCurrentFile(file, buffer, sizeof buffer)) > 0) {
            if (data.size() + read > static_cast<qsizetype>(info.uncompressed_size)) {
                unzCloseCurrentFile(file);
                return refused(QString::fromUtf8(kDamaged));
            }
            data.append(buffer, read);
        }
        const int closed = unzCloseCurrentFile(file);
        if (read < 0 || closed != UNZ_OK || data.size() != static_cast<qsizetype>(info.uncompressed_size))
            return refused(QString::fromUtf8(kDamaged));
        total += data.size();
        contents.entries.push_back({name, std::move(data)});
    }
    return contents;
}

QString writeZipEntries(const std::vector<ZipEntry>& entries, const QString& folder) {
    if (!QDir().mkpath(folder))
        return QStringLiteral("No se pudo crear la carpeta %1").arg(folder);
    QStringList written;
    for (const ZipEntry& entry : entries) {
        const QString path = QDir(folder).filePath(entry.name);
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(entry.data) != entry.data.size() || !out.commit()) {
            for (const QString& done : written)
                QFile::remove(done);
            return QStringLiteral("No se pudo escribir el archivo %1").arg(path);
        }
        written << path;
    }
    return {};
}

QString zipExtractionFolder(const QString& workFolder, const QString& archivePath) {
    return QDir(workFolder).filePath(QStringLiteral("zip/") + QFileInfo(archivePath).completeBaseName());
}

} // namespace tandoril::services
