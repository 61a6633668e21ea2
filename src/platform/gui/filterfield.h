#pragma once

// The fields of the filter panels and of the entry dialogs, declared once as rows, and the one code that
// builds their controls, reads their values and applies the user's style: the report frame and the entry
// dialogs both build from here.

#include "platform/gui/gridcolumn.h"
#include "platform/gui/typededit.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QFont>
#include <QLineEdit>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QWidget;

namespace tandoril::gui {

// A control of the filter panel, declared once: {id, label, kind, default}. The id is the control's
// object name and the key of its value.
enum class FilterKind {
    Text,    // an edit field (picture "@!" upper-cases it)
    Code,    // an edit field checked by `validate`, the code's name shown beside it
    Date,    // a date field: typed as dd/mm/yyyy or dd/mm/yy, or picked from a calendar
    Amount,  // a numeric field under the field's picture ("999,999,999", "@Z 999,999,999.99")
    Options, // a group of option buttons, value 1..n
    Check,   // a check box, true or false
    List,    // a drop-down list, value 1..n
};

struct FilterField {
    FilterField(QString id, QString label, FilterKind kind = FilterKind::Text, QVariant defaultValue = {},
                QStringList choices = {})
        : id(std::move(id)), label(std::move(label)), kind(kind), defaultValue(std::move(defaultValue)),
          choices(std::move(choices)) {}

    // A code field's check, run when the user leaves the field and before the values are used: true
    // accepts the code (it may complete it) and gives the name shown beside. The code comes blank-padded
    // to the field's width.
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
    QVariant defaultValue; // text, QDate, Decimal (Amount), int (Options, List: 1-based) or bool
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
    // An amount field's amount (its value is the amount as plain text, "-500.75").
    text::Decimal amount(const QString& id) const { return text::Decimal::fromString(text(id)); }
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

// The edit control of a code field. Leaving it (Enter, Tab, Shift+Tab unless it goes back unchecked, or a
// click elsewhere) runs its check on the typed text, blank-padded to the field's width; the field then shows
// the code and the name that the check gave back (the code without its trailing blanks), or, when a pick list
// picked a row during the check, the picked code and its name. A refused value keeps the focus, and leaving
// the field again checks what it holds then. A value once accepted is not checked again until it changes.
// While another code is typed the label shows no name: the name it showed was the accepted code's.
class CodeEdit : public QLineEdit {
public:
    using Check = std::function<bool(QString& code, QString& name)>;

    CodeEdit(int width, Check check, QWidget* parent = nullptr);

    // The label that shows the code's name; none by default.
    void setNameLabel(QLabel* label) { m_name = label; }
    QLabel* nameLabel() const { return m_name; }

    // Leaves the field as Enter does: true when the value is accepted (or was, unchanged since).
    bool leave();
    // Whether its check is running (a pick list opened by it may be open).
    bool isChecking() const { return m_checking; }
    // What a pick list picked while the check runs: the field shows it when the check ends.
    void showPicked(const QString& code, const QString& name);
    // Whether it still holds the blanks it started with, never typed into nor checked: a field never
    // entered asks nothing of its check when the focus leaves it by a click, nor on PROCESAR.
    bool untouched() const;

    // The code field whose check is running, if any (checks run one at a time: their lists are modal).
    static CodeEdit* beingChecked();
    // Told by a lookup during the check: the code was accepted though no row has it (a pick list closed
    // without a pick, where the family accepts the code as typed). Cleared when the field is checked again.
    void setMatchedNothing() { m_matchedNothing = true; }
    bool matchedNothing() const { return m_matchedNothing; }

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Picked {
        QString code, name;
    };

    int m_width;
    Check m_check;
    QLabel* m_name = nullptr;
    bool m_checking = false;
    bool m_matchedNothing = false;
    std::optional<Picked> m_picked;
    std::optional<QString> m_accepted; // the text as last accepted
    QString m_acceptedName;            // and the name its check gave
    bool m_typed = false;              // the user has typed into it
};

// A field's control as built: the control (its object name is the field's id) and, for a code field, the
// label that shows the code's name (object name "<id>_nombre").
struct FieldControl {
    QWidget* control = nullptr;
    QLabel* name = nullptr;
};
// Builds the field's control under the parent: an edit field (picture "@!" upper-cases what is typed by
// the Windows-1252 rules of the text layer), a date field, an amount field, a group of option buttons, a
// check box or a drop-down list, with the field's default.
FieldControl buildFieldControl(const FilterField& field, QWidget* parent);
// What is typed into the edit field turns upper case as it is typed, by the Windows-1252 rules of the text
// layer (picture "@!").
void upperCaseAsTyped(QLineEdit& edit);
// The control's value as FilterValues holds it.
QVariant fieldValue(const QWidget* control);
// Checks a field's control as leaving it does, before its value is used: a code field runs its check
// (CodeEdit::leave), a date or amount field reads what is typed (ReadingEdit::leave). True for the others.
bool checkField(const FilterField& field, const FieldControl& built);
// Gives the focus to the field a check named as the one at fault, an edit field's text selected whole so
// that what is typed next replaces it.
void focusAtFault(QWidget& field);

} // namespace tandoril::gui
