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
    // Runs on "Aceptar" after the code fields' checks, with the values as they stand: false keeps the
    // dialog open (the check has told the user why).
    std::function<bool(const FilterValues&)> acceptCheck;
};

// Shows the dialog and waits. "Aceptar" first checks the code fields (a refused code keeps the dialog open
// with the focus on it) and answers the fields' values by id; "Cancelar" and Esc answer nothing.
std::optional<FilterValues> runEntryDialog(const EntryDialogDefinition& definition, QWidget* parent);

} // namespace tandoril::gui
