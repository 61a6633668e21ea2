/*
 * Gives one handle's view of a shared table: a current row, typed access to its fields, and
 * appending, sorting and locking. Reads and writes first resolve the field and check its type,
 * then go through m_table at m_recno; m_pastEnd marks the blank row after the last record, which
 * reads as empty and ignores writes. The table knows this area by m_id, under which its locks are
 * kept. Lock attempts leave the holder in m_lastLockHolder. After release() or forget() there is
 * no table, and the other methods must not be called.
 */
#include "platform/xbase/workarea.h"

#include "platform/text/collation.h"
#include "platform/xbase/areaorder.h"
#include "platform/xbase/error.h"
#include "platform/xbase/fieldcodec.h"
#include "platform/xbase/keysort.h"
#include "platform/xbase/recordbuffer.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workspace.h"

#include <QFileInfo>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>

namespace tandoril::xbase {

using detail::AreaOrder;
using detail::Field;

namespace {

QString typeName(FieldType type) {
    switch (type) {
    case FieldType::Character:
        return QStringLiteral("texto");
    case FieldType::Numeric:
        return QStringLiteral("numérico");
    case FieldType::Date:
        return QStringLiteral("fecha");
    case FieldType::Logical:
        return QStringLiteral("lógico");
    }
    return {};
}

} // namespace

// Stores its parts and does not attach the id to the table. release() detaches that id, so it must
// be known to the table by then.
WorkArea::WorkArea(Workspace& workspace, int id, QString alias, std::shared_ptr<detail::Table> table,
                   bool exclusive)
    : m_workspace(workspace), m_id(id), m_alias(std::move(alias)), m_table(std::move(table)),
      m_exclusive(exclusive) {}

WorkArea::~WorkArea() = default;

void WorkArea::release() {
    if (!m_table)
        return;
    // The orders go first, so that this area no longer uses any index when the table looks for
    // unused ones.
    m_orders.clear();
    m_table->dropUnusedIndexes();
    // m_table is emptied before detach(), which throws when the last write fails: the area is then
    // already released and a second call does nothing. The local pointer keeps the table alive
    // during the call.
    const std::shared_ptr<detail::Table> table = std::move(m_table);
    table->detach(m_id);
}

// Lets go of the table as release() does, but without detach(): the handle is not taken off the
// table's list, nor are its locks released or changes written through it here.
void WorkArea::forget() {
    if (!m_table)
        return;
    m_orders.clear();
    m_table->dropUnusedIndexes();
    m_table.reset();
}

QString WorkArea::path() const {
    return m_table->path();
}

std::vector<FieldSpec> WorkArea::fields() const {
    std::vector<FieldSpec> specs;
    for (const Field& field : m_table->fields())
        specs.push_back(field.spec());
    return specs;
}

int WorkArea::fieldCount() const {
    return static_cast<int>(m_table->fields().size());
}

int WorkArea::fieldPos(QAnyStringView name) const {
    // The table's -1 for an unknown name becomes 0, and indexes from 0 become positions from 1.
    return m_table->fieldIndex(name) + 1;
}

FieldRef WorkArea::fieldRef(const char* name) const {
    // Looking the name up once spares the search on later uses. An unknown name stays a name, so
    // the error comes when the field is used and can quote it.
    const int position = fieldPos(QLatin1StringView(name));
    return position > 0 ? FieldRef(position) : FieldRef(name);
}

std::uint32_t WorkArea::recNo() const {
    // Computed from the current count, so it moves on as the table grows: with 10 records the
    // blank row is number 11.
    return m_pastEnd ? m_table->count() + 1 : m_recno;
}

std::uint32_t WorkArea::recCount() const {
    return m_table->count();
}

bool WorkArea::isDeleted() const {
    return !m_pastEnd && m_table->isDeleted(m_recno);
}

std::uint64_t WorkArea::revision() const {
    return m_table->revision();
}

void WorkArea::flush() {
    m_table->flush();
}

// --- fields ----------------------------------------------------------------------------------------------

int WorkArea::resolve(FieldRef field) const {
    if (field.isPosition()) {
        // In a table of five fields, position 5 gives index 4, while 0 and 6 throw.
        if (field.position() < 1 || field.position() > fieldCount())
            throw Error(
                QStringLiteral("La tabla %1 no tiene el campo número %2.").arg(path()).arg(field.position()));
        return field.position() - 1;
    }
    const int index = m_table->fieldIndex(field.name());
    if (index < 0)
        throw Error(
            QStringLiteral("El campo %1 no existe en la tabla %2.").arg(field.name().toString(), path()));
    return index;
}

int WorkArea::resolveTyped(FieldRef field, FieldType type) const {
    // The accessors call this before they look at m_pastEnd, so a wrong name or type is reported
    // on the blank row too.
    const int index = resolve(field);
    const Field& f = m_table->fields()[static_cast<std::size_t>(index)];
    if (f.type != type)
        throw Error(QStringLiteral("El campo %1 de la tabla %2 es de tipo %3, no %4.")
                        .arg(QString::fromLatin1(f.name), path(), typeName(f.type), typeName(type)));
    return index;
}

const char* WorkArea::fieldBytes(int field) const {
    // Needs a real current row: callers test m_pastEnd first. The offset counts from the start of
    // the record, whose first byte is the deletion flag.
    return m_table->record(m_recno) + m_table->fields()[static_cast<std::size_t>(field)].offset;
}

QString WorkArea::text(FieldRef field) const {
    // Any type is accepted here: a numeric or date field gives its stored characters as text.
    const int index = resolve(field);
    const Field& f = m_table->fields()[static_cast<std::size_t>(index)];
    if (m_pastEnd)
        return QString(f.width, u' ');
    return detail::decodeText(fieldBytes(index), f.width);
}

text::Decimal WorkArea::number(FieldRef field) const {
    const int index = resolveTyped(field, FieldType::Numeric);
    if (m_pastEnd)
        return {};
    return detail::decodeNumber(fieldBytes(index), m_table->fields()[static_cast<std::size_t>(index)].width);
}

QDate WorkArea::date(FieldRef field) const {
    const int index = resolveTyped(field, FieldType::Date);
    return m_pastEnd ? QDate() : detail::decodeDate(fieldBytes(index));
}

bool WorkArea::logical(FieldRef field) const {
    const int index = resolveTyped(field, FieldType::Logical);
    return !m_pastEnd && detail::decodeLogical(*fieldBytes(index));
}

FieldValue WorkArea::value(FieldRef field) const {
    const int index = resolve(field);
    switch (m_table->fields()[static_cast<std::size_t>(index)].type) {
    case FieldType::Character:
        // The index becomes a position again, since a FieldRef counts from 1.
        return text(index + 1);
    case FieldType::Numeric:
        return number(index + 1);
    case FieldType::Date:
        return date(index + 1);
    case FieldType::Logical:
        return logical(index + 1);
    }
    return {};
}

void WorkArea::write(int field, const char* bytes) {
    // The setters have encoded the value by now, so one that does not fit throws even where there
    // is no row to write.
    if (m_pastEnd)
        return; // the blank row past the end is no row of the table
    m_table->writeField(m_recno, field, bytes);
}

void WorkArea::setText(FieldRef field, const QString& value) {
    const int index = resolveTyped(field, FieldType::Character);
    const int width = m_table->fields()[static_cast<std::size_t>(index)].width;
    // writeField() is given no length, so the buffer holds the field's full width.
    QVarLengthArray<char, 256> bytes(width);
    detail::encodeText(value, bytes.data(), width);
    write(index, bytes.data());
}

void WorkArea::setTextUtf8(FieldRef field, std::string_view utf8) {
    const int index = resolveTyped(field, FieldType::Character);
    const int width = m_table->fields()[static_cast<std::size_t>(index)].width;
    QVarLengthArray<char, 256> bytes(width);
    // The direct conversion can decline a text; the one through QString then fills the whole
    // buffer instead.
    if (!detail::encodeUtf8Text(utf8, bytes.data(), width))
        detail::encodeText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), bytes.data(),
                           width);
    write(index, bytes.data());
}

