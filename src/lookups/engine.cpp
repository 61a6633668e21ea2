/*
 * Runs a lookup family's validation of a typed code, plus the text, path and message helpers that
 * families share. runLookup puts the trimmed code in the application state, then seeks it either
 * in a mirror table or in the rows of a query. A hit writes the result fields and ends the call; a
 * miss fills a work table and opens the pick list on it, where Enter or a double click does the
 * writing. The helpers read WWCTA from that state, so it has to be set before they run.
 */
#include "lookups/engine.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "lookups/virtualkey.h"
#include "platform/gui/msgbox.h"
#include "platform/text/collation.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <algorithm>

namespace tandoril::lookups {

// Strips only the space character, so tabs and inner blanks stay: " A 1 " gives "A 1". Text made
// of blanks alone brings both ends together and gives an empty string.
QString blankTrimmed(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

bool isBlank(const QString& text) {
    return blankTrimmed(text).isEmpty();
}

QString readColumns(const xbase::WorkArea& row, const QString& columns) {
    if (!columns.contains(QLatin1Char('+')))
        return row.text(columns);
    // The parts are joined with nothing between them: "01" and "007" read as "01007". Blanks
    // around the "+" in the description are ignored.
    QString joined;
    for (const QString& column : columns.split(QLatin1Char('+')))
        joined += row.text(column.trimmed());
    return joined;
}

// Depends on the WWCTA of the running lookup, so it belongs in row tests that runLookup calls.
bool beginsWithTyped(const xbase::WorkArea& row, const QString& column) {
    return text::beginsWithText(readColumns(row, column), appState().WWCTA);
}

xbase::FieldSpec textField(const QString& name, int width) {
    return {name, xbase::FieldType::Character, width, 0};
}

bool argIs(const QString& argument, const char* value) {
    return text::textEquals(argument, QString::fromLatin1(value));
}

QString workPath(const QString& name) {
    QString folder = appState().TMPRUTA;
    // With no work folder set, the bare name is returned and resolves as a relative path.
    if (folder.isEmpty())
        return name;
    // Either slash counts as an ending, so "C:/tmp" and "C:/tmp/" both lead to "C:/tmp/name".
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + name;
}

QWidget* listParent(const gui::CodeEdit* field, const QWidget* label) {
    if (field != nullptr)
        return field->window();
    if (label != nullptr)
        return label->window();
    return QApplication::activeWindow();
}

void tellNothingToList(const QString& rowsName) {
    const QString& typed = appState().WWCTA;
    // Both values go into one arg() call, which fills the places in a single pass; a typed code
    // that itself contains "%1" is shown as typed.
    gui::MsgAlert(typed.isEmpty() ? QStringLiteral("No hay %1 que elegir.").arg(rowsName)
                                  : QStringLiteral("No hay %1 con el código \"%2\".").arg(rowsName, typed),
                  QStringLiteral("Atención"));
}

void showPicked(gui::CodeEdit* field, PickList& list, const std::vector<PickColumn>& columns, bool withName) {
    if (field == nullptr || columns.empty())
        return;
    const xbase::WorkArea& row = list.area();
    field->showPicked(readColumns(row, columns[0].field),
                      withName && columns.size() > 1 ? row.text(columns[1].field) : QString());
}

namespace {

// A table opened for one validation call under an alias of its own; closed when the call ends.
class OwnArea {
public:
    OwnArea() = default;
    OwnArea(const OwnArea&) = delete;
    OwnArea& operator=(const OwnArea&) = delete;
    // Runs on early returns and on exceptions too. When use() throws, m_area is still null and
    // nothing is closed. One object holds one table: a second open() would forget the first.
    ~OwnArea() {
        if (m_area)
            xbase::Workspace::instance().close(m_alias);
    }
    xbase::WorkArea& open(const QString& path, const QString& alias, const xbase::OpenOptions& options) {
        m_alias = alias;
        m_area = &xbase::Workspace::instance().use(path, alias, options);
        return *m_area;
    }
    xbase::WorkArea* get() const { return m_area; }

private:
    QString m_alias;
    xbase::WorkArea* m_area = nullptr;
};

// The master in its code order: the mirror's own index when it has one, else an order of the lookup's own.
xbase::WorkArea& openMaster(OwnArea& handle, const Family& family) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = workPath(family.master);
    const QString index = path + QStringLiteral(".cdx");
    const QString alias = QStringLiteral("hlp_") + family.master;
    // The mirror's own index is used through its first order, so that order has to be the code
    // order for the seek to work. Without one, an index on the code column is built under an
    // "hlp_" name, apart from the mirror's files.
    if (workspace.indexExists(index)) {
        xbase::WorkArea& area =
            handle.open(path, alias, xbase::OpenOptions::withIndexes({index}, xbase::Share::Shared));
        area.setOrder(1);
        area.goTop();
        return area;
    }
    xbase::WorkArea& area = handle.open(path, alias, xbase::OpenOptions(xbase::Share::Shared));
    area.createIndex(workPath(QStringLiteral("hlp_") + family.master), family.codeColumn);
    area.goTop();
    return area;
}

void writeFields(const xbase::WorkArea& row, const Writes& writes) {
    // target() gives the result field itself, so assigning to it changes the caller's data at
    // once.
    for (const Write& write : writes)
        write.target() = readColumns(row, write.column);
}

void redraw(const Family& family, const Call& call) {
    // The field is redrawn only together with a label: a call without a label redraws nothing
    // here, even when the family sets redrawField.
    if (call.label) {
        call.label->refresh();
        if (family.redrawField && call.field)
            call.field->refresh();
    }
}

int codeWidth(const xbase::WorkArea& area, const QString& columns) {
    int width = 0;
    for (const QString& column : columns.split(QLatin1Char('+'))) {
        // fieldPos counts from 1 while fields() counts from 0, hence the minus one. Joined columns
        // of widths 2 and 4 give 6; a name the table lacks adds nothing.
        const int position = area.fieldPos(column.trimmed());
        if (position > 0)
            width += area.fields()[static_cast<std::size_t>(position - 1)].width;
    }
    return width;
}

// The code field the lookup runs for: the caller's, or the filter or dialog field whose check runs it.
gui::CodeEdit* fieldOf(const Call& call) {
    if (call.field)
        return call.field;
    return gui::CodeEdit::beingChecked();
}

// A filter or dialog field stands for the family's own code field, as a lookup field bound to it would:
// the typed code is written there before the lookup, and the name field starts blank, so that neither an
// earlier code nor its name outlives the new one.
void bindCheckedField(const Family& family, const Call& call) {
    gui::CodeEdit* field = fieldOf(call);
    // A LookupField is left alone because it is already bound to its result field. Without
    // hitWrites there is no way to tell which field holds the code.
    if (field == nullptr || dynamic_cast<LookupField*>(field) != nullptr || !family.hitWrites)
        return;
    // The second shown column is taken as the name, so the order of a family's shown columns
    // matters here.
    const QString nameColumn = family.list.shown.size() > 1 ? family.list.shown[1].field : QString();
    for (const Write& write : family.hitWrites(call)) {
        // The code is written as it came in the call, neither trimmed nor put in upper case. The
        // name is overwritten with blanks of its present length: 30 characters become 30 blanks,
        // which keeps the field's width.
        if (write.column == family.codeColumn)
            write.target() = call.code;
        else if (!nameColumn.isEmpty() && write.column == nameColumn)
            write.target() = QString(write.target().size(), QLatin1Char(' '));
    }
}

} // namespace

namespace {

// The master as a mirror: a hit writes the found row (and the second master's, when it has one).
enum class Hit { Found, Missed, Failed };

// Finds the code as the books would: the code itself first, else one that differs only in case
// ("ab01" finds AB01).
bool findCode(xbase::WorkArea& master, const QString& columns, const QString& key) {
    // The comparison rejects a seek that stops on a row whose code is not the whole key. Only then
    // does locate test rows without regard to case, so an exact match wins over one that differs
    // in case.
    if (master.seek(key) && readColumns(master, columns) == key)
        return true;
    return master.locate([&columns, &key](const xbase::WorkArea& row) {
        return text::sameText(readColumns(row, columns), key);
    });
}

Hit seekInMirror(OwnArea& handle, const Family& family, const Call& call, const QString& code) {
    xbase::WorkArea& master = openMaster(handle, family);
    const int width = codeWidth(master, family.codeColumn);
    // Codes are compared at full column width: "AB" for a column of 4 is sought as "AB" plus two
    // blanks. A longer code is not cut, so it can't equal a column value of that width.
    const QString key = code.size() < width ? code.leftJustified(width, QLatin1Char(' ')) : code;
    // The accepts test needs the master standing on the found row, so it comes after the search. A
    // row that fails it counts as a miss and leads to the pick list.
    if (!findCode(master, family.codeColumn, key) || (family.accepts && !family.accepts(master, call)))
        return Hit::Missed;
    writeFields(master, family.hitWrites(call));
    if (family.alsoOnHit) {
        const SecondMaster& second = *family.alsoOnHit;
        // openMaster reads just the master and codeColumn of a family, so a family with those two
        // filled in is enough to open the second mirror.
        Family secondFamily;
        secondFamily.master = second.mirror;
        secondFamily.codeColumn = second.keyColumn;
        OwnArea secondHandle;
        xbase::WorkArea& other = openMaster(secondHandle, secondFamily);
        const int otherWidth = codeWidth(other, second.keyColumn);
        const QString otherKey =
            code.size() < otherWidth ? code.leftJustified(otherWidth, QLatin1Char(' ')) : code;
        // The second mirror doesn't decide the result: when the code is absent there, its fields
        // keep what they held and the hit stands.
        if (findCode(other, second.keyColumn, otherKey))
            writeFields(other, second.writes);
    }
    return Hit::Found;
}

// The master as the rows of a query.
Hit seekInRows(const sql::RecordSet& rows, const Family& family, const Call& call) {
    const int codeColumn = rows.columnIndex(family.codeColumn);
    // Without the code column no row can be compared, so the call goes on to the list.
    if (codeColumn < 0)
        return Hit::Missed;
    const QString& typed = appState().WWCTA;
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        // WWCTA is already trimmed, so only the row's side needs it. The first matching row wins
        // if a code occurs twice.
        if (!text::sameText(blankTrimmed(rows.value(row, codeColumn).toString()), typed))
            continue;
        for (const Write& write : family.hitWrites(call)) {
            // A column the query doesn't return empties its result field instead of leaving an
            // earlier value in it.
            const int column = rows.columnIndex(write.column);
            write.target() = column < 0 ? QString() : rows.value(row, column).toString();
        }
        return Hit::Found;
    }
    return Hit::Missed;
}

// Copies rows into the list: the list's fields that the source has, by name.
void copyMirrorRows(xbase::WorkArea& list, xbase::WorkArea& source, const RowTest& listed, const Call& call) {
    // The column pairs are worked out once, before the loop, so names aren't looked up again for
    // each row. List fields with no counterpart in the source are not set.
    std::vector<std::pair<int, int>> copied; // list field, source field
    for (const xbase::FieldSpec& field : list.fields()) {
        const int from = source.fieldPos(field.name);
        if (from > 0)
            copied.emplace_back(list.fieldPos(field.name), from);
    }
    // Starts from the top because the search for the code has moved the source's current row.
    for (source.goTop(); !source.eof(); source.skip()) {
        if (listed && !listed(source, call))
            continue;
        list.tryAppend();
        for (const auto& [to, from] : copied)
            list.setText(to, source.text(from));
    }
}

void copyQueryRows(xbase::WorkArea& list, const sql::RecordSet& rows) {
    std::vector<std::pair<int, int>> copied; // list field, query column
    for (const xbase::FieldSpec& field : list.fields()) {
        const int from = rows.columnIndex(field.name);
        // Query columns count from 0, so 0 is a valid match here, unlike in the mirror copy where
        // positions start at 1.
        if (from >= 0)
            copied.emplace_back(list.fieldPos(field.name), from);
    }
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        list.tryAppend();
        for (const auto& [to, from] : copied)
            list.setText(to, rows.value(row, from).toString());
    }
}

} // namespace

