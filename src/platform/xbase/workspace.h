#pragma once

#include "platform/xbase/error.h"
#include "platform/xbase/field.h"
#include "platform/xbase/options.h"
#include "platform/xbase/workarea.h"

#include <QAnyStringView>
#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tandoril::xbase {

namespace detail {
class Table;
}

// The process's local tables: work areas by alias (names compared without case), the current work area,
// the tables in memory shared by the work areas of the same file, the index files kept by path, and the
// soft-seek switch. Table and index file names are matched without case; ".dbf" is added to a table name
// without extension; backslashes separate folders like slashes.
//
// Index files are not written to disk. An index file created by a work area is kept here by its path for the
// life of the process: any later open of a table with it, or of it on an open table, builds the same orders
// from the key expressions over the rows the table has then. So an index stays valid across the emptying or
// recreation of its table, and is rebuilt when the table is opened again.
class Workspace {
public:
    Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace(); // closes every table, writing pending changes

    // The program's workspace.
    static Workspace& instance();

    // Opens a table under an alias and makes it current, on its first row. Throws Error when the file is
    // missing or damaged, the alias is taken, or the open conflicts with another handle (an exclusive open
    // while any handle holds the file, in this process or another; a shared one while an exclusive one does).
    WorkArea& use(const QString& path, const QString& alias, const OpenOptions& options = {});
    WorkArea* find(QAnyStringView alias) const;
    // Makes the alias current; an alias that is not open changes nothing and gives null.
    WorkArea* select(QAnyStringView alias);
    void selectNone();
    WorkArea* current() const { return m_current; }
    // Closes an alias (nothing when it is not open); when it was current, no work area is current after.
    // A table whose last handle closes writes its pending changes; Error when that fails.
    void close(QAnyStringView alias);
    // Opens an alias held exclusively again shared, as close() and then use() of its file under the same
    // alias with `options` would, but from the rows in memory: pending changes are written once (whole,
    // through a temporary file, as a close writes them) and no other handle can take the file in between;
    // the indexes the table has built serve the orders of `options` as they are. An alias not held
    // exclusively is closed and opened again. Throws Error as close() and use() do; the alias is then
    // closed.
    WorkArea& reopenShared(QAnyStringView alias, const OpenOptions& options = {});
    void closeAll();
    void flushAll();

    // Writes an empty table with these fields, replacing any file of that name; refused while the file is
    // open.
    void createTable(const QString& path, const std::vector<FieldSpec>& fields);
    bool tableExists(const QString& path) const;
    // The fields of a table file as its header declares them, read without opening the table (a table open
    // here answers from memory). Throws DamagedTable when the header cannot be read as a table, Error when
    // the file is missing or cannot be read.
    std::vector<FieldSpec> tableFields(const QString& path) const;
    // Renames a table file (refused while it is open here), replacing nothing: the target must not exist.
    // Gives the file that was renamed; throws Error naming both files.
    QString moveTable(const QString& from, const QString& to);
    // Copies a file byte for byte (an open table of this workspace is written first), replacing the target.
    void copyFile(const QString& from, const QString& to);
    // Whether an index file of that path was created in this process (without extension: ".cdx" or ".ntx").
    bool indexExists(const QString& path) const;

    // Inexact seek: a seek that finds no equal key stops at the first greater key. Off at start.
    bool softSeek() const { return m_softSeek; }
    void setSoftSeek(bool on) { m_softSeek = on; }

    // Today's date for the header of written tables (the system date unless set).
    void setClock(std::function<QDate()> today);

private:
    friend class WorkArea;
    struct IndexTag {
        QString name;
        QString expression;
    };
    struct IndexFile {
        QString key;
        bool compound = false;
        std::vector<IndexTag> tags;
    };

    const IndexFile* findIndexFile(const QString& path) const;
    const IndexFile& registerIndex(const QString& path, bool compound, const QString& tag,
                                   const QString& expression);
    static QString indexKey(const QString& path, bool compound);
    QString tablePath(const QString& path) const; // the file on disk, or empty
    std::shared_ptr<detail::Table> openTable(const QString& canonicalPath) const;
    QDate today() const;
    // The first use of a folder by this workspace removes the temporary files killed writers left in it.
    void tidyFolder(const QString& fileInFolder);

    std::vector<std::unique_ptr<WorkArea>> m_areas;
    WorkArea* m_current = nullptr;
    std::map<QString, std::weak_ptr<detail::Table>> m_tables; // by canonical path
    std::map<QString, IndexFile> m_indexFiles;                // by lower-case absolute path
    std::set<QString> m_tidiedFolders;
    bool m_softSeek = false;
    int m_nextId = 0;
    std::function<QDate()> m_clock;
};

// Remembers the current work area with its order and row, and makes them current again when it goes out of
// scope (the work area only when it is still open; no work area when there was none).
class SavedArea {
public:
    explicit SavedArea(Workspace& workspace = Workspace::instance());
    SavedArea(const SavedArea&) = delete;
    SavedArea& operator=(const SavedArea&) = delete;
    ~SavedArea();

private:
    Workspace& m_workspace;
    bool m_hadArea = false;
    QString m_alias;
    int m_order = 0;
    std::uint32_t m_recno = 0;
};

} // namespace tandoril::xbase
