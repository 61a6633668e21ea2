#pragma once

#include "lookups/lookupfield.h"
#include "lookups/lookupstate.h"
#include "lookups/picklist.h"
#include "platform/sql/statement.h"
#include "platform/xbase/field.h"

#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::lookups {

// One validation call: the code as the field holds it, the optional label and field to redraw, and the
// family's kind or slot argument.
struct Call {
    QString code;
    LookupLabel* label = nullptr;
    LookupField* field = nullptr;
    QString kind;
    QString slot;
};

// A result field and what it receives: a column of the current row, or columns joined with "+".
struct Write {
    Target target;
    QString column;
};
using Writes = std::vector<Write>;

// The pick-list table of a family: created afresh in the work folder at each miss.
struct ListSpec {
    QString table;
    std::vector<xbase::FieldSpec> columns;
    QString indexFile;                 // empty: the list keeps the order its rows were added in
    bool indexInCurrentFolder = false; // else in the work folder
    QString indexKey;
    std::vector<PickColumn> shown;
};

// A family's own pick-list dialog, where it differs from the common one.
struct ListLook {
    QString title;       // empty: the common title
    int lastColumn = 95; // the dialog's right edge in the dialog character grid
    QSize listSize;      // invalid: the list fills the dialog
};

// A second mirror of the work folder that a hit reads too: the code is sought there in the mirror's first
// order (its key column when it has no index of its own) and, when found, its row is written as well.
struct SecondMaster {
    QString mirror;
    QString keyColumn;
    Writes writes;
};

using RowTest = std::function<bool(const xbase::WorkArea& row, const Call& call)>;

// What sets one lookup family apart; runLookup() does the rest, the same for every family.
struct Family {
    QString name;
    QString master;     // mirror table of the work folder
    QString codeColumn; // the master's code (a column, or columns joined with "+")
    bool upperCode = false;
    std::function<bool(const Call&)> acceptAtOnce; // accepted before any lookup, nothing written
    RowTest accepts;                               // a found row that passes; empty: every found row
    std::function<Writes(const Call&)> hitWrites;
    RowTest listed;                                                    // master rows of the list; empty: all
    std::function<void(xbase::WorkArea& list, const Call&)> firstRows; // rows before the master's
    ListSpec list;
    std::function<Writes(const Call&)> pickWrites;
    bool redrawField = false;     // a hit and a pick redraw the caller's field with the label
    bool resultAfterList = false; // the answer when the list closes
    bool pickAccepts = false;     // a row picked from the list is accepted at once (the answer is true)
    int highestKey = 122;         // the highest key code that types into the search

    // What the family's rows are, in the plural, for the user: "unidades de negocio".
    QString rowsName = QStringLiteral("registros");

    ListLook look;
    std::optional<SecondMaster> alsoOnHit;
    // The mirror whose rows fill the list for this call instead of the master's (every row of it, in its
    // own order); an empty answer keeps the master.
    std::function<QString(const Call&)> listMirror;
    // The list's columns for this call, when they depend on it.
    std::function<std::vector<PickColumn>(const Call&)> shownFor;
    // The master as the rows of a query on the company connection instead of a mirror: the hit is the first
    // row whose code, without surrounding blanks, equals the typed code; the list holds every row in the
    // query's order. A failed query refuses the code (the runner has told the user).
    std::function<sql::Statement(const Call&)> query;
    // What a double-click pick does after its writes and redraws.
    std::function<void()> afterDoubleClick;
};

// The validation of the lookup field design: a found code that passes is written into the family's result
// fields and accepted; anything else opens the modal pick list over the passing rows, with incremental
// search, and a pick (Enter or double click) writes the picked row. The caller's current table, order and
// row are given back on every return.
//
// Run for a code field of a filter panel or an entry dialog (its check calls the lookup), the field stands
// for the family's code field: the code is written there first and the family's name field is blanked, and
// a pick is shown in the field with, when the family writes the picked row's name, that name beside it.
//
// No row to list is said in words ("No hay unidades de negocio con el código ...") instead of an empty
// list, and the call ends as a list closed without a pick does. A code field that a family then accepts as
// typed is told that it matched nothing (gui::CodeEdit::setMatchedNothing).
//
// Enter while a search stands past the last row closes the list with nothing picked. A pick-list table
// that cannot be prepared shows "intentelo otra vez " and refuses the code.
bool runLookup(const Family& family, const Call& call);

// Helpers for family descriptions.
QString blankTrimmed(const QString& text); // without leading and trailing blanks
bool isBlank(const QString& text);
// The first WLARGO characters of the column equal WWCTA (the prefix rows of a typed code).
bool beginsWithTyped(const xbase::WorkArea& row, const QString& column);
// Reads a column, or columns joined with "+", of the current row.
QString readColumns(const xbase::WorkArea& row, const QString& columns);
// A text field of `width` characters.
xbase::FieldSpec textField(const QString& name, int width);
// The one-character argument compared with the system's text equality.
bool argIs(const QString& argument, const char* value);

// The work folder of the local tables.
QString workPath(const QString& name);

// The window a pick list opens over: the code field's, else the label's, else the active window.
QWidget* listParent(const gui::CodeEdit* field, const QWidget* label);
// Says that no row can be listed for the typed code (WWCTA): "No hay <rows> con el código ...".
void tellNothingToList(const QString& rowsName);

// Tells the code field (if any) the list's current row: its first column as the code, its second (if any,
// and unless `withName` is false) as the name. The field shows them when its check ends.
void showPicked(gui::CodeEdit* field, PickList& list, const std::vector<PickColumn>& columns,
                bool withName = true);

} // namespace tandoril::lookups