void WorkArea::setNumber(FieldRef field, const text::Decimal& value) {
    const int index = resolveTyped(field, FieldType::Numeric);
    const Field& f = m_table->fields()[static_cast<std::size_t>(index)];
    char bytes[32];
    if (!detail::encodeNumber(value, f.width, f.decimals, bytes))
        throw Error(
            QStringLiteral("El valor %1 no cabe en el campo %2 (%3 cifras con %4 decimales) de la tabla %5.")
                .arg(value.toString(), QString::fromLatin1(f.name))
                .arg(f.width)
                .arg(f.decimals)
                .arg(path()));
    write(index, bytes);
}

void WorkArea::setDate(FieldRef field, const QDate& value) {
    const int index = resolveTyped(field, FieldType::Date);
    char bytes[8];
    if (!detail::encodeDate(value, bytes))
        throw Error(QStringLiteral("La fecha %1 no cabe en el campo %2 de la tabla %3.")
                        .arg(value.toString(Qt::ISODate),
                             QString::fromLatin1(m_table->fields()[static_cast<std::size_t>(index)].name),
                             path()));
    write(index, bytes);
}

void WorkArea::setLogical(FieldRef field, bool value) {
    const int index = resolveTyped(field, FieldType::Logical);
    const char byte = detail::encodeLogical(value);
    write(index, &byte);
}

