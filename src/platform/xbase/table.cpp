/*
 * Holds a whole table in memory and writes it back to its file. open locks the file and then loads
 * it; handles are counted by attach and detach, and the last one to leave writes out what is
 * unsaved. Changes go through the record methods, which tell the attached indexes and end in
 * recordChanged or tableChanged; these either set m_dirty or write at once, depending on whether a
 * handle asked for OnChange. A full write goes to a temporary file that is renamed over the old
 * one, so the locks have to be carried to the new file.
 */
#include "platform/xbase/table.h"

#include "platform/xbase/error.h"
#include "platform/xbase/orderindex.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandoril::xbase::detail {

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Compares device and inode, so it tells whether the name still leads to the file that was opened.
// A name that no longer exists counts as a different file.
bool sameFile(int fd, const QString& path) {
    struct stat opened {};
    struct stat named {};
    if (fstat(fd, &opened) != 0 || stat(encoded(path).constData(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

[[noreturn]] void cannotOpen(const QString& path, int error) {
    if (error == ENOENT)
        throw Error(QStringLiteral("No se encuentra la tabla %1.").arg(path));
    throw Error(QStringLiteral("No se puede abrir la tabla %1: %2.").arg(path, systemError(error)));
}

// Folds only a to z, whatever the locale. Each unit of the view is compared with one byte of the
// name, so a UTF-16 unit above 0xFF matches nothing.
template <typename View> bool sameNameIgnoringCase(const QByteArray& name, View view) {
    if (name.size() != view.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c;
        if constexpr (std::is_same_v<View, QStringView>)
            c = view[i].unicode();
        else
            c = static_cast<unsigned char>(view.data()[i]);
        if (c >= 'a' && c <= 'z')
            c -= 0x20;
        char n = name[i];
        if (n >= 'a' && n <= 'z')
            n = static_cast<char>(n - 0x20);
        if (c != static_cast<unsigned char>(n))
            return false;
    }
    return true;
}

} // namespace

Table::Table(QString path, Clock clock) : m_path(std::move(path)), m_clock(std::move(clock)) {}

Table::~Table() = default;

// Takes the locks before load, so that a program respecting them cannot change the file while it
// is read. The file is opened at most four times.
std::shared_ptr<Table> Table::open(const QString& path, bool exclusive, Clock clock) {
    std::shared_ptr<Table> table(new Table(path, std::move(clock)));
    const QByteArray name = encoded(path);
    for (int attempt = 0;; ++attempt) {
        int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        table->m_readOnly = false;
        // A file that may not be written is still opened for reading; m_readOnly then makes
        // requireWritable refuse changes. It is set again on each attempt, as a replacement file
        // may have other permissions.
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            table->m_readOnly = true;
        }
        if (fd < 0)
            cannotOpen(path, errno);
        table->m_file.reset(fd);
        // A write lock needs a descriptor open for writing, so an exclusive open cannot fall back
        // to reading.
        if (exclusive && table->m_readOnly)
            throw Error(
                QStringLiteral("La tabla %1 es de solo lectura: no se puede abrir en forma exclusiva.")
                    .arg(path));
        // Our processes meet at the open byte; other programs may lock the whole file instead.
        if (!tryLock(fd, exclusive ? F_WRLCK : F_RDLCK, lockbytes::kOpen, 1) ||
            !tryWholeFileLock(fd, exclusive)) {
            if (exclusive)
                throw Error(
                    QStringLiteral("La tabla %1 está en uso por otro programa: no se puede abrir en forma "
                                   "exclusiva.")
                        .arg(path));
            throw Error(
                QStringLiteral("La tabla %1 está abierta en forma exclusiva por otro programa.").arg(path));
        }
        // The file may have been replaced between the open and the lock: then open the new one.
        if (sameFile(fd, path) || attempt == 3)
            break;
    }
    table->load();
    return table;
}

// Shares the file only for as long as loading takes. Afterwards the records live in memory alone,
// and m_readOnly keeps any change from trying to reach a file that is no longer held.
std::unique_ptr<Table> Table::snapshot(const QString& path) {
    std::unique_ptr<Table> table(new Table(path, {}));
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        cannotOpen(path, errno);
    table->m_file.reset(fd);
    table->m_readOnly = true;
    if (!tryLock(fd, F_RDLCK, lockbytes::kOpen, 1) || !tryWholeFileLock(fd, false))
        throw Error(
            QStringLiteral("La tabla %1 está abierta en forma exclusiva por otro programa.").arg(path));
    table->load();
    table->m_file.reset();
    return table;
}

// Checks sizes before reading: first the fixed part, which declares the full header length, then
// the whole header, then the records that follow it.
void Table::load() {
    const int fd = m_file.get();
    struct stat info {};
    if (fstat(fd, &info) != 0)
        cannotOpen(m_path, errno);
    // A folder can be opened for reading without an error, so it has to be turned away here.
    if (S_ISDIR(info.st_mode))
        cannotOpen(m_path, EISDIR);
    char first[kFileHeaderSize];
    if (info.st_size < kFileHeaderSize)
        parseHeader(QByteArray(), info.st_size, m_path); // throws: too short
    if (!readAt(fd, first, sizeof first, 0))
        cannotOpen(m_path, errno);
    const int headerLength = declaredHeaderLength(first);
    if (headerLength > info.st_size)
        throw DamagedTable(
            QStringLiteral("La tabla %1 está dañada o no es una tabla dBASE III: la cabecera declara %2 "
                           "bytes y el archivo tiene %3.")
                .arg(m_path)
                .arg(headerLength)
                .arg(info.st_size));
    // At least the fixed part is read even if the header declares less, so parseHeader has those
    // bytes to judge.
    QByteArray header(std::max(headerLength, kFileHeaderSize), Qt::Uninitialized);
    if (!readAt(fd, header.data(), static_cast<std::size_t>(header.size()), 0))
        cannotOpen(m_path, errno);
    m_layout = parseHeader(header, info.st_size, m_path);
    m_count = m_layout.count;
    const std::size_t bytes = static_cast<std::size_t>(m_count) * static_cast<std::size_t>(recordLength());
    m_records.resize(bytes);
    if (bytes > 0 && !readAt(fd, m_records.data(), bytes, headerLength))
        cannotOpen(m_path, errno);
}

// Writes an empty table, a header with count 0 and the end-of-file byte, under a temporary name.
// The rename puts it in place whole, so a failure before that leaves any existing file at `path`
// as it was.
void Table::create(const QString& path, Layout layout, const QDate& today) {
    stampHeader(layout.header, 0, today);
    QString temporary;
    FileHandle file = createTemporaryBeside(path, temporary);
    if (!file.isOpen())
        throw Error(QStringLiteral("No se puede crear la tabla %1: %2.").arg(path, systemError(errno)));
    const char end = kEndOfFile;
    if (!writeAll(file.get(), layout.header.constData(), static_cast<std::size_t>(layout.header.size())) ||
        !writeAll(file.get(), &end, 1) ||
        ::rename(encoded(temporary).constData(), encoded(path).constData()) != 0) {
        // Kept before unlink, which may set errno itself.
        const int error = errno;
        ::unlink(encoded(temporary).constData());
        throw Error(QStringLiteral("No se puede crear la tabla %1: %2.").arg(path, systemError(error)));
    }
}

// Gives the first field whose name matches, counted from 0, or -1. visit passes the name in its
// own encoding, so nothing is converted.
int Table::fieldIndex(QAnyStringView name) const {
    return name.visit([this](auto view) {
        for (std::size_t i = 0; i < m_layout.fields.size(); ++i) {
            if (sameNameIgnoringCase(m_layout.fields[i].name, view))
                return static_cast<int>(i);
        }
        return -1;
    });
}

// An exclusive handle is alone by the rule attach enforces, so looking at the first one is enough.
bool Table::isExclusive() const {
    return m_handles.size() == 1 && m_handles.front().exclusive;
}

bool Table::writesOnChange() const {
    return m_onChangeHandles > 0;
}

// All that can throw comes before the handle is added, so a refused or failed attach leaves the
// list and the count unchanged.
void Table::attach(int handle, bool exclusive, WritePolicy policy) {
    if (!m_handles.empty()) {
        if (isExclusive())
            throw Error(QStringLiteral("La tabla %1 ya está abierta en forma exclusiva.").arg(m_path));
        if (exclusive)
            throw Error(QStringLiteral("La tabla %1 ya está abierta: no se puede abrir en forma exclusiva.")
                            .arg(m_path));
    }
    // recordChanged writes single records in place for such a handle, which is right only if the
    // file already holds all earlier changes.
    if (policy == WritePolicy::OnChange && !writesOnChange())
        flush(); // from now on the file must hold every change
    m_handles.push_back({handle, exclusive, policy});
    if (policy == WritePolicy::OnChange)
        ++m_onChangeHandles;
}

// Lowers m_onChangeHandles with the handle it removes; writesOnChange depends on the two staying
// in step.
void Table::removeHandle(int handle) {
    unlockAll(handle);
    std::erase_if(m_handles, [&](const HandleState& h) {
        if (h.id != handle)
            return false;
        if (h.policy == WritePolicy::OnChange)
            --m_onChangeHandles;
        return true;
    });
}

void Table::detach(int handle) {
    removeHandle(handle);
    if (!m_handles.empty())
        return;
    // m_file stays open until the rewrite is over, because rewriteFile copies the permissions from
    // it. If writing fails it is let go all the same, and the caller gets the error.
    try {
        if (m_dirty)
            rewriteFile(false);
    } catch (...) {
        m_file.reset();
        throw;
    }
    m_file.reset();
}

// Replaces one handle by another that is shared. The list is changed first, since isExclusive,
// read when locks are put on a new file, must already say no.
void Table::shareHandle(int from, int to, WritePolicy policy) {
    removeHandle(from);
    m_handles.push_back({to, false, policy});
    if (policy == WritePolicy::OnChange)
        ++m_onChangeHandles;
    // The rewritten file gets shared locks from applyProcessLocks, so there is nothing left to
    // convert.
    if (m_dirty) {
        rewriteFile(true);
        return;
    }
    // A lock of a descriptor that holds one is converted: the open byte at once, the whole-file lock after
    // the exclusive one is given up (our processes meet at the open byte first).
    tryLock(m_file.get(), F_RDLCK, lockbytes::kOpen, 1);
    tryWholeFileLock(m_file.get(), false);
}

void Table::requireWritable() const {
    if (m_readOnly)
        throw Error(QStringLiteral("La tabla %1 es de solo lectura.").arg(m_path));
}

void Table::writeFailed(int error) const {
    throw Error(QStringLiteral("No se puede escribir la tabla %1: %2.").arg(m_path, systemError(error)));
}

// `bytes` must hold the field's full width. A record number out of range is ignored, and equal
// bytes return early, leaving the revision, the indexes and the file alone.
void Table::writeField(std::uint32_t recno, int field, const char* bytes) {
    requireWritable();
    if (recno < 1 || recno > m_count)
        return;
    const Field& f = m_layout.fields[static_cast<std::size_t>(field)];
    char* target = mutableRecord(recno) + f.offset;
    if (std::memcmp(target, bytes, static_cast<std::size_t>(f.width)) == 0)
        return;
    // Before the copy, because an index finds the record's entry by the old key. Indexes whose key
    // does not use this field keep their order.
    for (const AttachedIndex& attached : m_indexes) {
        if (attached.index->key().dependsOn(field))
            attached.index->beforeKeyChange(recno);
    }
    std::memcpy(target, bytes, static_cast<std::size_t>(f.width));
    recordChanged(recno, false);
}

// Only the first byte of the record changes. The record keeps its number, and no index is told, so
// it also keeps its place in the orders.
void Table::setDeleted(std::uint32_t recno, bool deleted) {
    requireWritable();
    if (recno < 1 || recno > m_count)
        return;
    char& flag = mutableRecord(recno)[0];
    const char wanted = deleted ? kDeletedFlag : kLiveFlag;
    if (flag == wanted)
        return;
    flag = wanted;
    recordChanged(recno, false);
}

std::uint32_t Table::appendBlank() {
    return appendRecord(nullptr);
}

// `bytes` must be a whole record, flag included, and must not point into this table's own records,
// which the resize may move. A null pointer gives a record of spaces.
std::uint32_t Table::appendRecord(const char* bytes) {
    requireWritable();
    // The count stays below UINT32_MAX, so loops such as `recno <= count` with a 32-bit counter
    // can end.
    if (m_count == UINT32_MAX - 1)
        throw Error(QStringLiteral("La tabla %1 no admite más registros.").arg(m_path));
    // Before the count is raised: if memory runs out here, the table still has its old records and
    // count.
    m_records.resize(static_cast<std::size_t>(m_count + 1) * static_cast<std::size_t>(recordLength()));
    ++m_count;
    if (bytes != nullptr)
        std::memcpy(mutableRecord(m_count), bytes, static_cast<std::size_t>(recordLength()));
    else
        std::memset(mutableRecord(m_count), ' ', static_cast<std::size_t>(recordLength()));
    for (const AttachedIndex& attached : m_indexes)
        attached.index->appended(m_count);
    recordChanged(m_count, true);
    return m_count;
}

void Table::zap() {
    requireWritable();
    m_count = 0;
    m_records.clear();
    for (const AttachedIndex& attached : m_indexes)
        attached.index->clear();
    tableChanged();
}

// order[i] is the present number of the record that becomes number i + 1. The whole list is
// checked before any record moves.
void Table::reorder(const std::vector<std::uint32_t>& order) {
    requireWritable();
    // A row lock names its record by number, here and in the file's lock bytes.
    if (!m_rowLocks.empty())
        throw Error(QStringLiteral("La tabla %1 tiene filas bloqueadas: no se puede ordenar.").arg(m_path));
    std::vector<bool> placed(static_cast<std::size_t>(m_count) + 1, false);
    bool permutation = order.size() == m_count;
    for (std::size_t i = 0; permutation && i < order.size(); ++i) {
        // The range is tested before `placed` is read. With the right size, no number out of range
        // and none twice, every record is named once.
        permutation = order[i] >= 1 && order[i] <= m_count && !placed[order[i]];
        if (permutation)
            placed[order[i]] = true;
    }
    if (!permutation)
        throw Error(
            QStringLiteral("El nuevo orden de la tabla %1 no nombra cada registro una vez.").arg(m_path));
    // In place, cycle by cycle, so that no second copy of the records is made.
    const auto length = static_cast<std::size_t>(recordLength());
    // Holds the one record a cycle overwrites first. With order {3, 1, 2}, record 1 is held, 3 is
    // copied to 1, 2 to 3, and the held one to 2, which closes the cycle.
    std::vector<char> held(length);
    placed.assign(placed.size(), false);
    for (std::uint32_t start = 1; start <= m_count; ++start) {
        if (placed[start])
            continue;
        std::memcpy(held.data(), record(start), length);
        for (std::uint32_t target = start;;) {
            placed[target] = true;
            const std::uint32_t source = order[target - 1];
            if (source == start) {
                std::memcpy(mutableRecord(target), held.data(), length);
                break;
            }
            std::memcpy(mutableRecord(target), record(source), length);
            target = source;
        }
    }
    // The numbers now stand for other records, so old positions say nothing; the indexes sort
    // afresh when next needed.
    for (const AttachedIndex& attached : m_indexes)
        attached.index->rebuild();
    tableChanged();
}

void Table::flush() {
    if (m_dirty)
        rewriteFile(true);
}

void Table::tableChanged() {
    ++m_revision;
    m_dirty = true;
    if (writesOnChange())
        rewriteFile(true);
}

// The revision goes up even when the write fails, since the record in memory has changed by then.
void Table::recordChanged(std::uint32_t recno, bool appended) {
    ++m_revision;
    if (!writesOnChange()) {
        m_dirty = true;
        return;
    }
    // In place: the record (and the end-of-file byte after a new one) first, then the header from the date
    // to the language driver (the count among them), so that an interrupted write leaves a file that still
    // reads as declared.
    const off_t headerLength = m_layout.header.size();
    // With a header of 97 bytes and records of 20, record 3 starts at 97 + 2 * 20 = 137. The cast
    // comes before the product so that it is not worked out in 32 bits.
    const off_t offset = headerLength + static_cast<off_t>(recno - 1) * recordLength();
    const int fd = m_file.get();
    const char end = kEndOfFile;
    stampHeader(m_layout.header, m_count, m_clock ? m_clock() : QDate());
    if (!writeAt(fd, record(recno), static_cast<std::size_t>(recordLength()), offset) ||
        (appended && !writeAt(fd, &end, 1, offset + recordLength())) ||
        !writeAt(fd, m_layout.header.constData() + 1, kLanguageDriverOffset, 1)) {
        m_dirty = true; // a later flush or close tries the whole file again
        writeFailed(errno);
    }
}

// Writes header, records and end byte to a temporary file, then renames it over the table. Until
// the rename the old file is untouched, and on failure m_dirty is left as it was, so a change
// still waiting can be written later.
void Table::rewriteFile(bool keepOpen) {
    requireWritable();
    QString temporary;
    FileHandle file = createTemporaryBeside(m_path, temporary);
    if (!file.isOpen())
        writeFailed(errno);
    // Stamped on a copy, which replaces the table's own header only once the file is in place.
    QByteArray header = m_layout.header;
    stampHeader(header, m_count, m_clock ? m_clock() : QDate());
    const char end = kEndOfFile;
    const std::size_t bytes = static_cast<std::size_t>(m_count) * static_cast<std::size_t>(recordLength());
    bool written = writeAll(file.get(), header.constData(), static_cast<std::size_t>(header.size())) &&
                   writeAll(file.get(), m_records.data(), bytes) && writeAll(file.get(), &end, 1);
    struct stat info {};
    // The new file takes over the old one's permission bits, which the rename would otherwise
    // lose.
    if (written && m_file.isOpen() && fstat(m_file.get(), &info) == 0)
        fchmod(file.get(), info.st_mode & 07777);
    if (written && keepOpen)
        applyProcessLocks(file.get()); // the new file carries our locks before anyone can open it
    if (!written || ::rename(encoded(temporary).constData(), encoded(m_path).constData()) != 0) {
        const int error = errno;
        ::unlink(encoded(temporary).constData());
        writeFailed(error);
    }
    m_layout.header = header;
    m_dirty = false;
    // Only now is the old descriptor given up. A process that opened the old file meanwhile sees
    // through sameFile that the name leads elsewhere, and opens again.
    if (keepOpen)
        m_file = std::move(file);
}

// Locks belong to a file, not to its name, so a replacement starts with none. This repeats what
// the handles hold: the open byte, the whole-file lock, a table lock and the row locks.
void Table::applyProcessLocks(int fd) const {
    tryLock(fd, isExclusive() ? F_WRLCK : F_RDLCK, lockbytes::kOpen, 1);
    tryWholeFileLock(fd, isExclusive());
    if (m_tableLockHolder != 0)
        tryLock(fd, F_WRLCK, lockbytes::kTableLockStart, 0);
    for (const auto& [recno, handle] : m_rowLocks)
        tryLock(fd, F_WRLCK, lockbytes::row(recno), 1);
}

std::shared_ptr<OrderIndex> Table::attachIndex(const QString& fileKey, const QString& tag,
                                               const QString& expression) {
    for (const AttachedIndex& attached : m_indexes) {
        if (attached.fileKey != fileKey || attached.tag.compare(tag, Qt::CaseInsensitive) != 0)
            continue;
        // One index is shared by all who attach the same file and tag, so a new expression changes
        // the order for all of them. The parse comes first: if it throws, the old key stays.
        if (attached.index->key().text() != expression.trimmed())
            attached.index->redefine(KeyExpression::parse(expression, fields(), m_path));
        return attached.index;
    }
    // The index keeps a reference to this table, which therefore has to outlive it. Its records
    // start out pending and are sorted at the first ensureCurrent.
    auto index = std::make_shared<OrderIndex>(*this, KeyExpression::parse(expression, fields(), m_path));
    m_indexes.push_back({fileKey, tag, index});
    return index;
}

void Table::dropUnusedIndexes() {
    // A count of 1 means that only this list still holds the index. Once dropped, it no longer
    // costs anything on each change.
    std::erase_if(m_indexes, [](const AttachedIndex& attached) { return attached.index.use_count() == 1; });
}

} // namespace tandoril::xbase::detail
