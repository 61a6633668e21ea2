// The master-table frame: builds a master's window from its definition and runs its dialog, delete, search,
// print and in-place edits through the master's store.

#include "masters/maintenance.h"

#include "appstate/appstate.h"
#include "data/locks.h"
#include "output/brwbtnbar.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>

namespace tandoril::masters {

namespace {

const QString kAttention = QStringLiteral("Atencion");

// Removes blanks at the end only: " AB  " becomes " AB". Leading blanks are part of the text and
// stay.
QString rightTrimmed(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// The window's definition, kept as a child of the window so that the frame's functions find it from the
// grid.
class FrameState final : public QObject {
public:
    // The window becomes the parent, so Qt deletes this object together with the window and its
    // share of the definition goes with it.
    FrameState(std::shared_ptr<const MaintenanceDefinition> definition, QObject* window)
        : QObject(window), definition(std::move(definition)) {}
    std::shared_ptr<const MaintenanceDefinition> definition;
};

// Only the direct children of the window are searched, which is where the constructor puts the
// state. dynamic_cast is used because the class has no Q_OBJECT macro for qobject_cast to rely on.
const FrameState* frameOf(const gui::GridView& grid) {
    const QWidget* window = grid.window();
    if (window == nullptr)
        return nullptr;
    for (QObject* child : window->children())
        if (const auto* state = dynamic_cast<const FrameState*>(child))
            return state;
    return nullptr;
}

// Selects the table in the process's workspace, where the lock functions act on the current table.
void makeCurrent(const xbase::WorkArea& table) {
    xbase::Workspace::instance().select(table.alias());
}

// Writes the row's fields that the table has into its current row.
void writeFields(xbase::WorkArea& table, const MasterRow& row) {
    // Names unknown to the table are skipped, so a row may carry values that belong to the books
    // alone. The caller must hold the lock on the current row.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (table.fieldPos(it.key()) > 0)
            table.setText(it.key(), it.value());
}

// Back on a kept row; on the first row when that one is gone.
void backTo(xbase::WorkArea& table, std::uint32_t row) {
    table.goTo(row);
    // A row number can still exist and yet be marked as deleted, so both cases are tested.
    if (table.eof() || table.isDeleted())
        table.goTop();
}

void focusGrid(gui::GridView& grid) {
    grid.refresh();
    grid.table().setFocus();
}

// Gives 0 for a field that the table lacks. Case is ignored, since definitions and tables may
// spell a name differently.
int fieldWidth(const xbase::WorkArea& table, const QString& field) {
    for (const xbase::FieldSpec& spec : table.fields())
        if (spec.name.compare(field, Qt::CaseInsensitive) == 0)
            return spec.width;
    return 0;
}

// Soft seek on for one search, and back as it was whatever happens.
class SoftSeekForSearch {
public:
    // The old setting is stored by the initializers, before the body switches it on. Reading it
    // any later would save the new value.
    explicit SoftSeekForSearch(xbase::Workspace& workspace)
        : m_workspace(workspace), m_before(workspace.softSeek()) {
        workspace.setSoftSeek(true);
    }
    // A copy would put the setting back a second time, perhaps in the middle of another search, so
    // copying is ruled out.
    SoftSeekForSearch(const SoftSeekForSearch&) = delete;
    SoftSeekForSearch& operator=(const SoftSeekForSearch&) = delete;
    ~SoftSeekForSearch() { m_workspace.setSoftSeek(m_before); }

private:
    xbase::Workspace& m_workspace;
    bool m_before;
};

// The entry dialog's ties: the code field read-only unless adding (the focus starts there when adding),
// the dependent fields enabled while the code holds more than blanks.
void tieDialog(QDialog& dialog, const MaintenanceDefinition& definition, bool adding) {
    auto* code = dialog.findChild<QLineEdit*>(definition.codeFieldId);
    if (code == nullptr)
        return;
    // The key of an existing row never changes, so its code is shown but cannot be typed over.
    if (!adding)
        gui::showReadOnly(*code);
    for (const QString& id : definition.addOnly)
        if (auto* widget = dialog.findChild<QWidget*>(id))
            widget->setEnabled(adding);
    std::vector<QWidget*> dependents;
    for (const QString& id : definition.dependents)
        if (auto* widget = dialog.findChild<QWidget*>(id))
            dependents.push_back(widget);
    // The widget list is captured by value because the connection outlives this function.
    const auto enable = [dependents](const QString& text) {
        for (QWidget* widget : dependents)
            widget->setEnabled(!text.trimmed().isEmpty());
    };
    // textChanged fires only on a later change, so the starting state has to be set by hand. When
    // adding with an empty code, the dependents therefore start disabled.
    enable(code->text());
    QObject::connect(code, &QLineEdit::textChanged, code, enable);
    if (adding)
        code->setFocus();
}

// The actions hold a reference to the window's grid, so they must not be called after the window
// is gone. Each one looks up the definition again through the grid and copies nothing from it.
output::BarActions barActions(gui::ReportWindow& window) {
    output::BarActions actions;
    gui::GridView& grid = window.grid();
    actions.report = [&grid] { printRows(grid); };
    actions.add = [&grid] { editRow(grid, true); };
    actions.edit = [&grid] { editRow(grid, false); };
    actions.remove = [&grid] { deleteRow(grid); };
    actions.search = [&grid] { searchRow(grid); };
    return actions;
}

// A cell edited in place: too long a text is refused with a message, anything else goes to the store.
bool saveCellOn(const MaintenanceDefinition& def, xbase::WorkArea& table, const QString& field,
                const QString& value) {
    if (table.eof())
        return false;
    // The width is that of the local field, so a text that the mirror would cut off is refused
    // before the books see it.
    const int width = fieldWidth(table, field);
    if (!fitsField(value, width)) {
        gui::MsgAlert(QStringLiteral("El texto tiene más de %1 caracteres; acórtelo.").arg(width),
                      kAttention);
        return false;
    }
    // Required fields are looked up in lower case. Blanks alone count as missing.
    if (const auto required = def.required.constFind(field.toLower());
        required != def.required.cend() && value.trimmed().isEmpty()) {
        gui::MsgAlert(*required, kAttention);
        return false;
    }
    // The row holds this one field, so the store leaves the other columns alone, both in the books
    // and in the local table.
    return def.store->change(table, {{field, rightTrimmed(value)}});
}

// The columns as the grid gets them: those edited in place that bring no saver of their own save through
// the store.
std::vector<gui::GridColumn> wiredColumns(const std::shared_ptr<const MaintenanceDefinition>& def) {
    std::vector<gui::GridColumn> columns = def->columns;
    // The savers hold a weak pointer, so a column does not keep the definition alive. Once the
    // window's state has gone, lock() gives null and the save is refused.
    const std::weak_ptr<const MaintenanceDefinition> weak = def;
    for (gui::GridColumn& column : columns) {
        if (!column.editable || column.save)
            continue;
        // The field name is copied into the saver, because the loop variable refers to a column
        // that is moved on later.
        column.save = [weak, field = column.field](xbase::WorkArea& table, const QString& value) {
            const auto held = weak.lock();
            return held != nullptr && saveCellOn(*held, table, field, value);
        };
    }
    return columns;
}

// The field columns without an order of their own get one, built over the window's table when it opens, so
// that a click on any heading sorts the grid; the table stays on its first order.
void sortableColumns(std::vector<gui::GridColumn>& columns, xbase::WorkArea& table) {
    // The order and the row in force are noted here and put back at the end, whatever building the
    // indexes does to them.
    const int kept = table.order();
    const std::uint32_t row = table.recNo();
    for (gui::GridColumn& column : columns) {
        // Left out are columns with an order already, computed columns, and columns whose field
        // the table does not have.
        if (!column.sortOrder.isEmpty() || column.value || column.field.isEmpty() ||
            table.fieldPos(column.field) <= 0)
            continue;
        // The alias in front keeps apart the indexes of tables in the same directory: alias pcc
        // with field nombre gives pcc_nombre. The file is placed beside the table.
        const QString name = table.alias().toLower() + QLatin1Char('_') + column.field.toLower();
        const QFileInfo file(table.path());
        try {
            table.createIndex(file.dir().filePath(name), column.field);
            column.sorted(name);
        } catch (const xbase::Error&) {
            // No order for it: the heading does not sort.
        }
    }
    table.setOrder(kept);
    table.goTo(row);
}

// The dialog's values as they stand, by the ids of its fields.
gui::FilterValues valuesOf(const QDialog& dialog, const std::vector<gui::FilterField>& fields) {
    // A field whose control is not found is left out of the values.
    gui::FilterValues values;
    for (const gui::FilterField& field : fields)
        if (const auto* control = dialog.findChild<QWidget*>(field.id))
            values.set(field.id, gui::fieldValue(control));
    return values;
}

// The entry dialog's fields; when adding, the code field refuses, as it is left, a code the store holds,
// and notes the key it found free (so that "Grabar" does not ask the store again for the same key).
std::vector<gui::FilterField> wiredFields(const MaintenanceDefinition& def, const MasterRow& current,
                                          bool adding, const std::shared_ptr<QPointer<QDialog>>& shown,
                                          const std::shared_ptr<QString>& freeKey) {
    // The added check keeps references to def and current, so both must live until the dialog has
    // closed. editRow sees to that by running the dialog before it returns.
    std::vector<gui::FilterField> fields = def.dialogFields(current, adding);
    if (!adding || def.codeFieldId.isEmpty())
        return fields;
    for (gui::FilterField& field : fields) {
        // A field that brings its own validation keeps it, and then the duplicate test is made
        // only when the dialog is accepted.
        if (field.id != def.codeFieldId || field.validate)
            continue;
        field.kind = gui::FilterKind::Code;
        field.checkedBy([&def, &current, shown, freeKey, ids = fields](QString& code, QString& name) {
            name.clear();
            // The fields are made before the dialog exists, so its pointer is filled in later by
            // the prepare step. Until then, and after the dialog is destroyed, it is null and the
            // check lets the code pass.
            const QDialog* dialog = shown->data();
            if (dialog == nullptr || code.trimmed().isEmpty())
                return true;
            // The key may depend on other fields too: for concepts, group 2 with "A1B" gives
            // "2A1B". So all values are collected, and the code being checked replaces what its
            // control holds.
            gui::FilterValues values = valuesOf(*dialog, ids);
            values.set(def.codeFieldId, code);
            const QString key = def.rowFrom(values, current, true).value(def.keyField);
            if (key.trimmed().isEmpty())
                return true;
            // A free key is remembered through the shared string, which the accept step compares
            // with the final key. A key already in use is reported and the field refuses it.
            if (!def.store->contains(key)) {
                *freeKey = key;
                return true;
            }
            gui::MsgAlert(def.duplicateMessage, def.duplicateTitle);
            return false;
        });
    }
    return fields;
}

} // namespace

// The order is fixed: the lock functions act on the current table, so it is selected first, then
// the row is locked, written and released. When the lock is not given, nothing is written.
bool writeLocalRow(xbase::WorkArea& table, const MasterRow& row) {
    makeCurrent(table);
    if (!data::REC_LOCK(0))
        return false;
    writeFields(table, row);
    table.unlockRow();
    return true;
}

// The new row is already locked when ADD_REC succeeds, so only the unlock is needed after writing.
bool appendLocalRow(xbase::WorkArea& table, const MasterRow& row) {
    makeCurrent(table);
    if (!data::ADD_REC(0))
        return false;
    writeFields(table, row);
    table.unlockRow();
    return true;
}

bool deleteLocalRow(xbase::WorkArea& table) {
    makeCurrent(table);
    if (!data::REC_LOCK(0))
        return false;
    table.deleteRow();
    table.unlockRow();
    return true;
}

// Keys are lower-case field names and trailing blanks are gone, the form that the definitions and
// the store compare against. Fields that are not of character type are left out, and a table at
// its end gives an empty row.
MasterRow localRow(const xbase::WorkArea& table) {
    MasterRow row;
    if (table.eof())
        return row;
    for (const xbase::FieldSpec& spec : table.fields())
        if (spec.type == xbase::FieldType::Character)
            row.insert(spec.name.toLower(), rightTrimmed(table.text(spec.name)));
    return row;
}

BookStore::BookStore(BookTable table, sql::Query query)
    : m_table(std::move(table)), m_query(std::move(query)) {}

// A query that gives no record set counts as not found here, unlike in stillThere, where it stops
// the operation.
bool BookStore::contains(const QString& key) {
    const sql::RecordSet* rows = m_query(keyQuery(m_table, key));
    return rows != nullptr && !rows->isEmpty();
}

// Both failures give false, but only a missing row is reported here. A null result means that the
// query itself failed, and blaming another station for that would mislead the user.
bool BookStore::stillThere(const QString& key) {
    const sql::RecordSet* rows = m_query(keyQuery(m_table, key));
    if (rows == nullptr)
        return false;
    if (rows->isEmpty()) {
        gui::MsgAlert(QStringLiteral("El código %1 ya no está en la base de datos: otra estación lo borró. "
                                     "Cierre la ventana y vuelva a abrirla.")
                          .arg(key),
                      kAttention);
        return false;
    }
    return true;
}

// The local row is appended before the books are asked, so a failed append cannot leave a unit in
// the books without its mirror row. The values are written only after the books accept, which is
// why a refused row is still blank when it is removed.
bool BookStore::add(xbase::WorkArea& table, const MasterRow& row) {
    makeCurrent(table);
    if (!data::ADD_REC(0))
        return false;
    if (m_query(insertStatement(m_table, row)) == nullptr) {
        // The books refused it: the blank local row goes again.
        table.deleteRow();
        table.unlockRow();
        return false;
    }
    writeFields(table, row);
    table.unlockRow();
    return true;
}

bool BookStore::change(xbase::WorkArea& table, const MasterRow& row) {
    // The row as it stood before the change gives both the key and the values for the comparison
    // below. It must be read before writeFields replaces them.
    const MasterRow before = localRow(table);
    const QString key = before.value(m_table.key);
    if (table.eof() || !stillThere(key))
        return false;
    // Only what the user changed goes to the books: a column left as it was read keeps there exactly what
    // it holds (a file company keeps the blanks that pad a text).
    QStringList columns;
    // With "CAJA" in the table, a dialog value of "CAJA  " is equal after trimming and is not
    // sent, while "CAJA 2" is. Columns missing from the row are skipped, which is how an edit of
    // one cell stays an edit of one column.
    for (const QString& column : m_table.updated)
        if (row.contains(column) && rightTrimmed(row.value(column)) != before.value(column))
            columns << column;
    MasterRow written = row;
    written.remove(m_table.key); // a row's code never changes
    makeCurrent(table);
    // The lock is taken before the books are written, so that a row locked elsewhere stops the
    // change while both sides still agree.
    if (!data::REC_LOCK(0))
        return false;
    // With no changed column there is no statement to send, and only the local row is written.
    if (!columns.isEmpty()) {
        // The key goes into a copy made for the statement, where it picks the row to update. The
        // row written locally stays without it.
        MasterRow keyed = written;
        keyed.insert(m_table.key, key);
        if (m_query(updateStatement(m_table, keyed, columns)) == nullptr) {
            table.unlockRow();
            return false;
        }
    }
    writeFields(table, written);
    table.unlockRow();
    return true;
}

// The books delete first and the local row follows only if they accept. A refusal releases the
// lock and leaves the mirror as it was.
bool BookStore::remove(xbase::WorkArea& table) {
    const QString key = localRow(table).value(m_table.key);
    if (table.eof() || !stillThere(key))
        return false;
    makeCurrent(table);
    if (!data::REC_LOCK(0))
        return false;
    if (m_query(deleteStatement(m_table, key)) == nullptr) {
        table.unlockRow();
        return false;
    }
    table.deleteRow();
    table.unlockRow();
    return true;
}

// The window's state owns the definition, so the pointer is valid only while the window lives. It
// is null for a grid whose window was not opened by this frame.
const MaintenanceDefinition* maintenanceDefinition(const gui::GridView& grid) {
    const FrameState* state = frameOf(grid);
    return state == nullptr ? nullptr : state->definition.get();
}

xbase::WorkArea* openMirror(const QString& name, const QString& alias) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    xbase::WorkArea* table = workspace.find(alias);
    try {
        // A table already open under the alias is used as it is. Otherwise it is opened from the
        // RUTA directory with the index file of the same name.
        if (table == nullptr) {
            const QString path = QDir(appState().RUTA).filePath(name);
            table = &workspace.use(path, alias, xbase::OpenOptions::withIndexes({path}));
        }
        // Runs for a reused table too, which may have been left on another order or row.
        table->setOrder(1);
        table->goTop();
        return table;
    } catch (const xbase::Error& error) {
        gui::MsgStop(error.message());
        return nullptr;
    }
}

// Windows are told apart by their title, so two masters must not share one. A hidden window does
// not count as open.
gui::ReportWindow* frontMaintenanceWindow(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<gui::ReportWindow*>(widget);
        if (window != nullptr && window->definition().kind == gui::WindowKind::Maintenance &&
            window->definition().title == title && !window->isHidden()) {
            window->raise();
            window->activateWindow();
            return window;
        }
    }
    return nullptr;
}

