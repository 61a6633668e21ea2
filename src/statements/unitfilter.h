#pragma once

// The business-unit code field of the statements' filter panels ("Código", ten characters): checked
// through the unit lookup HELPCC, the code picked in its pick list stands in the field and its name
// beside it.

#include "platform/gui/filterfield.h"

#include <QString>
#include <optional>

namespace tandoril::gui {
class ReportWindow;
}

namespace tandoril::statements {

inline const QString kUnitFilter = QStringLiteral("W_CC");

// A blank code is accepted as blank (the window decides what it means); any other goes through HELPCC.
gui::FilterField unitFilterField();

// PROCESAR's check of the panel: a blank unit is refused with "Debe ingresar un Centro de Costos" before
// anything is computed, the unit's field named as the one at fault.
std::optional<QString> unitGiven(const gui::FilterValues& values);

// The unit's name as the window's field shows it beside the code (trimmed).
QString unitFilterName(const gui::ReportWindow& window);

} // namespace tandoril::statements
