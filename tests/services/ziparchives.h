#pragma once

// ZIP archives written for the tests with minizip, hostile ones among them.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <vector>
#include <zip.h>

namespace tandoril::testing {

struct ZipInput {
    QByteArray name;
    QByteArray data;
    const char* password = nullptr;
};

inline QByteArray zipArchive(const std::vector<ZipInput>& entries) {
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("a.zip")).toLocal8Bit();
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    for (const ZipInput& entry : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip3_64(
            zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
            Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, entry.password,
            entry.password ? crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()),
                                   static_cast<uInt>(entry.data.size()))
                           : 0,
            0);
        zipWriteInFileInZip(zip, entry.data.constData(), static_cast<unsigned>(entry.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile file(QString::fromLocal8Bit(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The archive with the uncompressed size of its first entry's central record set to `size`.
inline QByteArray withDeclaredSize(QByteArray archive, quint32 size) {
    const qsizetype central = archive.indexOf(QByteArray("PK\x01\x02", 4));
    for (int i = 0; i < 4; ++i)
        archive[central + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return archive;
}

// The archive with every `from` in its entries' names (local and central records alike) changed to `to`, of
// the same length: names that minizip will not write, such as one holding a NUL.
inline QByteArray withNameChanged(QByteArray archive, const QByteArray& from, const QByteArray& to) {
    return archive.replace(from, to);
}

} // namespace tandoril::testing