void WorkArea::setValue(FieldRef field, const FieldValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The field's type is not converted to suit the value: a text given for a numeric
            // field throws in resolveTyped(). The last branch takes whatever alternative remains,
            // so a new one in FieldValue needs its own branch here.
            if constexpr (std::is_same_v<T, QString>)
                setText(field, v);
            else if constexpr (std::is_same_v<T, text::Decimal>)
                setNumber(field, v);
            else if constexpr (std::is_same_v<T, QDate>)
                setDate(field, v);
            else
                setLogical(field, v);
        },
        value);
}

// --- rows ------------------------------------------------------------------------------------------------

bool WorkArea::tryAppend() {
    // A refused append does not throw: it returns false with m_netErr set and the holder in
    // m_lastLockHolder, so the caller must check the result before it writes fields.
    m_netErr = false;
    m_found = false;
    const LockHolder holder = m_table->tryAppendLock(m_id);
    if (holder != LockHolder::None) {
        m_netErr = true;
        m_lastLockHolder = holder;
        goPastEnd(false);
        return false;
    }
    std::uint32_t recno = 0;
    try {
        recno = m_table->appendBlank();
    } catch (...) {
        // The lock must not outlive a failed append, or other processes could add no rows while
        // this table stays open.
        m_table->releaseAppendLock();
        throw;
    }
    m_table->releaseAppendLock();
    // The new row is locked before the older row locks are let go. An exclusive area has no other
    // handles to hold off and skips this.
    if (!m_exclusive && m_table->tryLockRow(m_id, recno) == LockHolder::None)
        m_table->unlockRowsExcept(m_id, recno);
    m_lastLockHolder = LockHolder::None;
    m_recno = recno;
    m_pastEnd = m_eof = m_bof = false;
    return true;
}

void WorkArea::deleteRow() {
    if (!m_pastEnd)
        m_table->setDeleted(m_recno, true);
}

void WorkArea::zap() {
    // A table lock is not enough here, unlike in sortRows().
    if (!m_exclusive)
        throw Error(
            QStringLiteral("Para vaciar la tabla %1 hay que abrirla en forma exclusiva.").arg(path()));
    m_table->zap();
    goPastEnd(true);
}

