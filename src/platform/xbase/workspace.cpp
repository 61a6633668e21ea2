/*
 * Opens tables under aliases, tracks the current work area, and creates, moves and copies the
 * files beneath them. Areas own their tables jointly, while m_tables only watches them under their
 * canonical paths, so a second use() of a file joins the table already in memory. File operations
 * consult that map before touching a file. Index files are kept here as names and expressions in
 * memory; a work area turns them into orders when it opens them, so an index must be registered
 * first.
 */
#include "platform/xbase/workspace.h"

#include "platform/xbase/dbfformat.h"
#include "platform/xbase/paths.h"
#include "platform/xbase/table.h"
#include "platform/xbase/tablefile.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandoril::xbase {

namespace {

const QString kTableSuffix = QStringLiteral(".dbf");

// Links are resolved so that a file reached by two paths has one key in m_tables, and so one table
// in memory. canonicalFilePath() is empty for a file that does not exist; the path then stands as
// given.
QString canonical(const QString& onDisk) {
    const QString path = QFileInfo(onDisk).canonicalFilePath();
    return path.isEmpty() ? onDisk : path;
}

// Whether a process other than this one (or another workspace) holds the file open.
bool heldElsewhere(const QString& path) {
    const detail::FileHandle file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    return file.isOpen() && (detail::isLockedElsewhere(file.get(), detail::lockbytes::kOpen, 1) ||
                             !detail::tryWholeFileLock(file.get(), true));
}

} // namespace

Workspace::Workspace() : m_clock([] { return QDate::currentDate(); }) {}

// An exception leaving a destructor would end the program, so a failed close is only logged.
Workspace::~Workspace() {
    try {
        closeAll();
    } catch (const Error& error) {
        qWarning("%s", error.what());
    }
}

Workspace& Workspace::instance() {
    static Workspace workspace;
    return workspace;
}

// Open tables are given a function that calls today(), not the clock itself, so a new clock
// reaches them too.
void Workspace::setClock(std::function<QDate()> today) {
    m_clock = std::move(today);
}

QDate Workspace::today() const {
    return m_clock ? m_clock() : QDate();
}

QString Workspace::tablePath(const QString& path) const {
    return detail::findIgnoringCase(detail::normalizedPath(path, kTableSuffix));
}

// The map does not keep tables alive: once the last owner lets go, lock() gives null and the table
// counts as closed.
std::shared_ptr<detail::Table> Workspace::openTable(const QString& canonicalPath) const {
    const auto it = m_tables.find(canonicalPath);
    return it == m_tables.end() ? nullptr : it->second.lock();
}

WorkArea& Workspace::use(const QString& path, const QString& alias, const OpenOptions& options) {
    if (find(alias) != nullptr)
        throw Error(QStringLiteral("El alias %1 ya está en uso.").arg(alias));
    const QString onDisk = tablePath(path);
    if (onDisk.isEmpty())
        throw Error(
            QStringLiteral("No se encuentra la tabla %1.").arg(detail::normalizedPath(path, kTableSuffix)));
    tidyFolder(onDisk);
    const QString key = canonical(onDisk);
    const bool exclusive = options.share == Share::Exclusive;
    std::shared_ptr<detail::Table> table = openTable(key);
    if (!table) {
        table = detail::Table::open(key, exclusive, [this] { return today(); });
        std::erase_if(m_tables, [](const auto& entry) { return entry.second.expired(); });
        m_tables[key] = table;
    }
    // Ids only go up, so the handle of a closed area cannot be taken for a later one.
    const int id = ++m_nextId;
    table->attach(id, exclusive, options.writes);
    std::unique_ptr<WorkArea> area(new WorkArea(*this, id, alias, std::move(table), exclusive));
    // The area joins m_areas only once it is ready. If an index is unknown, the handle is given up
    // here and the current area stays as it was.
    try {
        for (const QString& index : options.indexes)
            area->openIndex(index);
        area->goTop();
    } catch (...) {
        area->release();
        throw;
    }
    m_areas.push_back(std::move(area));
    m_current = m_areas.back().get();
    return *m_current;
}

WorkArea* Workspace::find(QAnyStringView alias) const {
    for (const auto& area : m_areas) {
        if (QAnyStringView::compare(area->alias(), alias, Qt::CaseInsensitive) == 0)
            return area.get();
    }
    return nullptr;
}

WorkArea* Workspace::select(QAnyStringView alias) {
    WorkArea* area = find(alias);
    if (area != nullptr)
        m_current = area;
    return area;
}

