#pragma once

// A disk that fills up: a tmpfs of a few pages mounted on a folder of the test's own, for the writes that
// must fail whole when no room is left.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tandoril::testing {

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 64) {
        const QByteArray where = QFile::encodeName(m_dir.path());
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
        if (::mount("tandoril-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) ==
            0)
            m_mounted = true;
        else
            error = QStringLiteral("no se pudo montar un tmpfs (hace falta ser root): %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Takes the room left but `leftKilobytes` with the file "relleno" (tmpfs counts whole pages of 4 KB).
    bool fill(int leftKilobytes = 0) {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("relleno"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray page(4096, 'r');
        while (::write(fd, page.constData(), static_cast<size_t>(page.size())) == page.size()) {
        }
        const bool full = errno == ENOSPC;
        if (full && leftKilobytes > 0) {
            const off_t size = ::lseek(fd, 0, SEEK_END);
            ::ftruncate(fd, std::max<off_t>(0, size - off_t(leftKilobytes) * 1024));
        }
        ::close(fd);
        return full;
    }

    // The names in the disk's folder, hidden ones too.
    QStringList entries() const {
        return QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString error;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace tandoril::testing
