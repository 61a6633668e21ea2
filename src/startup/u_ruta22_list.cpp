/*
 * Reads and changes the rows of the company list and prints it without its passwords. The lock and
 * append functions take no table and work on the current one, so the methods that write first make
 * the list current through CurrentTable, which gives the caller's table back at the end. Field
 * changes go through writeLocked, which takes the row lock, writes and releases it. Methods that
 * walk the list note the row number first, because the walk moves the table's only row position.
 */
#include "startup/u_ruta22.h"

#include "data/locks.h"
#include "output/reporte.h"
#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "startup/protection.h"

#include <QDir>

namespace tandoril::companylist {

namespace {

// The table made current, so that the lock functions work on it; the caller's current table comes back.
class CurrentTable {
public:
    // The current table is noted before select changes it. It must stay open while this object
    // lives, since the destructor asks it for its alias.
    explicit CurrentTable(xbase::WorkArea& emp) : m_saved(xbase::Workspace::instance().current()) {
        xbase::Workspace::instance().select(emp.alias());
    }
    ~CurrentTable() {
        // With no table current at the start there is nothing to go back to, and the list stays
        // selected.
        if (m_saved)
            xbase::Workspace::instance().select(m_saved->alias());
    }
    // A copy would restore the selection a second time, at the end of its own life.
    CurrentTable(const CurrentTable&) = delete;
    CurrentTable& operator=(const CurrentTable&) = delete;

private:
    xbase::WorkArea* m_saved;
};

// Writes fields of the current row under its lock; false (nothing written) without the lock.
bool writeLocked(xbase::WorkArea& emp, const std::vector<std::pair<const char*, QString>>& values) {
    if (emp.eof() || !data::REC_LOCK())
        return false;
    for (const auto& [field, value] : values)
        emp.setText(field, value);
    emp.unlockRow();
    return true;
}

} // namespace

CompanyEntry entryOf(const xbase::WorkArea& emp, const ClaveProtector& protector) {
    if (emp.eof())
        return {};
    // Character fields are padded with blanks to their width, so the values are trimmed for the
    // dialog. The password is trimmed before unprotect for the same reason.
    return {emp.text("des").trimmed(),
            emp.text("servidor").trimmed(),
            emp.text("datos").trimmed(),
            emp.text("usuario").trimmed(),
            protector.unprotect(emp.text("clave").trimmed()).value_or(QString()),
            emp.text("rutap2").trimmed()};
}

QString saveEntry(xbase::WorkArea& emp, const CompanyEntry& entry, bool adding,
                  const ClaveProtector& protector) {
    // Applies to modifying as well, although the description is not written then.
    if (entry.des.trimmed().isEmpty())
        return kBlankDescription;
    const CurrentTable current(emp);
    if (!adding) {
        std::vector<std::pair<const char*, QString>> fields = {{"servidor", entry.servidor},
                                                               {"rutap2", text::upper(entry.rutap2)}};
        // The password stays as it is, but a row of an older list that still holds it in clear is written
        // with it protected.
        const QString stored = emp.text("clave").trimmed();
        // If the stored password cannot be protected, the field is left out of the write and the
        // other two values are still saved.
        if (!stored.isEmpty() && !protector.isProtected(stored))
            if (const std::optional<QString> protectedClave = protector.protect(stored))
                fields.emplace_back("clave", *protectedClave);
        return writeLocked(emp, fields)
                   ? QString()
                   : QStringLiteral("No se pudo grabar la empresa: el registro no está disponible");
    }
    // Done before a row is appended, so that a password that cannot be protected leaves the list
    // unchanged.
    const std::optional<QString> clave = protector.protect(entry.clave);
    if (!clave)
        return QStringLiteral("La clave es demasiado larga");
    // Noted before the append, which moves the table; both failure paths below use it to return to
    // the caller's row.
    const auto recno = emp.recNo();
    if (!data::ADD_REC()) {
        emp.goTo(recno);
        return QStringLiteral("No se pudo agregar la empresa");
    }
    // Description and work folder are stored in upper case. seekDescription relies on this for the
    // description, as it compares with the typed text upper-cased.
    const bool written = writeLocked(emp, {{"des", text::upper(entry.des)},
                                           {"servidor", entry.servidor},
                                           {"datos", entry.datos},
                                           {"usuario", entry.usuario},
                                           {"clave", *clave},
                                           {"rutap2", text::upper(entry.rutap2)}});
    if (!written) {
        // A blank row must not stay in the list.
        emp.deleteRow();
        emp.goTo(recno);
        return QStringLiteral("No se pudo agregar la empresa");
    }
    return {};
}

bool deleteCurrent(xbase::WorkArea& emp) {
    const CurrentTable current(emp);
    if (emp.eof() || !data::REC_LOCK())
        return false;
    emp.deleteRow();
    emp.unlockRow();
    return true;
}

bool makeDefault(xbase::WorkArea& emp) {
    if (emp.eof())
        return false;
    const CurrentTable current(emp);
    // The loop leaves the table past its last row, so the chosen row has to be found again by
    // number.
    const auto chosen = emp.recNo();
    for (emp.goTop(); !emp.eof(); emp.skip()) {
        // The chosen row is passed over and gets its mark last, after the others have been
        // visited. Rows without a mark are not locked or written.
        if (emp.recNo() != chosen && emp.text("primera") == QLatin1String("*"))
            writeLocked(emp, {{"primera", QStringLiteral(" ")}});
    }
    emp.goTo(chosen);
    return writeLocked(emp, {{"primera", QStringLiteral("*")}});
}

bool seekDescription(xbase::WorkArea& emp, const QString& typed) {
    QString wanted = text::upper(typed);
    // Typed "lima " becomes "LIMA" and also finds "LIMATAMBO"; with the blank kept, only a
    // description with a blank at that place would match.
    while (wanted.endsWith(QLatin1Char(' ')))
        wanted.chop(1);
    const auto start = emp.recNo();
    const bool wasEof = emp.eof();
    for (emp.goTop(); !emp.eof(); emp.skip())
        if (emp.text("des").left(wanted.size()) == wanted)
            return true;
    // A table that stood past its last row has no row to return to, so it goes to the first one.
    if (wasEof)
        emp.goTop();
    else
        emp.goTo(start);
    return false;
}

std::vector<QStringList> printedRows(xbase::WorkArea& emp) {
    std::vector<QStringList> rows;
    const auto start = emp.recNo();
    for (emp.goTop(); !emp.eof(); emp.skip()) {
        QStringList row;
        // Values keep the order of kPrintedFields, which printList relies on when it writes value
        // i into field i of the copy. They are not trimmed.
        for (const QString& field : kPrintedFields)
            row << emp.text(field);
        rows.push_back(row);
    }
    emp.goTo(start);
    return rows;
}

void printList(xbase::WorkArea& emp, const QString& workFolder) {
    const std::vector<QStringList> rows = printedRows(emp);
    std::vector<xbase::FieldSpec> fields;
    for (const QString& name : kPrintedFields) {
        const int position = emp.fieldPos(name);
        // Field positions count from 1 and the vector from 0, so position 1 is element 0. Each
        // name in kPrintedFields must therefore be a field of the list. Reusing the definitions
        // gives the copy the same types and widths.
        fields.push_back(emp.fields()[static_cast<std::size_t>(position - 1)]);
    }
    const QString path = QDir(workFolder).filePath(QStringLiteral("tmpemp"));
    xbase::Workspace& workspace = xbase::Workspace::instance();
    {
        // Opening the copy makes it the current table; leaving this block brings the caller's
        // table back.
        const CurrentTable keep(emp);
        workspace.createTable(path, fields);
        xbase::WorkArea& copy =
            workspace.use(path, QStringLiteral("tmpemp"), xbase::OpenOptions(xbase::Share::Exclusive));
        for (const QStringList& row : rows) {
            copy.tryAppend();
            for (int i = 0; i < row.size(); ++i)
                copy.setText(kPrintedFields[i], row[i]);
        }
        // The copy is open exclusively, so it has to be closed before the report is given its
        // path.
        workspace.close(QStringLiteral("tmpemp"));
    }
    const CurrentTable keep(emp);
    output::REPORTE(QStringLiteral("utsce"), path, QStringLiteral(" "), QStringLiteral(" "),
                    QStringLiteral(" "));
}

} // namespace tandoril::companylist