void WorkArea::dropRowsAfter(std::uint32_t kept) {
    // Only an exclusive area that keeps nothing really empties the table. Otherwise the rows are
    // flagged and stay counted: with 10 records and `kept` 7, records 8, 9 and 10 are marked
    // deleted.
    if (m_exclusive && kept == 0) {
        zap();
    } else {
        for (std::uint32_t recno = kept + 1; recno <= recCount(); ++recno) {
            goTo(recno);
            deleteRow();
        }
    }
    goTop();
}

std::vector<std::uint32_t> WorkArea::sortRows(std::uint32_t kept, const std::vector<FieldRef>& fields) {
    return sortRows(kept, fields, {}, 0);
}

namespace {

// A text's sort key, `width` bytes: each character's sort key byte, the blanks after the text left as zeros
// so that a shorter text sorts first.
void textKey(const char* bytes, int width, unsigned char* key) {
    // Expects `key` to be zeroed, as the bytes after the text are not written: "AB  " in a width
    // of 4 sets two bytes and leaves two zeros.
    int length = width;
    while (length > 0 && bytes[length - 1] == ' ')
        --length;
    for (int i = 0; i < length; ++i)
        key[i] = text::sortKeyByte(static_cast<unsigned char>(bytes[i]));
}

// The 16 bytes of a row's key from `offset`, zeros past its end.
void loadKeyBytes(const unsigned char* key, std::size_t length, std::size_t offset, detail::KeyEntry& entry) {
    unsigned char bytes[16] = {};
    // With a key of 20 bytes, offset 16 gives its last four bytes followed by twelve zeros.
    if (offset < length)
        std::memcpy(bytes, key + offset, std::min<std::size_t>(16, length - offset));
    entry.high = entry.low = 0;
    // The first byte ends up as the most significant, so comparing `high` and then `low` as
    // integers gives the same result as comparing the 16 bytes in order. Bytes 01 02 and six zeros
    // make 0x0102000000000000.
    for (int i = 0; i < 8; ++i) {
        entry.high = entry.high << 8 | bytes[i];
        entry.low = entry.low << 8 | bytes[8 + i];
    }
}

} // namespace

