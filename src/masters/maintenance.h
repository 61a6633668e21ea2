#pragma once

// The master-table frame: one window design for the small masters (business units, concepts, the statement
// format, the account classification, the company list). A master declares itself in a
// MaintenanceDefinition (its grid columns, the fields of its entry dialog, its texts and the store that
// keeps its rows) and the frame builds the window, its bar ("Reporte", "Excel", "Agregar", "Modifcar",
// "Borrar", "Buscar", "Salir" as the bar's member row says), the entry dialog, the delete question, the
// search and the print from it.
//
// Every change goes to the store, which writes it where the rows are kept and, only when that was
// accepted, to the window's local table: a refused change leaves both as they were.

#ifndef Q_MOC_RUN
#include "masters/maintenance_compute.h"
#include "platform/gui/entrydialog.h"
#include "platform/gui/reportwindow.h"
#endif

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::masters {

// How a master's changes are kept. The frame calls it on the window's local table; each answer is true
// when the change was kept. False means that nothing changed, neither where the rows are kept nor in the
// local table, and that the user has been told why.
class MaintenanceStore {
public:
    virtual ~MaintenanceStore() = default;
    // Whether a row with this key is kept already, compared as the store compares keys (for the books:
    // the database, whose comparison ignores case and trailing blanks).
    virtual bool contains(const QString& key) = 0;
    // Adds the row; the local table then stands on it.
    virtual bool add(xbase::WorkArea& table, const MasterRow& row) = 0;
    // Changes the local table's current row: the fields of `row` are written, the others stay.
    virtual bool change(xbase::WorkArea& table, const MasterRow& row) = 0;
    // Deletes the local table's current row.
    virtual bool remove(xbase::WorkArea& table) = 0;
};

// The local table's share of a change, for the stores. Each works on the table's current row under a row
// lock (waiting until it is granted; a lock this program holds elsewhere ends the wait with a message) and
// is false when the lock or the append was not had.
bool writeLocalRow(xbase::WorkArea& table, const MasterRow& row);
bool appendLocalRow(xbase::WorkArea& table, const MasterRow& row);
bool deleteLocalRow(xbase::WorkArea& table);
// The current row's text fields, their trailing blanks cut.
MasterRow localRow(const xbase::WorkArea& table);

// A master kept in the books: each change takes the local row first (the appended row, or the row's lock),
// then sends its one statement through the query runner (which shows the database's words when it refuses
// it), then writes the local row; a refused statement gives the local row back untouched, and a local row
// that cannot be had sends nothing. A change writes only the columns whose value differs from the local
// row's, the row as read: the others keep in the books exactly what they hold, and a change that changes
// nothing sends no statement. A change or delete of a row that another workstation has deleted meanwhile
// is refused with a message.
class BookStore final : public MaintenanceStore {
public:
    BookStore(BookTable table, sql::Query query);

    bool contains(const QString& key) override;
    bool add(xbase::WorkArea& table, const MasterRow& row) override;
    bool change(xbase::WorkArea& table, const MasterRow& row) override;
    bool remove(xbase::WorkArea& table) override;

private:
    // Whether the books still hold the row; tells the user when they do not (or the query failed).
    bool stillThere(const QString& key);

    BookTable m_table;
    sql::Query m_query;
};

struct MaintenanceDefinition {
    QString module; // the bar's member row: "a_cc"
    QString title;  // the window's title; one window per title is open at a time
    QString alias;  // the local table the grid shows, open before the window opens
    QStringList tables;
    std::function<void()> afterExit; // runs once "Salir" has closed the tables
    std::vector<gui::GridColumn> columns;
    int frozenColumns = 1;
    QString keyField;  // the local field that holds the code
    QString nameField; // the local field the delete question names
    int keyWidth = 10;

    bool insertDeleteKeys = false;                   // Insert adds a row, Delete deletes one
    bool enterEdits = false;                         // Enter and a double click modify the current row
    std::function<bool(const MasterRow&)> canModify; // rows the dialog may modify; none: every row

    // The entry dialog: its id and fields for the current row (all blank when adding); the code field
    // is read-only unless adding, the `dependents` are enabled only while it holds more than blanks.
    QString dialogId;
    QString dialogTitle;
    std::function<std::vector<gui::FilterField>(const MasterRow& current, bool adding)> dialogFields;
    QString codeFieldId;
    QStringList dependents;
    QStringList addOnly; // further fields that only an added row may set
    // The master's own touches to the built dialog (a masked field, a further button), after the frame's.
    std::function<void(QDialog&)> prepareDialog;
    // The master's own check of the values on "Grabar", before the duplicate check: an answer keeps the
    // dialog open on the field it names (the check has said why).
    std::function<std::optional<QString>(const gui::FilterValues& values)> acceptCheck;
    // The row the dialog's values give, from the current one (its key is kept when modifying). An empty
    // key is never saved.
    std::function<MasterRow(const gui::FilterValues& values, const MasterRow& current, bool adding)> rowFrom;
    // An added row's code is refused as it leaves the code field, and again on "Grabar", when the store
    // holds it already.
    QString duplicateMessage = QStringLiteral("El código ya existe");
    QString duplicateTitle = QStringLiteral("Atencion");
    // The alert for a row confirmed without a code (the dialog then closes).
    QString emptyKeyMessage = QStringLiteral("Debe ingresar una Código para que el registro se valide");
    // Fields a row may not leave blank, with the alert that refuses a blank one; a cell edited in place
    // is refused alike (the dialog's own check says so for its fields).
    QMap<QString, QString> required;
    // A heading click sorts the grid on its column (the code's column on its index tag, the other field
    // columns on an order the window builds when it opens).
    bool sortByHeadings = true;

    // The delete question's own line, and a note it adds for a row (the lines that use a unit); none
    // when empty.
    QString deleteQuestion = QStringLiteral("¿Está seguro de querer borrar este código ?");
    std::function<QString(const MasterRow&)> deleteNote;

    QString reportTemplate; // "Reporte" prints the local table through it
    // The local table's index file (of the table's name) is a compound one, printed on its first tag; false:
    // a single-key index, printed in its order.
    bool compoundIndex = true;

    std::shared_ptr<MaintenanceStore> store;
    gui::WindowStyle style;

    // A master's own actions, each taking the place of the frame's when set: Enter and a double click,
    // further keys on the grid, the search, the print behind "Reporte" and the delete question's whole text
    // for a row.
    struct Key {
        int key = 0; // a Qt::Key
        std::function<void(gui::GridView&)> run;
    };
    std::function<void(gui::GridView&)> onEnter;
    std::vector<Key> keys;
    std::function<void(gui::GridView&)> search;
    std::function<void(gui::GridView&)> print;
    std::function<QString(const MasterRow&)> deleteText;
    // What "Salir" closes (as the report frame takes it); none: the window's own tables.
    std::optional<QStringList> closes;
};

// A mirror of the work folder (RUTA) opened shared with its compound index under the alias, on its first
// order and first row; the table open under that alias already when it is. Null (with a message) when it
// cannot be opened.
xbase::WorkArea* openMirror(const QString& name, const QString& alias);

// The open window of that title brought to the front; null when none is open. A master looks first, so
// that it never refills the local table under its open window.
gui::ReportWindow* frontMaintenanceWindow(const QString& title);

// Opens the master's window maximised on its local table, or brings the open window of that title to the
// front. Null when the window could not open.
gui::ReportWindow* openMaintenanceWindow(MaintenanceDefinition definition);

// The frame's functions on the grid of a master's window (nothing on any other grid):
// the entry dialog, adding (a blank row to start from) or modifying the current row. "Grabar" saves while
// the dialog is still open: a row the store refuses (a lock held elsewhere, a statement refused) keeps the
// dialog open with everything typed;
void editRow(gui::GridView& grid, bool adding);
// the delete question, then the delete; the grid moves up one row;
void deleteRow(gui::GridView& grid);
// the search by code: the box opens on the current code, selected, so that what is typed takes its place;
// the grid goes to the first code equal to or following the typed one, with soft seek on for the search
// alone; a search past every code leaves the grid where it was and says so;
void searchRow(gui::GridView& grid);
// the print of the local table through the master's template;
void printRows(gui::GridView& grid);
// a cell edited in place: the field of the current row takes the value, through the store. False when
// refused (too long, or not kept).
bool saveCell(gui::GridView& grid, const QString& field, const QString& value);

// Whether the grid is a master window's, and its definition (null when not).
const MaintenanceDefinition* maintenanceDefinition(const gui::GridView& grid);

} // namespace tandoril::masters
