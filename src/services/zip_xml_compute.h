#pragma once

// ZIP archives received from outside (electronic documents in XML), read from a byte buffer with minizip
// and written into a folder of their own, each entry under its file name alone. An archive is taken whole or
// not at all: a damaged archive, an encrypted entry, an entry name that is no file name or holds a control
// character, two entries of one file name, or more content than the bound gives a message and nothing is
// written.

#include <QByteArray>
#include <QString>
#include <vector>

namespace tandoril::services {

struct ZipLimits {
    qint64 totalBytes = 64LL * 1024 * 1024; // the content of all entries together, as declared and as read
    int entries = 10000;
};

struct ZipEntry {
    QString name; // the file name alone: folders dropped, with either separator
    QByteArray data;
};

struct ZipContents {
    std::vector<ZipEntry> entries; // files only, in the archive's order; empty when refused
    QString error;                 // why the archive was refused, in Spanish; empty when read
    bool ok() const { return error.isEmpty(); }
};

// The file name an entry extracts to: the last component of its name, "/" and "\" both separators.
// Empty when there is none or it is "." or "..". A name ending in a separator is a folder (also empty).
QString zipEntryFileName(const QString& entryName);

// Reads every file entry of an archive held in `bytes`, checking each entry's name and its data against its
// checksum.
ZipContents readZipArchive(const QByteArray& bytes, const ZipLimits& limits = {});

// Writes the entries into `folder` (made when missing, and refused when it is a link). Each file is made anew
// and then named, so a link already in the folder is replaced, never followed. A file that cannot be written
// (a folder of its name is never replaced) gives its message, naming the file and the reason ("No se pudo
// escribir el archivo /x/b.xml: hay una carpeta con ese nombre."), and leaves the folder as it was: the files
// this call wrote removed, the earlier files of their names back in place. Empty when all were written.
QString writeZipEntries(const std::vector<ZipEntry>& entries, const QString& folder);

// The folder an archive extracts into: "zip/<archive name without extension>" under the work folder.
QString zipExtractionFolder(const QString& workFolder, const QString& archivePath);

} // namespace tandoril::services
