/*
 * Carries a unit code between a filter panel and the application state: the field's check copies
 * the text into W_CC, runs the lookup there and copies code and name back.
 */
#include "statements/unitfilter.h"

#include "appstate/appstate.h"
#include "lookups/catalogue.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"

#include <QLabel>

namespace tandoril::statements {

namespace {

// P_CC is blanked first, so a name left by an earlier check can't appear beside this code. Code
// and name are read back even when the lookup refuses.
bool checkUnit(QString& code, QString& name) {
    AppState& state = appState();
    state.P_CC = QString(30, u' ');
    if (code.trimmed().isEmpty()) {
        state.W_CC = QString(10, u' ');
        code.clear();
        name.clear();
        return true;
    }
    // Pads to the ten-character width, so "A1" goes to the lookup followed by eight blanks.
    state.W_CC = code.leftJustified(10, u' ');
    const bool accepted = lookups::HELPCC(state.W_CC);
    code = state.W_CC.trimmed();
    name = state.P_CC.trimmed();
    return accepted;
}

} // namespace

gui::FilterField unitFilterField() {
    return gui::FilterField(kUnitFilter, QStringLiteral("Código"), gui::FilterKind::Code, QString())
        .withPicture(QString(), 10)
        .checkedBy(checkUnit);
}

std::optional<QString> unitGiven(const gui::FilterValues& values) {
    if (!values.text(kUnitFilter).trimmed().isEmpty())
        return std::nullopt;
    gui::MsgAlert(QStringLiteral("Debe ingresar un Centro de Costos"), QStringLiteral("Atención"));
    return kUnitFilter;
}

QString unitFilterName(const gui::ReportWindow& window) {
    const auto* label = window.findChild<QLabel*>(kUnitFilter + QStringLiteral("_nombre"));
    return label != nullptr ? label->text().trimmed() : QString();
}

} // namespace tandoril::statements