void Workspace::selectNone() {
    m_current = nullptr;
}

void Workspace::close(QAnyStringView alias) {
    const auto it = std::find_if(m_areas.begin(), m_areas.end(), [&](const auto& area) {
        return QAnyStringView::compare(area->alias(), alias, Qt::CaseInsensitive) == 0;
    });
    if (it == m_areas.end())
        return;
    // Taken out of the list before release(), so the area is gone even if release() throws;
    // closeAll's loop relies on that to end. The local pointer keeps the area alive meanwhile, as
    // alias may view its own name.
    std::unique_ptr<WorkArea> area = std::move(*it);
    m_areas.erase(it);
    if (m_current == area.get())
        m_current = nullptr;
    area->release();
}

WorkArea& Workspace::reopenShared(QAnyStringView alias, const OpenOptions& options) {
    const auto it = std::find_if(m_areas.begin(), m_areas.end(), [&](const auto& area) {
        return QAnyStringView::compare(area->alias(), alias, Qt::CaseInsensitive) == 0;
    });
    if (it == m_areas.end())
        throw Error(QStringLiteral("El alias %1 no está abierto.").arg(alias.toString()));
    // Only a step from exclusive to shared hands the handle over; any other case is a plain close
    // and use. The alias is copied because close() destroys the area that holds it.
    if (!(*it)->isExclusive() || options.share == Share::Exclusive) {
        const QString path = (*it)->path();
        const QString name = (*it)->alias();
        close(name);
        return use(path, name, options);
    }
    std::unique_ptr<WorkArea> held = std::move(*it);
    m_areas.erase(it);
    if (m_current == held.get())
        m_current = nullptr;
    // Keeps the table open while the handle passes from the held area to the new one. The held
    // area then ends with forget() and not release(), having no handle left to give up. If a step
    // below fails, neither area is in the list and the alias is no longer open.
    std::shared_ptr<detail::Table> table = held->m_table;
    const int id = ++m_nextId;
    std::unique_ptr<WorkArea> area(new WorkArea(*this, id, held->alias(), table, false));
    try {
        table->shareHandle(held->m_id, id, options.writes);
        // The held area's orders keep the built indexes alive until the new one has taken its own.
        for (const QString& index : options.indexes)
            area->openIndex(index);
        area->goTop();
    } catch (...) {
        held->forget();
        try {
            area->release();
        } catch (const Error&) {
            // The first failure is the one to tell.
        }
        throw;
    }
    held->forget();
    m_areas.push_back(std::move(area));
    m_current = m_areas.back().get();
    return *m_current;
}

void Workspace::closeAll() {
    std::optional<Error> firstError;
    // An Error from one area does not stop the others from closing; the first one is thrown at the
    // end.
    while (!m_areas.empty()) {
        try {
            close(m_areas.back()->alias());
        } catch (const Error& error) {
            if (!firstError)
                firstError = error;
        }
    }
    m_tables.clear();
    if (firstError)
        throw *firstError;
}

void Workspace::flushAll() {
    for (const auto& [path, weak] : m_tables) {
        if (const auto table = weak.lock())
            table->flush();
    }
}

void Workspace::createTable(const QString& path, const std::vector<FieldSpec>& fields) {
    const QString wanted = detail::normalizedPath(path, kTableSuffix);
    const QString place = detail::placeForNewFile(wanted);
    if (place.isEmpty())
        throw Error(QStringLiteral("No se puede crear la tabla %1: no existe la carpeta.").arg(wanted));
    // Built before anything on disk is touched, so fields refused here leave an existing table as
    // it was.
    detail::Layout layout = detail::makeLayout(fields, place);
    tidyFolder(place);
    if (QFileInfo::exists(place)) {
        if (openTable(canonical(place)))
            throw Error(QStringLiteral("No se puede crear la tabla %1: está abierta.").arg(place));
        if (heldElsewhere(place))
            throw Error(
                QStringLiteral("No se puede crear la tabla %1: otro programa la tiene abierta.").arg(place));
        if (::access(QFile::encodeName(place).constData(), W_OK) != 0)
            throw Error(
                QStringLiteral("No se puede crear la tabla %1: el archivo es de solo lectura.").arg(place));
    }
    detail::Table::create(place, std::move(layout), today());
}

bool Workspace::tableExists(const QString& path) const {
    return !tablePath(path).isEmpty();
}