gui::ReportWindow* openMaintenanceWindow(MaintenanceDefinition definition) {
    if (gui::ReportWindow* open = frontMaintenanceWindow(definition.title))
        return open;
    xbase::Workspace& workspace = xbase::Workspace::instance();
    // The definition is moved from here, so later code must use the shared one. The title had to
    // be compared before this.
    auto shared = std::make_shared<const MaintenanceDefinition>(std::move(definition));

    gui::ReportWindowDefinition def;
    def.kind = gui::WindowKind::Maintenance;
    def.title = shared->title;
    def.alias = shared->alias;
    def.tables = shared->tables;
    def.afterExit = shared->afterExit;
    def.placement = gui::GridPlacement::DetailFull;
    def.frozenColumns = shared->frozenColumns;
    def.columns = wiredColumns(shared);
    // The table has to be open under the alias by now. If it is not, the window still goes on, but
    // its headings get no orders built here.
    if (xbase::WorkArea* table = workspace.find(shared->alias); table != nullptr && shared->sortByHeadings)
        sortableColumns(def.columns, *table);
    // The rows were loaded before the window was asked for, so there is nothing left to compute.
    def.compute = [](gui::ComputeContext&) {};
    def.style = shared->style;
    // A handler of the master's own takes precedence over enterEdits. In both cases a double click
    // does the same as Enter.
    if (shared->onEnter) {
        def.onEnter = [run = shared->onEnter](gui::ReportWindow& window) { run(window.grid()); };
        def.onDoubleClick = def.onEnter;
    } else if (shared->enterEdits) {
        def.onEnter = [](gui::ReportWindow& window) { editRow(window.grid(), false); };
        def.onDoubleClick = def.onEnter;
    }
    def.closes = shared->closes;
    def.buildBar = output::buttonBarFor(shared->module, output::BarKind::Main, barActions);

    gui::ReportWindow* window = gui::openReportWindow(std::move(def), workspace);
    if (window == nullptr)
        return nullptr;
    // Attached only once the window exists, and owned by it. Until this line runs, the frame's
    // functions find no definition for the grid and do nothing.
    new FrameState(shared, window);
    if (shared->insertDeleteKeys) {
        gui::GridView& grid = window->grid();
        auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), &grid.table());
        // The key works only while the table widget itself has the focus. With a wider context,
        // Delete pressed in a cell being edited could be taken for deleting the row.
        insert->setContext(Qt::WidgetShortcut);
        QObject::connect(insert, &QShortcut::activated, &grid, [&grid] { editRow(grid, true); });
        auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), &grid.table());
        remove->setContext(Qt::WidgetShortcut);
        QObject::connect(remove, &QShortcut::activated, &grid, [&grid] { deleteRow(grid); });
    }
    for (const MaintenanceDefinition::Key& key : shared->keys) {
        gui::GridView& grid = window->grid();
        auto* shortcut = new QShortcut(QKeySequence(key.key), &grid.table());
        shortcut->setContext(Qt::WidgetShortcut);
        // The handler is copied into the connection. Making the grid the context ends the
        // connection when the grid is destroyed.
        QObject::connect(shortcut, &QShortcut::activated, &grid, [&grid, run = key.run] { run(grid); });
    }
    window->grid().goTop();
    return window;
}