bool runLookup(const Family& family, const Call& call) {
    // Declared before the table handles and so destroyed after them: the caller's area is restored
    // once the lookup's own tables are closed.
    xbase::SavedArea saved;
    AppState& state = appState();
    const QString code = family.upperCode ? text::upper(call.code) : call.code;
    // The search text is shared state; clearing it keeps the keys typed in an earlier list out of
    // this one.
    state.CADENA.clear();
    // In a family with upperCode, " ab1 " becomes "AB1" here and WLARGO becomes 3. The mirror
    // search still gets the untrimmed code.
    state.WWCTA = blankTrimmed(code);
    state.WLARGO = static_cast<int>(state.WWCTA.size());

    // Comes before acceptAtOnce, so a filter or dialog field's code is already in the family's
    // field when that test accepts it.
    bindCheckedField(family, call);
    if (family.acceptAtOnce && family.acceptAtOnce(call))
        return true;

    // The handles live outside the try block because the master opened for the hit is read again
    // to fill the list.
    OwnArea masterHandle;
    OwnArea listHandle;
    OwnArea sourceHandle;
    try {
        // The hit.
        std::optional<sql::RecordSet> queried;
        if (family.query) {
            const sql::RecordSet* rows = data::companyQuery()(family.query(call));
            if (rows == nullptr)
                return false;
            // Keeps a copy, since the same rows serve the search now and the list after a miss.
            queried = *rows;
            if (seekInRows(*queried, family, call) == Hit::Found) {
                redraw(family, call);
                return true;
            }
        } else if (seekInMirror(masterHandle, family, call, code) == Hit::Found) {
            redraw(family, call);
            return true;
        }

        // The pick list.
        const ListSpec& spec = family.list;
        const QString listPath = workPath(spec.table);
        xbase::WorkArea* list = nullptr;
        // A failure here refuses the code even in families whose resultAfterList is true.
        try {
            xbase::Workspace::instance().createTable(listPath, spec.columns);
            list = &listHandle.open(listPath, QStringLiteral("hlp_list"),
                                    xbase::OpenOptions(xbase::Share::Exclusive));
        } catch (const xbase::Error&) {
            gui::MsgInfo(QStringLiteral("intentelo otra vez "));
            return false;
        }
        // These rows stay on top only in a list without an index; with one, the key decides their
        // place.
        if (family.firstRows)
            family.firstRows(*list, call);
        const QString otherMirror = family.listMirror ? family.listMirror(call) : QString();
        if (queried) {
            copyQueryRows(*list, *queried);
        } else if (!otherMirror.isEmpty()) {
            xbase::WorkArea& source =
                sourceHandle.open(workPath(otherMirror), QStringLiteral("hlp_") + otherMirror,
                                  xbase::OpenOptions(xbase::Share::Shared));
            // The empty row test means that the family's listed condition does not apply to the
            // other mirror.
            copyMirrorRows(*list, source, {}, call);
        } else {
            // The master is open at this point: without a query, seekInMirror has opened it or has
            // thrown.
            copyMirrorRows(*list, *masterHandle.get(), family.listed, call);
        }
        if (!spec.indexFile.isEmpty()) {
            const QString indexPath = spec.indexInCurrentFolder ? QDir::current().filePath(spec.indexFile)
                                                                : workPath(spec.indexFile);
            // Upper case, as the search types: "c02" is found by "C0" and stands beside "C01".
            list->createIndex(indexPath, QStringLiteral("upper(%1)").arg(spec.indexKey));
        }
        // Appending leaves the table on its last row. Going to the top also makes the eof test
        // below mean an empty list.
        list->goTop();
        // A code accepted as typed though no row has it: the field knows, so that an empty result can say
        // why.
        const auto matchedNothing = [&family, &call] {
            if (gui::CodeEdit* field = fieldOf(call); field != nullptr && family.resultAfterList)
                field->setMatchedNothing();
        };
        if (list->eof()) {
            tellNothingToList(family.rowsName);
            matchedNothing();
            return family.resultAfterList;
        }

        const std::vector<PickColumn> shown = family.shownFor ? family.shownFor(call) : spec.shown;
        bool picked = false;
        const auto pick = [&family, &call, &shown, &picked](PickList& dialog) {
            // The writes are asked for at each pick and carried out before the redraw, so the
            // label and field are refreshed after their values have changed.
            const Writes writes = family.pickWrites(call);
            writeFields(dialog.area(), writes);
            redraw(family, call);
            // The name beside the field is the one the family keeps: a family that writes only the code
            // leaves the field without a name.
            const bool named =
                shown.size() > 1 && std::any_of(writes.begin(), writes.end(),
                                                [&](const Write& w) { return w.column == shown[1].field; });
            showPicked(fieldOf(call), dialog, shown, named);
            picked = true;
        };
        PickList dialog(
            *list, shown,
            [&](PickList& self, int keyCode) {
                if (keyCode == 13) {
                    // A search that found nothing leaves no current row to write, so Enter closes
                    // the list as a cancel and picked stays false.
                    if (!self.onRow()) {
                        self.reject();
                        return;
                    }
                    pick(self);
                    self.accept();
                    return;
                }
                const QString character = searchCharacter(keyCode, 32, family.highestKey);
                if (character.isEmpty())
                    return;
                // Each key extends the text and the whole of it is sought again: "C" and then "0"
                // seek "C" and "C0".
                appState().CADENA += character;
                self.seek(appState().CADENA);
            },
            [&](PickList& self) {
                pick(self);
                // Runs after the writes, so it can rely on the picked values.
                if (family.afterDoubleClick)
                    family.afterDoubleClick();
            },
            listParent(fieldOf(call), call.label));
        if (!family.look.title.isEmpty())
            dialog.setWindowTitle(family.look.title);
        dialog.setGeometry(PickList::placement(10, family.look.lastColumn));
        if (family.look.listSize.isValid())
            dialog.view()->setFixedSize(family.look.listSize);
        // Blocks until the dialog closes, which keeps the local variables that the handlers hold
        // by reference alive while they run.
        dialog.exec();
        // Without pickAccepts, a pick still writes its row, but the answer is resultAfterList:
        // when that is false, the focus stays in the field, now holding the picked code.
        if (picked && family.pickAccepts)
            return true;
        if (!picked)
            matchedNothing();
    } catch (const xbase::Error&) {
        // Catches table errors from the search, the filling and the dialog. Result fields written
        // before the error keep their new values.
        gui::MsgInfo(QStringLiteral("intentelo otra vez "));
        return false;
    }
    return family.resultAfterList;
}

} // namespace tandoril::lookups