std::vector<FieldSpec> Workspace::tableFields(const QString& path) const {
    const QString onDisk = tablePath(path);
    if (onDisk.isEmpty())
        throw Error(
            QStringLiteral("No se encuentra la tabla %1.").arg(detail::normalizedPath(path, kTableSuffix)));
    std::vector<FieldSpec> specs;
    if (const auto table = openTable(canonical(onDisk))) {
        for (const detail::Field& field : table->fields())
            specs.push_back(field.spec());
        return specs;
    }
    const detail::FileHandle file(::open(QFile::encodeName(onDisk).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!file.isOpen() || fstat(file.get(), &info) != 0)
        throw Error(
            QStringLiteral("No se puede leer la tabla %1: %2.").arg(onDisk, detail::systemError(errno)));
    // Opening a directory for reading succeeds, so it needs its own test, and errno holds no error
    // to report.
    if (S_ISDIR(info.st_mode))
        throw Error(
            QStringLiteral("No se puede leer la tabla %1: %2.").arg(onDisk, detail::systemError(EISDIR)));
    // The fixed first part tells how long the whole header is, so the header is read in two steps.
    // A file too short for that part leaves the header empty for parseHeader.
    char first[detail::kFileHeaderSize] = {};
    const bool whole =
        info.st_size >= detail::kFileHeaderSize && detail::readAt(file.get(), first, sizeof first, 0);
    const int headerLength = whole ? detail::declaredHeaderLength(first) : 0;
    QByteArray header;
    if (whole && headerLength <= info.st_size) {
        // A declared length below the fixed part, such as 0, still reads that part, which the file
        // is known to hold.
        header.resize(std::max(headerLength, detail::kFileHeaderSize));
        if (!detail::readAt(file.get(), header.data(), static_cast<std::size_t>(header.size()), 0))
            throw Error(
                QStringLiteral("No se puede leer la tabla %1: %2.").arg(onDisk, detail::systemError(errno)));
    }
    // A header longer than the file is refused by the check as one that does not match its length.
    const detail::Layout layout = detail::parseHeader(header, info.st_size, onDisk);
    for (const detail::Field& field : layout.fields)
        specs.push_back(field.spec());
    return specs;
}

QString Workspace::moveTable(const QString& from, const QString& to) {
    const QString source = tablePath(from);
    if (source.isEmpty())
        throw Error(
            QStringLiteral("No se encuentra la tabla %1.").arg(detail::normalizedPath(from, kTableSuffix)));
    const QString target = detail::normalizedPath(to, kTableSuffix);
    const auto refuse = [&](const QString& why) {
        throw Error(QStringLiteral("No se puede cambiar el nombre de la tabla %1 a %2: %3.")
                        .arg(source, target, why));
    };
    if (openTable(canonical(source)))
        refuse(QStringLiteral("está abierta"));
    // Matched without case, so a new name that differs from the old one only in upper and lower
    // case is refused too.
    if (!detail::findIgnoringCase(target).isEmpty())
        refuse(QStringLiteral("ya existe un archivo con ese nombre"));
    // Without replacing a file made in between where the file system can say so.
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    int moved =
        ::renameat2(AT_FDCWD, sourceName.constData(), AT_FDCWD, targetName.constData(), RENAME_NOREPLACE);
    // EINVAL and ENOSYS mean that the file system or the kernel lacks the flag; the plain rename
    // then relies on the check made above.
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS))
        moved = ::rename(sourceName.constData(), targetName.constData());
    if (moved != 0)
        refuse(detail::systemError(errno));
    return source;
}

void Workspace::tidyFolder(const QString& fileInFolder) {
    const QString folder = QFileInfo(fileInFolder).absolutePath();
    // insert() reports true only the first time, so each folder is cleaned once per workspace.
    if (m_tidiedFolders.insert(folder).second)
        detail::removeLeftTemporaries(folder);
}

