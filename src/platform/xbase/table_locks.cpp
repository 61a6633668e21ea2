/*
 * Each try function asks the bookkeeping first and the kernel second, because the handles share
 * the one descriptor in m_file and the kernel sees no conflict between them. A refusal changes
 * nothing and names the holder. Row locks live in a map from record to handle; the table lock is
 * one handle number where 0 means free, so 0 cannot serve as a handle.
 */
#include "platform/xbase/table.h"

#include <fcntl.h>

// Locks of the handles of a table: bookkept here to tell handles of this process apart, and taken as
// byte-range locks of the file to hold off other processes. An exclusive table needs no kernel locks.
namespace tandoril::xbase::detail {

LockHolder Table::tryLockRow(int handle, std::uint32_t recno) {
    requireWritable();
    if (m_tableLockHolder == handle)
        return LockHolder::None;
    if (m_tableLockHolder != 0)
        return LockHolder::ThisProcess;
    // Row locks are not counted: taking the same row twice leaves one entry, and one unlock frees
    // it.
    if (const auto it = m_rowLocks.find(recno); it != m_rowLocks.end())
        return it->second == handle ? LockHolder::None : LockHolder::ThisProcess;
    if (!isExclusive() && !tryLock(m_file.get(), F_WRLCK, lockbytes::row(recno), 1))
        return LockHolder::OtherProcess;
    m_rowLocks.emplace(recno, handle);
    return LockHolder::None;
}

void Table::unlockRow(int handle, std::uint32_t recno) {
    const auto it = m_rowLocks.find(recno);
    if (it == m_rowLocks.end() || it->second != handle)
        return;
    if (!isExclusive())
        unlock(m_file.get(), lockbytes::row(recno), 1);
    m_rowLocks.erase(it);
}

void Table::unlockRowsExcept(int handle, std::uint32_t keep) {
    for (auto it = m_rowLocks.begin(); it != m_rowLocks.end();) {
        if (it->second == handle && it->first != keep) {
            if (!isExclusive())
                unlock(m_file.get(), lockbytes::row(it->first), 1);
            it = m_rowLocks.erase(it);
        } else {
            ++it;
        }
    }
}

LockHolder Table::tryLockTable(int handle) {
    requireWritable();
    if (m_tableLockHolder == handle)
        return LockHolder::None;
    if (m_tableLockHolder != 0)
        return LockHolder::ThisProcess;
    for (const auto& [recno, holder] : m_rowLocks) {
        if (holder != handle)
            return LockHolder::ThisProcess;
    }
    // Length 0 reaches to the end of the file space. The handle's own row bytes do not conflict,
    // since they belong to the same descriptor.
    if (!isExclusive() && !tryLock(m_file.get(), F_WRLCK, lockbytes::kTableLockStart, 0))
        return LockHolder::OtherProcess;
    // The table lock covers the handle's row locks.
    std::erase_if(m_rowLocks, [handle](const auto& entry) { return entry.second == handle; });
    m_tableLockHolder = handle;
    return LockHolder::None;
}

void Table::unlockAll(int handle) {
    // Records are numbered from 1, so keeping 0 keeps none.
    unlockRowsExcept(handle, 0);
    if (m_tableLockHolder == handle) {
        if (!isExclusive())
            unlock(m_file.get(), lockbytes::kTableLockStart, 0);
        m_tableLockHolder = 0;
    }
}

bool Table::holdsRow(int handle, std::uint32_t recno) const {
    if (m_tableLockHolder == handle)
        return recno >= 1 && recno <= m_count;
    const auto it = m_rowLocks.find(recno);
    return it != m_rowLocks.end() && it->second == handle;
}

LockHolder Table::tryAppendLock(int handle) {
    requireWritable();
    // The table lock already covers the append byte. m_appendLockHeld stays false here, otherwise
    // releaseAppendLock() would unlock that byte and leave a hole in the table lock.
    if (isExclusive() || m_tableLockHolder == handle)
        return LockHolder::None;
    if (m_tableLockHolder != 0)
        return LockHolder::ThisProcess;
    if (!tryLock(m_file.get(), F_WRLCK, lockbytes::kAppend, 1))
        return LockHolder::OtherProcess;
    m_appendLockHeld = true;
    return LockHolder::None;
}

void Table::releaseAppendLock() {
    if (m_appendLockHeld)
        unlock(m_file.get(), lockbytes::kAppend, 1);
    m_appendLockHeld = false;
}

} // namespace tandoril::xbase::detail
