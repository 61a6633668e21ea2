/*
 * Wraps the system calls the table code relies on: byte-range and whole-file locks, a descriptor
 * owner, transfers that finish or fail, and the temporary files of whole-file writes. The lock
 * functions never wait, so a conflict comes back to the caller at once. The transfer loops resume
 * after a signal or a partial transfer. The names made by createTemporaryBeside() carry the
 * process id that removeLeftTemporaries() later reads back, so the name format and the pattern
 * must change together.
 */
#include "platform/xbase/tablefile.h"

#include "platform/shell/wholefile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tandoril::xbase::detail {

namespace {

struct flock makeLock(short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    // The open-file-description commands require a zero l_pid and fail with EINVAL otherwise.
    lock.l_pid = 0;
    return lock;
}

} // namespace

bool tryLock(int fd, short type, off_t start, off_t length) {
    struct flock lock = makeLock(type, start, length);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void unlock(int fd, off_t start, off_t length) {
    struct flock lock = makeLock(F_UNLCK, start, length);
    fcntl(fd, F_OFD_SETLK, &lock);
}

bool isLockedElsewhere(int fd, off_t start, off_t length) {
    // A write lock is used as the probe because it conflicts with read and write locks alike. The
    // kernel sets the type to F_UNLCK when nothing stands in the way; locks of this same
    // descriptor do not count.
    struct flock lock = makeLock(F_WRLCK, start, length);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return false;
    return lock.l_type != F_UNLCK;
}

bool tryWholeFileLock(int fd, bool exclusive) {
    constexpr long kNfs = 0x6969;
    constexpr long kSmb = 0x517B;
    constexpr long kCifs = 0xFF534D42;
    constexpr long kSmb2 = 0xFE534D42;
    struct statfs info {};
    if (fstatfs(fd, &info) == 0) {
        const long type = static_cast<long>(info.f_type);
        if (type == kNfs || type == kSmb || type == kCifs || type == kSmb2)
            return true;
    }
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        return errno != EWOULDBLOCK; // a file system without these locks: nobody can hold one
    }
    return true;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // release() empties the source before reset() closes the old descriptor, so moving a handle
    // onto itself keeps its descriptor open.
    reset(other.release());
    return *this;
}

FileHandle::~FileHandle() {
    reset();
}

int FileHandle::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void FileHandle::reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

QString systemError(int error) {
    // Said of the table's own path: "<path>: no existe", "<path>: es una carpeta".
    switch (error) {
    case ENOENT:
        return QStringLiteral("no existe");
    case EISDIR:
        return QStringLiteral("es una carpeta");
    case ENOTDIR:
        return QString::fromLocal8Bit(std::strerror(error));
    default:
        return shell::fileSystemError(error);
    }
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // The kernel may take fewer bytes than asked: if 4096 of 10000 are written, the next pass
        // starts at byte 4096 with 5904 left.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAt(int fd, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool readAt(int fd, char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // The file ended before `size` bytes were read. That is no error to pread, which leaves
        // errno alone, so one is set here for the caller to report.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

FileHandle createTemporaryBeside(const QString& path, QString& temporaryPath) {
    static std::atomic<unsigned> counter{0};
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For "datos.dbf" in process 4321 with the counter at 7 the name is
        // ".datos.dbf.4321-7.tmp".
        temporaryPath = QStringLiteral("%1/.%2.%3-%4.tmp")
                            .arg(info.absolutePath(), info.fileName())
                            .arg(::getpid())
                            .arg(counter.fetch_add(1));
        const int fd =
            ::open(QFile::encodeName(temporaryPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL refuses a name that exists, and only that failure is worth another number. Others
        // return a closed handle at once.
        if (fd >= 0 || errno != EEXIST)
            return FileHandle(fd);
    }
    return FileHandle();
}

namespace {

// Whether a process of this id runs (or runs under another user, which this one may not signal).
bool processRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

void removeLeftTemporaries(const QString& folder) {
    constexpr std::time_t kStale = 24 * 60 * 60;
    // At most nine digits are accepted for the process id, so that toInt() cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.([0-9]{1,9})-[0-9]+\\.tmp$"));
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const auto pid = static_cast<pid_t>(match.captured(1).toInt());
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat info {};
        // The file may have been renamed or removed since the folder was listed; it is then
        // skipped.
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const bool stale = std::time(nullptr) - info.st_mtime > kStale;
        // This process's own files are never orphans, though they are still removed once they are
        // older than a day.
        const bool orphan = pid > 0 && pid != ::getpid() && !processRuns(pid);
        if (stale || orphan)
            ::unlink(path.constData());
    }
}

} // namespace tandoril::xbase::detail