void Workspace::copyFile(const QString& from, const QString& to) {
    const QString source = detail::findIgnoringCase(detail::normalizedPath(from));
    if (source.isEmpty())
        throw Error(QStringLiteral("No se encuentra el archivo %1.").arg(detail::normalizedPath(from)));
    // Pending changes are written first, or the copy would miss them.
    if (const auto table = openTable(canonical(source)))
        table->flush();
    const QString target = detail::placeForNewFile(detail::normalizedPath(to));
    if (target.isEmpty())
        throw Error(
            QStringLiteral("No se puede copiar a %1: no existe la carpeta.").arg(detail::normalizedPath(to)));
    tidyFolder(target);
    // After the rename an open table would go on using the replaced file and not the new one.
    if (QFileInfo::exists(target) && openTable(canonical(target)))
        throw Error(QStringLiteral("No se puede copiar a %1: la tabla está abierta.").arg(target));

    const detail::FileHandle in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (!in.isOpen())
        throw Error(
            QStringLiteral("No se puede leer el archivo %1: %2.").arg(source, detail::systemError(errno)));
    QString temporary;
    // Made beside the target, so the rename stays within one folder and swaps the file in whole: a
    // copy that fails halfway leaves the old target untouched.
    detail::FileHandle out = detail::createTemporaryBeside(target, temporary);
    if (!out.isOpen())
        throw Error(QStringLiteral("No se puede escribir el archivo %1: %2.")
                        .arg(target, detail::systemError(errno)));
    // The error is passed as a value because unlink() may change errno.
    auto fail = [&](const QString& file, int error) {
        ::unlink(QFile::encodeName(temporary).constData());
        throw Error(QStringLiteral("No se puede copiar %1 a %2: %3 (%4).")
                        .arg(source, target, detail::systemError(error), file));
    };
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(source, errno);
        if (n == 0)
            break;
        if (!detail::writeAll(out.get(), buffer.data(), static_cast<std::size_t>(n)))
            fail(target, errno);
    }
    struct stat info {};
    // Set before the rename, so the target appears with its permissions in place. The mask leaves
    // out the set-user-id, set-group-id and sticky bits.
    if (fstat(in.get(), &info) == 0)
        fchmod(out.get(), info.st_mode & 0777);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        fail(target, errno);
}

QString Workspace::indexKey(const QString& path, bool compound) {
    return detail::normalizedPath(path, compound ? QStringLiteral(".cdx") : QStringLiteral(".ntx")).toLower();
}

const Workspace::IndexFile* Workspace::findIndexFile(const QString& path) const {
    // Only the last part of the path is searched for a dot, since a folder name may hold one. A
    // name without a suffix is tried as .cdx first and then as .ntx.
    const QString name = detail::normalizedPath(path).section(u'/', -1);
    const QStringList keys = name.contains(u'.') ? QStringList{detail::normalizedPath(path).toLower()}
                                                 : QStringList{indexKey(path, true), indexKey(path, false)};
    for (const QString& key : keys) {
        const auto it = m_indexFiles.find(key);
        if (it != m_indexFiles.end())
            return &it->second;
    }
    return nullptr;
}

bool Workspace::indexExists(const QString& path) const {
    return findIndexFile(path) != nullptr;
}

const Workspace::IndexFile& Workspace::registerIndex(const QString& path, bool compound, const QString& tag,
                                                     const QString& expression) {
    const QString key = indexKey(path, compound);
    // Makes the entry when the key is new; no index file is written to disk.
    IndexFile& file = m_indexFiles[key];
    file.key = key;
    file.compound = compound;
    if (!compound) {
        // A single-key file holds one order, named after the file.
        const QString name = QFileInfo(detail::normalizedPath(path)).completeBaseName().toUpper();
        file.tags = {{name, expression.trimmed()}};
        return file;
    }
    const QString name = tag.trimmed().toUpper();
    // A known tag keeps its place, and with it its order number within the file, and only changes
    // its expression; a new one goes last.
    const auto it = std::find_if(file.tags.begin(), file.tags.end(), [&](const IndexTag& t) {
        return t.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it != file.tags.end())
        it->expression = expression.trimmed();
    else
        file.tags.push_back({name, expression.trimmed()});
    return file;
}

// Keeps the alias and not a pointer, since the area may be closed before the destructor runs.
SavedArea::SavedArea(Workspace& workspace) : m_workspace(workspace) {
    if (WorkArea* area = workspace.current()) {
        m_hadArea = true;
        m_alias = area->alias();
        m_order = area->order();
        m_recno = area->eof() ? 0 : area->recNo(); // 0: past the end again, however many rows there are then
    }
}

SavedArea::~SavedArea() {
    if (!m_hadArea) {
        m_workspace.selectNone();
        return;
    }
    // An area closed and opened again under the same alias is accepted. If the alias is gone, no
    // area is left current.
    WorkArea* area = m_workspace.select(m_alias);
    if (area == nullptr) {
        m_workspace.selectNone();
        return;
    }
    // If there are too few orders now, setOrder changes nothing. goTo returns to the record even
    // when it is hidden, and goes past the end if its number no longer exists.
    area->setOrder(m_order);
    area->goTo(m_recno);
}

} // namespace tandoril::xbase
