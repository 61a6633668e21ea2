#pragma once

// A modal entry dialog declared as rows of fields, the way a filter panel is: the frame builds the
// controls with the filter panel's code, a label to the left of each, "Aceptar" and "Cancelar" below, in
// the user's colours and fonts.

#ifndef Q_MOC_RUN
#include "platform/gui/filterfield.h"
#endif

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QLineEdit;
class QWidget;

namespace tandoril::gui {

struct EntryDialogDefinition {
    QString id;    // the dialog's id (its object name)
    QString title; // the window title
    std::vector<FilterField> fields;
    WindowStyle style;
    QString acceptId = QStringLiteral("111"); // the buttons' dialog ids
    QString cancelId = QStringLiteral("112");
    QString acceptCaption = QStringLiteral("Aceptar");
    // Runs once the controls are built, before the dialog shows: a window may tie one control to another
    // (a field read-only, or enabled while another holds text) or choose where the focus starts.
    std::function<void(QDialog&)> prepare;
    // Runs on "Aceptar" after the code fields' checks, with the values as they stand. An answer keeps the
    // dialog open, with everything typed, and names the field at fault, which takes the focus (an empty id
    // leaves the focus where it is); the check has told the user why. No answer closes the dialog.
    std::function<std::optional<QString>(const FilterValues&)> acceptCheck;
};

// An edit field that may not be typed into, drawn so: the dialog's background behind its text, no frame,
// and the focus passes it by.
void showReadOnly(QLineEdit& edit);

// Shows the dialog and waits. A text field opens with its text without the trailing blanks that pad it to
// its width, so that what is typed lands in it. "Aceptar" first checks the code fields (a refused code
// keeps the dialog open with the focus on it), then the dialog's own check, and answers the fields' values
// by id; "Cancelar" and Esc answer nothing. The dialog keeps the size it opens with while it is used, and
// its buttons their places: the name beside a code has room kept for it (a longer one is shown cut, whole
// as its tip).
std::optional<FilterValues> runEntryDialog(const EntryDialogDefinition& definition, QWidget* parent);

} // namespace tandoril::gui
