#include "platform/sheet/xlsxsheet.h"

#include "platform/shell/wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <utility>
#include <xlsxwriter.h>
#include <zip.h>

namespace tandoril::sheet {

namespace {

constexpr qsizetype kSheetNameLength = 31;
// Why a workbook whose rows did not all reach the library's scratch file is refused.
constexpr QStringView kRowsLost = u"no se pudieron escribir todas sus filas: falta espacio en el disco";

QString trimmedName(const QString& name) {
    qsizetype begin = 0;
    qsizetype end = name.size();
    const auto loose = [](QChar c) { return c.isSpace() || c == QLatin1Char('\''); };
    while (begin < end && loose(name[begin]))
        ++begin;
    while (end > begin && loose(name[end - 1]))
        --end;
    return name.mid(begin, end - begin);
}

// A number of a cell as the sheet's XML holds it: the value to 15 significant digits, the precision a
// spreadsheet keeps, without trailing zeros ("674097.31", "-5.5", "46033").
QByteArray cellNumber(const QByteArray& written) {
    bool ok = false;
    const double value = written.toDouble(&ok);
    return ok ? QByteArray::number(value, 'g', 15) : written;
}

// Rewrites the number of every numeric cell (a cell without a type attribute) of a worksheet's XML as
// cellNumber gives it; the rest passes unchanged. Fed in pieces, as they come out of the archive.
class NumberCleaner {
public:
    QByteArray feed(const QByteArray& piece) {
        m_pending += piece;
        QByteArray out;
        qsizetype pos = 0;
        for (;;) {
            const qsizetype open = m_pending.indexOf("<v>", pos);
            const qsizetype close = open < 0 ? -1 : m_pending.indexOf("</v>", open);
            if (close < 0)
                break;
            const qsizetype cell = m_pending.lastIndexOf("<c ", open);
            const qsizetype tagEnd = cell < 0 ? -1 : m_pending.indexOf('>', cell);
            const bool typed = cell >= 0 && tagEnd >= 0 && tagEnd < open &&
                               QByteArrayView(m_pending).sliced(cell, tagEnd - cell).contains(" t=\"");
            out += QByteArrayView(m_pending).sliced(pos, open + 3 - pos);
            const QByteArray value = m_pending.mid(open + 3, close - open - 3);
            out += typed ? value : cellNumber(value);
            pos = close;
        }
        // Keep what may be the start of an unfinished cell.
        qsizetype keep = m_pending.lastIndexOf("<c ");
        if (keep < pos)
            keep = std::max(pos, m_pending.size() - 4);
        out += QByteArrayView(m_pending).sliced(pos, keep - pos);
        m_pending.remove(0, keep);
        return out;
    }
    QByteArray finish() { return std::exchange(m_pending, {}); }

private:
    QByteArray m_pending;
};

bool isWorksheet(const char* name) {
    return QByteArrayView(name).startsWith("xl/worksheets/sheet");
}

// Whether a worksheet's XML, fed in pieces, holds its last row. The library keeps the rows in a scratch
// file whose failed writes it does not report: on a full disk a workbook can close without error and
// still lack its last rows.
class SheetEnd {
public:
    explicit SheetEnd(int lastRow)
        : m_marker(lastRow > 0 ? "<row r=\"" + QByteArray::number(lastRow) + '"' : QByteArray()),
          m_found(lastRow <= 0) {}
    void feed(QByteArrayView piece) {
        if (m_found)
            return;
        m_tail += piece;
        m_found = m_tail.contains(m_marker);
        m_tail = m_tail.right(m_marker.size());
    }
    bool complete() const { return m_found; }

private:
    QByteArray m_marker;
    QByteArray m_tail;
    bool m_found;
};

// Copies the archive `from` to `to`, each worksheet's numbers cleaned. The library writes a double with
// 16 significant digits, which shows binary noise ("674097.3100000001" for 674097.31). Members are
// written as the library writes them: deflated, without ZIP64 records. The number of members copied, each
// read through to its end with its checksum right; none when the copy could not be made. `fromComplete`
// says whether the worksheet of `from` holds its last row, `lastRow` (1-based; 0: no row to look for).
std::optional<qint64> cleanNumbers(const QString& from, const QString& to, int lastRow, bool& fromComplete) {
    fromComplete = true;
    const QByteArray fromName = QFile::encodeName(from);
    const QByteArray toName = QFile::encodeName(to);
    unzFile in = unzOpen64(fromName.constData());
    if (in == nullptr)
        return std::nullopt;
    zipFile out = zipOpen64(toName.constData(), APPEND_STATUS_CREATE);
    if (out == nullptr) {
        unzClose(in);
        return std::nullopt;
    }
    bool ok = true;
    qint64 members = 0;
    std::vector<char> buffer(1 << 16);
    int step = unzGoToFirstFile(in);
    for (; ok && step == UNZ_OK; step = unzGoToNextFile(in)) {
        char name[512];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(in) != UNZ_OK) {
            ok = false;
            break;
        }
        zip_fileinfo stamp{};
        stamp.dosDate = info.dosDate;
        ok = zipOpenNewFileInZip64(out, name, &stamp, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        const bool sheet = isWorksheet(name);
        NumberCleaner cleaner;
        SheetEnd end(sheet ? lastRow : 0);
        const auto write = [&](const QByteArray& bytes) {
            if (ok && !bytes.isEmpty())
                ok = zipWriteInFileInZip(out, bytes.constData(), static_cast<unsigned>(bytes.size())) ==
                     ZIP_OK;
        };
        int read = 0;
        while (ok &&
               (read = unzReadCurrentFile(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
            const QByteArray piece(buffer.data(), read);
            end.feed(piece);
            write(sheet ? cleaner.feed(piece) : piece);
        }
        ok = ok && read == 0;
        if (ok && !end.complete()) {
            fromComplete = false;
            ok = false;
        }
        write(cleaner.finish());
        ok = unzCloseCurrentFile(in) == UNZ_OK && ok; // the member's checksum
        ok = zipCloseFileInZip(out) == ZIP_OK && ok;
        ++members;
    }
    ok = ok && step == UNZ_END_OF_LIST_OF_FILE;
    unzClose(in);
    ok = zipClose(out, nullptr) == ZIP_OK && ok;
    return ok ? std::optional<qint64>(members) : std::nullopt;
}

// The number of members of the archive, each read through to its end with its checksum right and each
// worksheet holding its last row `lastRow`; none when a member cannot be read or a worksheet is short.
std::optional<qint64> wholeMembers(const QString& path, int lastRow) {
    const QByteArray name = QFile::encodeName(path);
    unzFile in = unzOpen64(name.constData());
    if (in == nullptr)
        return std::nullopt;
    std::vector<char> buffer(1 << 16);
    qint64 members = 0;
    bool ok = true;
    int step = unzGoToFirstFile(in);
    for (; ok && step == UNZ_OK; step = unzGoToNextFile(in)) {
        char member[512];
        if (unzGetCurrentFileInfo64(in, nullptr, member, sizeof member, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(in) != UNZ_OK) {
            ok = false;
            break;
        }
        SheetEnd end(isWorksheet(member) ? lastRow : 0);
        int read = 0;
        while ((read = unzReadCurrentFile(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            end.feed(QByteArrayView(buffer.data(), read));
        ok = read == 0 && unzCloseCurrentFile(in) == UNZ_OK && end.complete();
        ++members;
    }
    ok = ok && step == UNZ_END_OF_LIST_OF_FILE;
    unzClose(in);
    return ok ? std::optional<qint64>(members) : std::nullopt;
}

// An open descriptor of a file that is no longer in its folder, as each of the library's scratch files is
// from the moment it is made.
struct ScratchFile {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const ScratchFile&) const = default;
};

// The process's descriptors of unlinked files made directly in `folder` (a path without symbolic links).
std::vector<ScratchFile> openScratchFiles(const QByteArray& folder) {
    std::vector<ScratchFile> found;
    if (folder.isEmpty())
        return found;
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr)
        return found;
    const int listing = ::dirfd(descriptors);
    const QByteArray prefix = folder + '/';
    while (const dirent* entry = ::readdir(descriptors)) {
        bool number = false;
        const int fd = QByteArray(entry->d_name).toInt(&number);
        if (!number || fd == listing)
            continue;
        char target[4096];
        const ssize_t length = ::readlinkat(listing, entry->d_name, target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof target)
            continue;
        const QByteArrayView link(target, length);
        if (!link.startsWith(prefix) || link.sliced(prefix.size()).contains('/'))
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 0)
            found.push_back({fd, info.st_dev, info.st_ino});
    }
    ::closedir(descriptors);
    return found;
}

// The scratch file open as `stream`.
std::optional<ScratchFile> scratchFile(FILE* stream) {
    struct stat info {};
    const int fd = stream != nullptr ? ::fileno(stream) : -1;
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return std::nullopt;
    return ScratchFile{fd, info.st_dev, info.st_ino};
}

// `files` but those among `known`.
std::vector<ScratchFile> besides(std::vector<ScratchFile> files, const std::vector<ScratchFile>& known) {
    std::erase_if(files,
                  [&](const ScratchFile& file) { return std::ranges::find(known, file) != known.end(); });
    return files;
}

// Why the library could not write the workbook: what the system said when it said something, else the
// library's own account.
QString libraryFailure(lxw_error error, int systemError) {
    if (systemError != 0)
        return shell::fileSystemError(systemError);
    if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        return QStringLiteral("la hoja no admite tantas filas");
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

QString sheetName(const QString& title) {
    QString name = title;
    for (QChar& c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            c = QLatin1Char(' ');
    // Counted in characters, as the spreadsheet counts them, not in UTF-16 units.
    name = trimmedName(name);
    qsizetype end = 0;
    for (qsizetype count = 0; end < name.size() && count < kSheetNameLength; ++count)
        end += name[end].isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
    name = trimmedName(name.left(end));
    return name.isEmpty() ? QStringLiteral("Hoja1") : name;
}

struct XlsxSheet::State {
    explicit State(const QString& target) : path(target), part(target) {}

    QString path;
    shell::WholeFile part; // the library's workbook, written beside the target first
    QByteArray partPathBytes;
    QByteArray scratchFolder;        // where the library makes its scratch files, without symbolic links
    std::optional<ScratchFile> rows; // the worksheet's rows, kept by the library in a scratch file
    std::vector<SheetColumn> columns;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* heading = nullptr;
    lxw_format* date = nullptr;
    std::map<std::pair<int, bool>, lxw_format*> numbers; // by places and zero blank
    lxw_row_t row = 0;
    int lastFilled = 0; // the last row (1-based) given a cell, which the file must hold
    lxw_error error = LXW_NO_ERROR;
    int systemError = 0; // errno when the library failed, if the system said why

    // "#,##0.00", or "#,##0.00;-#,##0.00;" when a zero shows blank (the empty third section).
    lxw_format* numberFormat(int places, bool zeroBlank) {
        const auto key = std::make_pair(places, zeroBlank);
        auto found = numbers.find(key);
        if (found != numbers.end())
            return found->second;
        lxw_format* format = workbook_add_format(workbook);
        QByteArray pattern("#,##0");
        if (places > 0)
            pattern += '.' + QByteArray(places, '0');
        if (zeroBlank)
            pattern += ";-" + pattern + ';';
        format_set_num_format(format, pattern.constData());
        numbers.emplace(key, format);
        return format;
    }

    // Closes the workbook: the library's error and what the system said. When the library fails part-way
    // (a member of the archive finds no room) it drops the streams of scratch files it has not closed, the
    // worksheet's rows among them: unlinked, they keep their room on the disk until the program ends, and
    // a retry finds the disk as full as before. Every scratch file of this workbook still open afterwards
    // is closed here; those of another workbook in the same folder are left alone.
    std::pair<lxw_error, int> closeWorkbook() {
        std::vector<ScratchFile> others = openScratchFiles(scratchFolder);
        if (rows)
            std::erase(others, *rows);
        errno = 0;
        const lxw_error closing = workbook_close(std::exchange(workbook, nullptr));
        const int systemError = errno;
        sheet = nullptr; // gone with the workbook
        rows.reset();
        const std::vector<ScratchFile> left = besides(openScratchFiles(scratchFolder), others);
        if (!left.empty()) {
            // The dropped streams may still hold bytes they could not write, which the end of the program
            // flushes: their descriptors are turned to the null device rather than closed, so that those
            // bytes go nowhere instead of into whichever file would later get the descriptor, while the
            // scratch files themselves are closed and their room given back.
            const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            for (const ScratchFile& file : left)
                if (nowhere < 0 || ::dup2(nowhere, file.fd) < 0)
                    ::close(file.fd);
            if (nowhere >= 0)
                ::close(nowhere);
        }
        return {closing, systemError};
    }

    void note(lxw_error result) {
        if (error == LXW_NO_ERROR && result != LXW_NO_ERROR)
            error = result;
    }
    // A cell written in the 0-based row.
    void wrote(lxw_row_t at, lxw_error result) {
        note(result);
        if (result == LXW_NO_ERROR)
            lastFilled = std::max(lastFilled, static_cast<int>(at) + 1);
    }
};

XlsxSheet::XlsxSheet(const QString& path, std::vector<SheetColumn> columns, const QString& title)
    : m_state(std::make_unique<State>(path)) {
    State& s = *m_state;
    s.columns = std::move(columns);
    if (s.part.temporaryPath().isEmpty())
        return; // finish gives the reason
    s.partPathBytes = QFile::encodeName(s.part.temporaryPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The library's scratch files beside the workbook, not in a folder of their own.
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray tmpdir = QFile::encodeName(folder);
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    s.scratchFolder = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    s.workbook = workbook_new_opt(s.partPathBytes.constData(), &options);
    if (s.workbook == nullptr) {
        s.error = LXW_ERROR_CREATING_XLSX_FILE;
        s.systemError = errno;
        return;
    }
    const QByteArray name = sheetName(title).toUtf8();
    errno = 0;
    s.sheet = workbook_add_worksheet(s.workbook, name.constData());
    if (s.sheet == nullptr) // a name the library still refuses ("History")
        s.sheet = workbook_add_worksheet(s.workbook, "Hoja1");
    if (s.sheet == nullptr) { // no room for the library's scratch file
        s.error = LXW_ERROR_CREATING_TMPFILE;
        s.systemError = errno;
        return;
    }
    s.rows = scratchFile(s.sheet->optimize_tmpfile);
    s.heading = workbook_add_format(s.workbook);
    format_set_bold(s.heading);
    s.date = workbook_add_format(s.workbook);
    format_set_num_format(s.date, "dd/mm/yyyy");
    for (std::size_t c = 0; c < s.columns.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        if (s.columns[c].width > 0)
            s.note(worksheet_set_column(s.sheet, col, col, s.columns[c].width, nullptr));
        const QByteArray heading = s.columns[c].heading.trimmed().toUtf8();
        const lxw_error written = worksheet_write_string(s.sheet, 0, col, heading.constData(), s.heading);
        if (heading.isEmpty())
            s.note(written);
        else
            s.wrote(0, written);
    }
    s.row = 1;
}

XlsxSheet::~XlsxSheet() {
    if (m_state->workbook != nullptr)
        m_state->closeWorkbook(); // its file goes with the part's
}

void XlsxSheet::addRow(const std::vector<Cell>& cells) {
    State& s = *m_state;
    if (s.sheet == nullptr || s.error != LXW_NO_ERROR)
        return;
    const lxw_row_t row = s.row++;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        const Cell& cell = cells[c];
        if (const auto* text = std::get_if<QString>(&cell)) {
            qsizetype end = text->size();
            while (end > 0 && text->at(end - 1) == QLatin1Char(' '))
                --end;
            if (end == 0)
                continue;
            const QByteArray bytes = QStringView(*text).left(end).toUtf8();
            s.wrote(row, worksheet_write_string(s.sheet, row, col, bytes.constData(), nullptr));
        } else if (const auto* number = std::get_if<text::Decimal>(&cell)) {
            // The amount as it is held, shown with the column's places: a sum over the sheet gives the
            // cents the books give.
            const int places = c < s.columns.size() ? std::clamp(s.columns[c].decimals, 0, 10) : 2;
            const bool zeroBlank = c < s.columns.size() && s.columns[c].zeroBlank;
            s.wrote(row, worksheet_write_number(s.sheet, row, col, number->toDouble(),
                                                s.numberFormat(places, zeroBlank)));
        } else if (const auto* date = std::get_if<QDate>(&cell)) {
            if (!date->isValid())
                continue;
            lxw_datetime when{date->year(), date->month(), date->day(), 0, 0, 0.0};
            s.wrote(row, worksheet_write_datetime(s.sheet, row, col, &when, s.date));
        } else if (const auto* logical = std::get_if<bool>(&cell)) {
            s.wrote(row, worksheet_write_boolean(s.sheet, row, col, *logical ? 1 : 0, nullptr));
        }
    }
}

std::optional<QString> XlsxSheet::finish() {
    State& s = *m_state;
    if (s.workbook == nullptr) {
        if (s.error != LXW_NO_ERROR)
            s.part.fail(libraryFailure(s.error, s.systemError));
        return s.part.commit(); // the reason the file could not be made
    }
    // The library writes the rows to its scratch file without looking at the outcome: a row that found no
    // room there would be missing from a workbook that still ends with its last row.
    FILE* const rows = s.sheet != nullptr ? s.sheet->optimize_tmpfile : nullptr;
    const bool rowsLost = rows != nullptr && std::ferror(rows) != 0;
    const auto [closing, systemError] = s.closeWorkbook();
    if (s.error == LXW_NO_ERROR && closing != LXW_NO_ERROR) {
        s.error = closing;
        s.systemError = systemError;
    }
    if (s.error == LXW_NO_ERROR && rowsLost) {
        s.part.fail(kRowsLost.toString());
        return s.part.commit();
    }
    if (s.error != LXW_NO_ERROR) {
        s.part.fail(libraryFailure(s.error, s.systemError));
        return s.part.commit();
    }
    // The workbook as the library wrote it; the copy with its numbers cleaned takes the file's place
    // when it was written through and reads back with every member. When the copy cannot be made (no
    // room, a name in the way) the library's workbook is placed instead, once it too reads back whole:
    // its numbers carry the noise of their last digit, but nothing is lost.
    shell::WholeFile clean(s.path);
    errno = 0;
    bool partComplete = true;
    const std::optional<qint64> members =
        clean.temporaryPath().isEmpty()
            ? std::nullopt
            : cleanNumbers(s.part.temporaryPath(), clean.temporaryPath(), s.lastFilled, partComplete);
    const int cleanError = errno;
    if (!partComplete) {
        s.part.fail(kRowsLost.toString());
        return s.part.commit();
    }
    if (members && wholeMembers(clean.temporaryPath(), s.lastFilled) == members && !clean.commit())
        return std::nullopt;
    if (!wholeMembers(s.part.temporaryPath(), s.lastFilled))
        s.part.fail(cleanError != 0 ? shell::fileSystemError(cleanError)
                                    : QStringLiteral("el libro no quedó completo"));
    return s.part.commit();
}

} // namespace tandoril::sheet