std::vector<std::uint32_t> WorkArea::sortRows(std::uint32_t kept, const std::vector<FieldRef>& fields,
                                              const std::vector<std::string>& tail, int tailWidth) {
    // Sorting renumbers the records, which would change the rows under other users of the table.
    if (!m_exclusive && !m_table->holdsTable(m_id))
        throw Error(
            QStringLiteral("Para ordenar la tabla %1 hay que abrirla en forma exclusiva o bloquearla.")
                .arg(path()));
    std::vector<const Field*> keys;
    for (const FieldRef& field : fields) {
        const Field& f = m_table->fields()[static_cast<std::size_t>(resolve(field))];
        if (f.type != FieldType::Character && f.type != FieldType::Date)
            throw Error(QStringLiteral("El campo %1 de la tabla %2 es de tipo %3: no ordena las filas.")
                            .arg(QString::fromLatin1(f.name), path(), typeName(f.type)));
        keys.push_back(&f);
    }
    const detail::Table& table = *m_table;
    const std::uint32_t count = table.count();
    // Guards the unsigned subtraction: with 10 records, `kept` 3 leaves 7 rows to sort and `kept`
    // 12 leaves none.
    const std::uint32_t sorted = kept < count ? count - kept : 0;
    tailWidth = std::max(tailWidth, 0);
    // tail[i] belongs to record kept + 1 + i, in the order before sorting, deleted records
    // included.
    if (tailWidth > 0 && tail.size() != sorted)
        throw Error(
            QStringLiteral("La clave para ordenar la tabla %1 no tiene una parte por fila.").arg(path()));
    // Each sorted row's key made once, comparable byte by byte: texts as textKey gives them, a date's eight
    // bytes as they stand (blanks before every digit).
    std::size_t keyLength = static_cast<std::size_t>(tailWidth);
    // The tail comes after the fields and so decides only between rows whose fields are equal.
    // Fields of 10 and 8 bytes with a tail of 5 make keys of 23 bytes.
    for (const Field* f : keys)
        keyLength += static_cast<std::size_t>(f->width);
    // The zero fill is part of the key: textKey() relies on it for the blanks it leaves out.
    std::vector<unsigned char, detail::LargeAllocator<unsigned char>> keyBytes(
        static_cast<std::size_t>(sorted) * keyLength, 0);
    QVarLengthArray<char, 64> tailBytes(tailWidth);
    for (std::uint32_t row = 0; row < sorted; ++row) {
        const char* record = table.record(kept + 1 + row);
        unsigned char* key = keyBytes.data() + static_cast<std::size_t>(row) * keyLength;
        for (const Field* f : keys) {
            const char* bytes = record + f->offset;
            if (f->type == FieldType::Date) {
                std::memcpy(key, bytes, static_cast<std::size_t>(f->width));
                key += f->width;
            } else {
                textKey(bytes, f->width, key);
                key += f->width;
            }
        }
        if (tailWidth > 0) {
            const std::string& text = tail[row];
            // Encoded and padded like a stored field, so that textKey() can treat both alike.
            if (!detail::encodeUtf8Text(text, tailBytes.data(), tailWidth))
                detail::encodeText(QString::fromStdString(text), tailBytes.data(), tailWidth);
            textKey(tailBytes.data(), tailWidth, key);
        }
    }
    std::vector<detail::KeyEntry, detail::LargeAllocator<detail::KeyEntry>> entries(sorted);
    // Loads the 16 bytes of an entry's key that start at `offset`. `item` is the row's place
    // before sorting and finds its key wherever the entry has moved.
    const auto load = [&keyBytes, keyLength](detail::KeyEntry& entry, int offset) {
        loadKeyBytes(keyBytes.data() + static_cast<std::size_t>(entry.item) * keyLength, keyLength,
                     static_cast<std::size_t>(offset), entry);
    };
    for (std::uint32_t row = 0; row < sorted; ++row) {
        entries[row].item = row;
        load(entries[row], 0);
    }
    // The entries carry 16 key bytes at a time; the last argument tells whether more remain at an
    // offset. For a key of 23 bytes there are some at 16 and none at 32.
    detail::sortKeyEntries(entries.data(), entries.data() + entries.size(), 0, load,
                           [keyLength](int offset) { return static_cast<std::size_t>(offset) < keyLength; });
    std::vector<std::uint32_t> order(count);
    // Kept rows stay where they are. Both bounds are needed, because `kept` may exceed the count
    // and `order` has just `count` places.
    for (std::uint32_t recno = 1; recno <= kept && recno <= count; ++recno)
        order[recno - 1] = recno;
    for (std::uint32_t row = 0; row < sorted; ++row)
        order[kept + row] = kept + 1 + entries[row].item;
    m_table->reorder(order);
    goTop();
    // Returned so that the caller can put data it holds per row into the same order.
    return order;
}