// One path serves both cases: the fields are built from the current row or an empty one, the
// dialog runs, and its accept step saves through the store. Adding is allowed on an empty table,
// while modifying needs a current row.
void editRow(gui::GridView& grid, bool adding) {
    const MaintenanceDefinition* def = maintenanceDefinition(grid);
    xbase::WorkArea* table = grid.area();
    if (def == nullptr || table == nullptr || (!adding && table->eof()))
        return;
    // Adding and refused saves can move the table, so the row is noted in order to return to it.
    const std::uint32_t kept = table->recNo();
    const MasterRow current = adding ? MasterRow{} : localRow(*table);
    if (!adding && def->canModify && !def->canModify(current))
        return;

    const auto shown = std::make_shared<QPointer<QDialog>>();
    const auto freeKey = std::make_shared<QString>();
    gui::EntryDialogDefinition dialog;
    dialog.id = def->dialogId;
    dialog.title = def->dialogTitle;
    dialog.style = def->style;
    dialog.acceptCaption = QStringLiteral("Grabar");
    dialog.fields = wiredFields(*def, current, adding, shown, freeKey);
    // The dialog pointer is set first because the duplicate check depends on it. The master's own
    // preparation comes last and can adjust what the frame has tied.
    dialog.prepare = [def, adding, shown](QDialog& built) {
        *shown = &built;
        tieDialog(built, *def, adding);
        if (def->prepareDialog)
            def->prepareDialog(built);
    };
    // "Grabar" saves with the dialog still open, so that a refused row keeps what was typed.
    bool saved = false;
    bool withoutKey = false;
    // Local variables are captured by reference, which holds because the dialog has finished
    // before editRow returns. An empty optional accepts and closes, while any string refuses and
    // keeps the dialog open.
    dialog.acceptCheck = [def, table, &current, adding, &saved, &withoutKey,
                          freeKey](const gui::FilterValues& values) -> std::optional<QString> {
        if (def->acceptCheck)
            if (std::optional<QString> fault = def->acceptCheck(values))
                return fault;
        const MasterRow row = def->rowFrom(values, current, adding);
        // When modifying, the key comes from the row as it was read, because rowFrom may leave it
        // out.
        const QString key = adding ? row.value(def->keyField) : current.value(def->keyField);
        if (key.trimmed().isEmpty()) {
            withoutKey = true; // closes; the alert follows
            return std::nullopt;
        }
        // The key is asked for again only if it differs from the one found free. If "2A1B" was
        // free and the group is then changed to 3, the key becomes "3A1B" without the code field
        // being left again, so this test catches it.
        if (adding && key != *freeKey && def->store->contains(key)) {
            gui::MsgAlert(def->duplicateMessage, def->duplicateTitle);
            return def->codeFieldId;
        }
        // An empty string still refuses, but names no field as the one at fault.
        if (!(adding ? def->store->add(*table, row) : def->store->change(*table, row)))
            return QString(); // the store has said why
        saved = true;
        return std::nullopt;
    };
    const std::optional<gui::FilterValues> values = gui::runEntryDialog(dialog, grid.window());
    // The alert waits until the dialog has closed. A cancelled dialog gives no values and so no
    // alert.
    if (values && withoutKey)
        gui::MsgAlert(def->emptyKeyMessage);
    // After a save the table stays on the saved row. In every other case it returns to the row
    // noted at the start.
    if (!saved)
        backTo(*table, kept);
    focusGrid(grid);
}

