/*
 * Writes a file under a temporary name in the target's folder and renames it over the target once
 * everything has succeeded. The constructor creates the temporary, write() fills it, and commit()
 * flushes, closes and renames in that order. The first failure is kept as text in m_reason, which
 * turns every later step into a no-op until commit() reports it. The destructor cleans up whatever
 * was not committed.
 */
#include "platform/shell/wholefile.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tandoril::shell {

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// A new file beside `path`, ".<name>.<process id>-<number>.tmp" (the work folder's left temporaries are
// cleared by that pattern), with the mode an earlier file of that name has.
int createBeside(const QString& path, QString& temporary) {
    static std::atomic<unsigned> counter{0};
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = QStringLiteral("%1/.%2.%3-%4.tmp")
                        .arg(info.absolutePath(), info.fileName())
                        .arg(::getpid())
                        .arg(counter.fetch_add(1));
        // O_EXCL refuses a name that already exists, so another file is never overwritten; only
        // that case goes on to the next number.
        const int fd = ::open(encoded(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat earlier {};
            // The rename puts the new file's mode in place of the old one. Copying it here keeps
            // an earlier 0640 file at 0640, where a umask of 022 would have given 0644; fchmod is
            // not subject to the umask.
            if (::stat(encoded(path).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode))
                ::fchmod(fd, earlier.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    temporary.clear();
    return -1;
}

} // namespace

QString fileSystemError(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permiso denegado");
    case ENOENT:
        return QStringLiteral("la carpeta no existe");
    case ENOTDIR:
        return QStringLiteral("la carpeta no es una carpeta");
    case ENOSPC:
        return QStringLiteral("no queda espacio en el disco");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case EDQUOT:
        return QStringLiteral("se agotó la cuota de disco");
    case EFBIG:
        return QStringLiteral("el archivo pasaría del tamaño permitido");
    case EIO:
        return QStringLiteral("error de entrada o salida");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("hay demasiados archivos abiertos");
    case EISDIR:
        return QStringLiteral("hay una carpeta con ese nombre");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString unwritableFile(const QString& path, const QString& reason) {
    return QStringLiteral("No se pudo escribir el archivo %1: %2.").arg(path, reason);
}

WholeFile::WholeFile(QString path) : m_path(std::move(path)) {
    m_fd = createBeside(m_path, m_temporary);
    if (m_fd < 0)
        m_reason = fileSystemError(errno);
}

WholeFile::~WholeFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temporary.isEmpty())
        ::unlink(encoded(m_temporary).constData());
}

bool WholeFile::write(QByteArrayView bytes) {
    // Also covers a file that could not be created, so m_fd is valid below.
    if (!m_reason.isEmpty())
        return false;
    const char* data = bytes.data();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        // The system may take only part of the bytes: if 4096 of 10000 are written, the next pass
        // starts at offset 4096 with 5904 left.
        const ssize_t n = ::write(m_fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so it is reported as a full disk; retrying it could loop
        // forever.
        if (n <= 0) {
            m_reason = fileSystemError(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void WholeFile::fail(const QString& reason) {
    if (m_reason.isEmpty())
        m_reason = reason;
}

std::optional<QString> WholeFile::commit() {
    if (m_committed)
        return std::nullopt;
    // The data on the disk before the name: a crash or a full disk found at the flush leaves the earlier
    // file, never an empty one.
    if (m_reason.isEmpty() && ::fsync(m_fd) != 0 && errno != EINVAL)
        m_reason = fileSystemError(errno);
    if (m_fd >= 0) {
        // m_fd becomes -1 before the close, whatever its outcome, so the destructor cannot close a
        // number that may since belong to another file.
        const int closed = ::close(std::exchange(m_fd, -1));
        if (closed != 0 && m_reason.isEmpty())
            m_reason = fileSystemError(errno);
    }
    // Both names are in one folder, hence normally on one file system, where rename replaces the
    // target in a single step.
    if (m_reason.isEmpty() && ::rename(encoded(m_temporary).constData(), encoded(m_path).constData()) != 0)
        m_reason = fileSystemError(errno);
    if (!m_reason.isEmpty()) {
        if (!m_temporary.isEmpty())
            ::unlink(encoded(m_temporary).constData());
        // An empty name leaves the destructor nothing to remove. The reason stays, so calling
        // commit() again returns the same message.
        m_temporary.clear();
        return unwritableFile(m_path, m_reason);
    }
    m_committed = true;
    return std::nullopt;
}

std::optional<QString> writeWholeFile(const QString& path, QByteArrayView bytes) {
    WholeFile file(path);
    // The result can be ignored: a failed write leaves its reason for commit() to return.
    file.write(bytes);
    return file.commit();
}

} // namespace tandoril::shell
