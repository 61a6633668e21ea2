#pragma once

// The fields of the filter panels and of the entry dialogs, declared once as rows, and the one code that
// builds their controls, reads their values and applies the user's style: the report frame and the entry
// dialogs both build from here.

#include "platform/gui/gridcolumn.h"

#include <QDate>
#include <QFont>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QLabel;
class QWidget;

class QLineEdit;

namespace tandoril::gui {

// A control of the filter panel, declared once: {id, label, kind, default}. The id is the control's
// object name and the key of its value.
enum class FilterKind {
    Text,    // an edit field (picture "@!" upper-cases it)
    Code,    // an edit field checked by `validate`, the code's name shown beside it
    Date,    // a date picker
    Options, // a group of option buttons, value 1..n
    Check,   // a check box, true or false
    List,    // a drop-down list, value 1..n
};

struct FilterField {
    FilterField(QString id, QString label, FilterKind kind = FilterKind::Text, QVariant defaultValue = {},
                QStringList choices = {})
        : id(std::move(id)), label(std::move(label)), kind(kind), defaultValue(std::move(defaultValue)),
          choices(std::move(choices)) {}

    // A code field's check: true accepts the code (it may complete it) and gives the name shown beside.
    FilterField& checkedBy(std::function<bool(QString& code, QString& name)> check) {
        validate = std::move(check);
        return *this;
    }
    FilterField& withPicture(QString text, int characters = 0) {
        picture = std::move(text);
        width = characters;
        return *this;
    }
    // The label's dialog id (its object name) and the control's least width in pixels, where a dialog
    // names its labels or widens a field.
    FilterField& withLabelId(QString id) {
        labelId = std::move(id);
        return *this;
    }
    FilterField& withMinimumWidth(int pixels) {
        minimumWidth = pixels;
        return *this;
    }

    QString id;
    QString label;
    FilterKind kind;
    QVariant defaultValue; // text, QDate, int (Options, List: 1-based) or bool
    QStringList choices;   // captions of Options and List
    QString picture;
    int width = 0; // characters of a text field; 0: no limit
    QString labelId;
    int minimumWidth = 0;
    std::function<bool(QString& code, QString& name)> validate;
};

// The values of a filter panel by id, as the compute function reads them.
class FilterValues {
public:
    QVariant value(const QString& id) const { return m_values.value(id); }
    QString text(const QString& id) const { return m_values.value(id).toString(); }
    QDate date(const QString& id) const { return m_values.value(id).toDate(); }
    int number(const QString& id) const { return m_values.value(id).toInt(); }
    bool checked(const QString& id) const { return m_values.value(id).toBool(); }
    void set(const QString& id, const QVariant& value) { m_values.insert(id, value); }

private:
    QMap<QString, QVariant> m_values;
};

// Colours and fonts of a window: the user's colours and fonts of the application state.
struct WindowStyle {
    int text = 8388608;         // WCOLOR1
    int background = 12765820;  // WCOLOR2
    bool defaultColors = false; // the desktop's own colours instead of WCOLOR1 and WCOLOR2
    QFont font;                 // the window's font
    QFont titleFont;            // OFONTT: "FILTRO"
    GridStyle grid;
};

// The window's colours (unless it keeps the desktop's own) and font on a window or dialog.
void applyWindowStyle(QWidget& widget, const WindowStyle& style);

// A field's control as built: the control (its object name is the field's id) and, for a code field, the
// label that shows the code's name (object name "<id>_nombre").
struct FieldControl {
    QWidget* control = nullptr;
    QLabel* name = nullptr;
};
// Builds the field's control under the parent: an edit field (picture "@!" upper-cases what is typed by
// the Windows-1252 rules of the text layer), a date picker, a group of option buttons, a check box or a
// drop-down list, with the field's default.
FieldControl buildFieldControl(const FilterField& field, QWidget* parent);
// What is typed into the edit field turns upper case as it is typed, by the Windows-1252 rules of the text
// layer (picture "@!").
void upperCaseAsTyped(QLineEdit& edit);
// The control's value as FilterValues holds it.
QVariant fieldValue(const QWidget* control);
// Runs a code field's check on its control: an accepted code is written back and its name shown. True
// for fields without a check.
bool checkCodeField(const FilterField& field, const FieldControl& built);

} // namespace tandoril::gui
