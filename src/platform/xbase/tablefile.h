#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// File descriptors, whole and partial writes, and the byte-range locks that tell processes apart.
namespace tandoril::xbase::detail {

// Lock layout, far beyond any table's data: one "open" byte, read-locked by shared opens and write-locked by
// an exclusive one; the table lock, a write lock from kTableLockStart to the end of the file space, which
// covers the append byte and every record byte; one byte per record.
namespace lockbytes {
inline constexpr off_t kOpen = off_t(1) << 40;
inline constexpr off_t kTableLockStart = kOpen + 1;
inline constexpr off_t kAppend = kOpen + 2;
inline constexpr off_t row(std::uint32_t recno) {
    return kOpen + 16 + static_cast<off_t>(recno);
}
} // namespace lockbytes

// Open-file-description locks: held per descriptor, released by the kernel when the process dies.
bool tryLock(int fd, short type, off_t start, off_t length); // false when another descriptor holds it
void unlock(int fd, off_t start, off_t length);
bool isLockedElsewhere(int fd, off_t start, off_t length); // any lock of another descriptor

// The whole-file lock (flock) that other programs take, shared or exclusive, held by the descriptor until it
// closes: false when another descriptor holds a conflicting one. On network file systems the kernel makes
// these locks byte-range locks, which the locks above already meet, so none is taken there.
bool tryWholeFileLock(int fd, bool exclusive);

// Owns a file descriptor.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    FileHandle(FileHandle&& other) noexcept : m_fd(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    ~FileHandle();

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// A Spanish description of an errno value.
QString systemError(int error);

// Writes or reads every byte; false with errno set on failure.
bool writeAll(int fd, const char* data, std::size_t size);
bool writeAt(int fd, const char* data, std::size_t size, off_t offset);
bool readAt(int fd, char* data, std::size_t size, off_t offset);

// A new file beside `path` for a whole-file write (readable and writable, so that it can carry locks):
// ".<name>.<process id>-<number>.tmp", renamed over `path` once written.
FileHandle createTemporaryBeside(const QString& path, QString& temporaryPath);

// Removes the temporary files of whole-file writes that a killed writer left in `folder`: those whose
// process no longer runs, and those older than a day (their process id taken since by another program).
// A running writer's file is left alone.
void removeLeftTemporaries(const QString& folder);

} // namespace tandoril::xbase::detail
