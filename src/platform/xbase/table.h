#pragma once

#include "platform/xbase/dbfformat.h"
#include "platform/xbase/options.h"
#include "platform/xbase/recordbuffer.h"
#include "platform/xbase/tablefile.h"

#include <QAnyStringView>
#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tandoril::xbase::detail {

class OrderIndex;

// One table file in memory, shared by every handle of the workspace that opened it: its records, the indexes
// built over them, the handles' locks, and the moment changes reach the file.
class Table {
public:
    using Clock = std::function<QDate()>;

    // Opens the file at `path` (as found on disk) for a first handle, taking its open lock.
    static std::shared_ptr<Table> open(const QString& path, bool exclusive, Clock clock);
    // Reads the file and closes it again (the source of an append-from); refused while it is held
    // exclusively.
    static std::unique_ptr<Table> snapshot(const QString& path);
    // Writes an empty table with this layout, replacing the file through a temporary one.
    static void create(const QString& path, Layout layout, const QDate& today);

    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table();

    const QString& path() const { return m_path; }
    const std::vector<Field>& fields() const { return m_layout.fields; }
    int fieldIndex(QAnyStringView name) const; // -1 when there is none
    std::uint32_t count() const { return m_count; }
    int recordLength() const { return m_layout.recordLength; }
    const char* record(std::uint32_t recno) const {
        return m_records.data() +
               static_cast<std::size_t>(recno - 1) * static_cast<std::size_t>(recordLength());
    }
    bool isDeleted(std::uint32_t recno) const { return record(recno)[0] == kDeletedFlag; }
    std::uint64_t revision() const { return m_revision; }
    bool isReadOnly() const { return m_readOnly; }

    // Handles. attach() throws Error when the open conflicts with the handles already there.
    void attach(int handle, bool exclusive, WritePolicy policy);
    // Releases the handle's locks; the last handle writes pending changes and closes the file. Throws Error
    // when that write fails (the file is closed all the same).
    void detach(int handle);
    bool isExclusive() const;
    // The exclusive handle `from` gives way to the shared handle `to` without the file being closed: its
    // locks are released and pending changes written, the new file carrying the shared open locks before it
    // replaces the old one; without pending changes the file's locks are turned shared. Throws Error when
    // the write fails (the handle is shared all the same and the changes still pending).
    void shareHandle(int from, int to, WritePolicy policy);

    // Changes; each throws Error on a read-only table or when the file cannot be written.
    void writeField(std::uint32_t recno, int field, const char* bytes);
    void setDeleted(std::uint32_t recno, bool deleted);
    std::uint32_t appendBlank();
    std::uint32_t appendRecord(const char* bytes); // a whole record, deletion flag included
    void zap();
    // Puts the records in this order: `order[i]` is the record that becomes record i + 1, every record
    // named once; refused while a row is locked. The indexes are built again.
    void reorder(const std::vector<std::uint32_t>& order);
    void flush();

    // The index of (index file, tag) over this table, built on first use and shared by the handles.
    std::shared_ptr<OrderIndex> attachIndex(const QString& fileKey, const QString& tag,
                                            const QString& expression);
    void dropUnusedIndexes();

    // Locks. A result other than LockHolder::None means the lock was not taken and tells who holds it.
    LockHolder tryLockRow(int handle, std::uint32_t recno);
    void unlockRow(int handle, std::uint32_t recno);
    void unlockRowsExcept(int handle, std::uint32_t keep);
    LockHolder tryLockTable(int handle);
    void unlockAll(int handle);
    bool holdsRow(int handle, std::uint32_t recno) const;
    bool holdsTable(int handle) const { return m_tableLockHolder == handle; }
    LockHolder tryAppendLock(int handle);
    void releaseAppendLock();

private:
    Table(QString path, Clock clock);
    void load();
    void requireWritable() const;
    void removeHandle(int handle); // its locks released
    bool writesOnChange() const;
    char* mutableRecord(std::uint32_t recno) {
        return m_records.data() +
               static_cast<std::size_t>(recno - 1) * static_cast<std::size_t>(recordLength());
    }
    void recordChanged(std::uint32_t recno, bool appended);
    void tableChanged(); // every record at once: the whole file written again when it writes on change
    void rewriteFile(bool keepOpen);
    void applyProcessLocks(int fd) const;
    [[noreturn]] void writeFailed(int error) const;

    struct HandleState {
        int id = 0;
        bool exclusive = false;
        WritePolicy policy = WritePolicy::OnClose;
    };
    struct AttachedIndex {
        QString fileKey;
        QString tag;
        std::shared_ptr<OrderIndex> index;
    };

    QString m_path;
    Clock m_clock;
    FileHandle m_file;
    bool m_readOnly = false;
    Layout m_layout;
    std::uint32_t m_count = 0;
    RecordBuffer m_records;
    bool m_dirty = false;
    std::uint64_t m_revision = 0;
    std::vector<HandleState> m_handles;
    int m_onChangeHandles = 0;
    std::map<std::uint32_t, int> m_rowLocks; // record -> handle
    int m_tableLockHolder = 0;
    bool m_appendLockHeld = false;
    std::vector<AttachedIndex> m_indexes;
};

} // namespace tandoril::xbase::detail