void WorkArea::appendFrom(const QString& path) {
    std::shared_ptr<const detail::Table> openSource;
    std::unique_ptr<detail::Table> readSource;
    const QString wanted = m_workspace.tablePath(path);
    if (wanted.isEmpty())
        throw Error(QStringLiteral("No se encuentra la tabla %1.").arg(path));
    // A table already open in the workspace is read from memory, where it includes changes not yet
    // in the file, and where an exclusive hold on the file does not matter. The canonical path
    // resolves links to the one file.
    openSource = m_workspace.openTable(QFileInfo(wanted).canonicalFilePath());
    if (!openSource)
        readSource = detail::Table::snapshot(wanted);
    const detail::Table& source = openSource ? *openSource : *readSource;

    // Byte copies from source field to target field; numbers are written again for the target's width.
    struct Copy {
        const Field* from;
        const Field* to;
    };
    std::vector<Copy> copies;
    for (const Field& to : m_table->fields()) {
        const int from = source.fieldIndex(QLatin1StringView(to.name));
        // A target field without a source field of the same name and type gets no copy and stays
        // blank.
        if (from >= 0 && source.fields()[static_cast<std::size_t>(from)].type == to.type)
            copies.push_back({&source.fields()[static_cast<std::size_t>(from)], &to});
    }

    const LockHolder holder = m_table->tryAppendLock(m_id);
    if (holder != LockHolder::None) {
        m_lastLockHolder = holder;
        throw Error(
            QStringLiteral("No se pueden agregar filas a la tabla %1: está bloqueada.").arg(this->path()));
    }
    // The count is taken once because the source may be this very table: its appended rows would
    // otherwise be read in turn and the loop would not end.
    const std::uint32_t rows = source.count();
    QVarLengthArray<char, 1024> row(m_table->recordLength());
    std::uint32_t last = 0;
    try {
        for (std::uint32_t recno = 1; recno <= rows; ++recno) {
            if (source.isDeleted(recno))
                continue;
            // Fetched anew on each pass, as appending to the same table may move its records in
            // memory.
            const char* from = source.record(recno);
            // Blanks also fill the first byte, the deletion flag, so the new row is not deleted.
            std::memset(row.data(), ' ', static_cast<std::size_t>(row.size()));
            for (const Copy& copy : copies) {
                char* to = row.data() + copy.to->offset;
                if (copy.to->type == FieldType::Numeric) {
                    const text::Decimal value =
                        detail::decodeNumber(from + copy.from->offset, copy.from->width);
                    // Rows appended in earlier passes stay in the table when a value does not fit.
                    if (!detail::encodeNumber(value, copy.to->width, copy.to->decimals, to))
                        throw Error(
                            QStringLiteral("El valor %1 del campo %2 no cabe en la tabla %3.")
                                .arg(value.toString(), QString::fromLatin1(copy.to->name), this->path()));
                } else {
                    // A text of width 10 is cut to a target of 6; one of width 6 leaves the last
                    // four bytes of a target of 10 blank.
                    std::memcpy(to, from + copy.from->offset,
                                static_cast<std::size_t>(std::min(copy.from->width, copy.to->width)));
                }
            }
            last = m_table->appendRecord(row.data());
        }
    } catch (...) {
        m_table->releaseAppendLock();
        throw;
    }
    m_table->releaseAppendLock();
    // Zero means no row was appended, and the area then stays on its current row.
    if (last != 0) {
        m_recno = last;
        m_pastEnd = m_eof = m_bof = false;
    }
}

// --- locks -----------------------------------------------------------------------------------------------

bool WorkArea::tryLockRow() {
    if (m_pastEnd) {
        // False together with LockHolder::None tells the caller that there was no row to lock, not
        // that someone holds it.
        m_lastLockHolder = LockHolder::None;
        return false;
    }
    m_lastLockHolder = m_table->tryLockRow(m_id, m_recno);
    if (m_lastLockHolder != LockHolder::None)
        return false;
    // The other rows are let go after the new lock is won, so a refused attempt leaves the earlier
    // lock in place.
    m_table->unlockRowsExcept(m_id, m_recno);
    return true;
}

void WorkArea::unlockRow() {
    if (!m_pastEnd)
        m_table->unlockRow(m_id, m_recno);
}

bool WorkArea::tryLockTable() {
    m_lastLockHolder = m_table->tryLockTable(m_id);
    return m_lastLockHolder == LockHolder::None;
}

void WorkArea::unlockAll() {
    m_table->unlockAll(m_id);
}

bool WorkArea::isRowLocked() const {
    // Also true under this area's table lock, which holdsRow() counts as holding each existing
    // record.
    return !m_pastEnd && m_table->holdsRow(m_id, m_recno);
}

} // namespace tandoril::xbase
