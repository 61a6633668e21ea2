#include "services/zip_xml_compute.h"

#include "platform/shell/wholefile.h"
#include "services/utilities_compute.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <utility>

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

// A name as it can be shown: its control characters as "?".
QString shown(QString text) {
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

// A file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes it now and tells whether everything written reached the file.
    bool close() {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Whether all of `data` was written; errno says why not.
bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = ENOSPC;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// A new file of the folder under a name no entry has, made anew (never an existing file, never through a
// link) and filled with `data`; its name, or empty when it could not be made or written, `error` then
// holding what the system said.
QByteArray writeTemporary(int folder, const QByteArray& data, const QSet<QByteArray>& taken, int& error) {
    error = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name =
            ".~zip-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        if (taken.contains(name))
            continue;
        Descriptor file(
            ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.valid()) {
            if (errno == EEXIST)
                continue;
            error = errno;
            return {};
        }
        if (!writeAll(file.get(), data) || !file.close()) {
            error = errno;
            ::unlinkat(folder, name.constData(), 0);
            return {};
        }
        return name;
    }
    return {};
}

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
    QHash<QString, QString> landing; // every file name written, with the entry that writes it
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
        if (hasControlCharacter(entryName))
            return refused(QStringLiteral("El archivo ZIP tiene una entrada con caracteres de control en el "
                                          "nombre: %1")
                               .arg(shown(entryName)));
        const bool folder = entryName.endsWith(QLatin1Char('/')) || entryName.endsWith(QLatin1Char('\\'));
        if (folder)
            continue;
        const QString name = zipEntryFileName(entryName);
        if (name.isEmpty())
            return refused(
                QStringLiteral("El archivo ZIP tiene una entrada sin nombre válido: %1").arg(entryName));
        if (const auto other = landing.constFind(name); other != landing.constEnd())
            return refused(QStringLiteral("El archivo ZIP tiene dos entradas que se extraen al mismo archivo "
                                          "%1: %2 y %3")
                               .arg(name, *other, entryName));
        landing.insert(name, entryName);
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
    // Every file is made and named through the folder itself, opened without following a link.
    const Descriptor dir(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return errno == ELOOP || errno == ENOTDIR
                   ? QStringLiteral("La carpeta %1 es un enlace: no se extrae en ella").arg(folder)
                   : QStringLiteral("No se pudo abrir la carpeta %1").arg(folder);
    QSet<QByteArray> names;
    for (const ZipEntry& entry : entries) {
        if (zipEntryFileName(entry.name) != entry.name || hasControlCharacter(entry.name))
            return QStringLiteral("No se extrae un archivo de nombre %1").arg(shown(entry.name));
        names.insert(QFile::encodeName(entry.name));
    }

    // First every entry into a file of its own, new; then each named as its entry. A file (or a link, never
    // followed) already of that name is first set aside under a name of its own, so that a failure can put it
    // back: a refused call leaves the folder as it was, and only a finished one drops what it replaced.
    std::vector<QByteArray> temporaries;
    std::vector<QByteArray> setAside; // per named entry: where the earlier file of its name went, or empty
    const auto undo = [&] { // the last named first, so that each name ends as it was before this call
        for (size_t i = temporaries.size(); i-- > 0;) {
            if (i >= setAside.size()) {
                ::unlinkat(dir.get(), temporaries[i].constData(), 0);
                continue;
            }
            const QByteArray name = QFile::encodeName(entries[i].name);
            if (setAside[i].isEmpty())
                ::unlinkat(dir.get(), name.constData(), 0);
            else
                ::renameat(dir.get(), setAside[i].constData(), dir.get(), name.constData());
        }
    };
    // The file named with what the system said (a folder in the way, no room, a file that cannot be
    // replaced), as the exports word it.
    const auto failed = [&](const ZipEntry& entry, int error) {
        undo();
        return shell::unwritableFile(QDir(folder).filePath(entry.name), shell::fileSystemError(error));
    };
    int error = 0;
    for (const ZipEntry& entry : entries) {
        const QByteArray temporary = writeTemporary(dir.get(), entry.data, names, error);
        if (temporary.isEmpty())
            return failed(entry, error);
        temporaries.push_back(temporary);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const QByteArray name = QFile::encodeName(entries[i].name);
        QByteArray aside;
        struct stat earlier {};
        if (::fstatat(dir.get(), name.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0) {
            // A folder of that name is never replaced: the naming below is refused.
            if (!S_ISDIR(earlier.st_mode)) {
                aside = writeTemporary(dir.get(), {}, names, error);
                if (aside.isEmpty())
                    return failed(entries[i], error);
                if (::renameat(dir.get(), name.constData(), dir.get(), aside.constData()) != 0) {
                    error = errno;
                    ::unlinkat(dir.get(), aside.constData(), 0);
                    return failed(entries[i], error);
                }
            }
        } else if (errno != ENOENT) {
            return failed(entries[i], errno);
        }
        if (::renameat(dir.get(), temporaries[i].constData(), dir.get(), name.constData()) != 0) {
            error = errno;
            if (!aside.isEmpty())
                ::renameat(dir.get(), aside.constData(), dir.get(), name.constData());
            return failed(entries[i], error);
        }
        setAside.push_back(aside);
    }
    for (const QByteArray& aside : setAside)
        if (!aside.isEmpty())
            ::unlinkat(dir.get(), aside.constData(), 0);
    return {};
}

QString zipExtractionFolder(const QString& workFolder, const QString& archivePath) {
    return QDir(workFolder).filePath(QStringLiteral("zip/") + QFileInfo(archivePath).completeBaseName());
}

} // namespace tandoril::services
