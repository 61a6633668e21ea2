#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <sys/mount.h>

namespace tandoril::testing {

// A file system of its own of `bytes` (a tmpfs), mounted on a temporary folder for the life of the object:
// a disk that a test can fill. Mounting needs root; `mounted()` is false elsewhere and the test skips.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes) {
        if (!m_dir.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~SmallFileSystem() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Fills the disk with one file until no more fits, then gives back `leftBytes` of it. False when the
    // file could not be written.
    bool fill(qint64 leftBytes = 0) const {
        QFile filler(m_dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(64 * 1024, 'x');
        qint64 written = 0;
        for (;;) {
            const qint64 wrote = filler.write(block);
            if (wrote <= 0)
                break;
            written += wrote;
        }
        filler.close();
        return written >= leftBytes && filler.resize(written - leftBytes);
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace tandoril::testing