void deleteRow(gui::GridView& grid) {
    const MaintenanceDefinition* def = maintenanceDefinition(grid);
    xbase::WorkArea* table = grid.area();
    if (def == nullptr || table == nullptr || table->eof())
        return;
    const MasterRow row = localRow(*table);
    const QString note = def->deleteNote ? def->deleteNote(row) : QString();
    // A definition with its own deleteText replaces the whole question, and the note is then not
    // used.
    const QString question = def->deleteText
                                 ? def->deleteText(row)
                                 : masters::deleteQuestion(def->deleteQuestion, row.value(def->keyField),
                                                           row.value(def->nameField), note);
    if (!gui::MsgYesNo(question, QStringLiteral(" "))) {
        focusGrid(grid);
        return;
    }
    if (def->store->remove(*table)) {
        // The deleted row is still the current one, so the table steps back to the row before it.
        // If there is none, it goes to the first row left.
        table->skip(-1);
        if (table->bof())
            table->goTop();
    }
    focusGrid(grid);
}

void searchRow(gui::GridView& grid) {
    const MaintenanceDefinition* def = maintenanceDefinition(grid);
    xbase::WorkArea* table = grid.area();
    if (def == nullptr || table == nullptr)
        return;
    // A master with its own search takes over completely, and the frame's dialog is not shown.
    if (def->search)
        return def->search(grid);
    gui::EntryDialogDefinition dialog;
    dialog.id = QStringLiteral("Buscar por");
    dialog.title = QStringLiteral("Buscar por");
    dialog.style = def->style;
    const QString shownCode = table->eof() ? QString() : rightTrimmed(table->text(def->keyField));
    dialog.fields = {
        gui::FilterField(QStringLiteral("codigo"), QStringLiteral("Codigo"), gui::FilterKind::Text, shownCode)
            .withPicture(QStringLiteral("@!"), def->keyWidth)};
    // The current code is offered already selected, so typing replaces it at once.
    dialog.prepare = [](QDialog& built) {
        if (auto* code = built.findChild<QLineEdit*>(QStringLiteral("codigo")))
            code->selectAll();
    };
    const std::optional<gui::FilterValues> values = gui::runEntryDialog(dialog, grid.window());
    if (!values)
        return focusGrid(grid);
    const QString code = rightTrimmed(values->text(QStringLiteral("codigo")));
    const std::uint32_t kept = table->recNo();
    {
        // The braces end soft seek as soon as the search is done. With codes 10, 20 and 30 in
        // order, 15 stops on 20, while 40 runs to the end of the table.
        SoftSeekForSearch soft(xbase::Workspace::instance());
        table->seek(xbase::FieldValue(code));
    }
    // Nothing equal or later was found, so the grid goes back to its row before the message
    // appears instead of being left past the end.
    if (table->eof()) {
        backTo(*table, kept);
        gui::MsgInfo(QStringLiteral("No hay un código igual o posterior a %1").arg(code),
                     QStringLiteral("Buscar por"));
    }
    focusGrid(grid);
}

void printRows(gui::GridView& grid) {
    const MaintenanceDefinition* def = maintenanceDefinition(grid);
    const xbase::WorkArea* table = grid.area();
    if (def == nullptr || table == nullptr)
        return;
    if (def->print)
        return def->print(grid);
    const QFileInfo file(table->path());
    // The extension is dropped: a table file zep_cc.dbf gives the path ending in zep_cc. The same
    // path is passed twice to the report call.
    const QString path = file.dir().filePath(file.completeBaseName());
    output::printThroughTemplate(grid,
                                 output::ReportCall(def->reportTemplate, path, QStringLiteral(" "),
                                                    QStringLiteral(" "), QStringLiteral(" "), path,
                                                    def->compoundIndex ? 1 : 0),
                                 output::reporteRunner());
}

bool saveCell(gui::GridView& grid, const QString& field, const QString& value) {
    const MaintenanceDefinition* def = maintenanceDefinition(grid);
    xbase::WorkArea* table = grid.area();
    if (def == nullptr || table == nullptr)
        return false;
    const bool kept = saveCellOn(*def, *table, field, value);
    // Refreshed after a refusal as well, so that the cell shows what the table holds and not the
    // refused text.
    grid.refresh();
    return kept;
}

} // namespace tandoril::masters
