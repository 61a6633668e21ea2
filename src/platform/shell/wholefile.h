#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tandoril::shell {

// A file that appears whole or not at all: the program's one way of writing the files it hands the user
// (workbooks, text exports, PDF). The bytes go to a new file beside the target; every write, the flush to
// disk, the close and the rename over the target are checked. Until the rename an earlier file of that name
// stays as it was, and a file that is not committed leaves nothing behind.
class WholeFile {
public:
    explicit WholeFile(QString path);
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    ~WholeFile(); // removes the new file unless it was committed

    const QString& path() const { return m_path; }
    // The new file, for a writer that writes it by name (the spreadsheet library): empty when it could
    // not be created.
    const QString& temporaryPath() const { return m_temporary; }

    // False once a write has failed; the first failure's reason is kept for commit.
    bool write(QByteArrayView bytes);
    // Marks the file as failed with a reason of the caller's (a writer that wrote it by name).
    void fail(const QString& reason);
    // Puts the file in the target's place. On failure the reason in Spanish, naming the target and what
    // the system said ("No se pudo escribir el archivo /x/reporte.csv: no queda espacio en el disco."),
    // and the new file is removed.
    std::optional<QString> commit();

private:
    QString m_path;
    QString m_temporary;
    int m_fd = -1;
    QString m_reason;
    bool m_committed = false;
};

// Writes the bytes as a whole file; the reason, as WholeFile::commit gives it, when it could not be written.
std::optional<QString> writeWholeFile(const QString& path, QByteArrayView bytes);

// "No se pudo escribir el archivo <path>: <reason>."
QString unwritableFile(const QString& path, const QString& reason);
// A Spanish description of an errno value ("no queda espacio en el disco").
QString fileSystemError(int error);

} // namespace tandoril::shell
