/*
 * Builds the control for a declared field, reads its value back and checks it before it is left.
 * buildFieldControl() chooses the control by the field's kind, while fieldValue() later goes by
 * the control's type alone, so what one stores the other must find. The code field has the most
 * state: CodeEdit::leave() runs the check, remembers the accepted text and its name, and is
 * reached by keys through event(), by clicks through focusOutEvent(), and by checkField(). While a
 * check runs, m_checking keeps those paths from starting another.
 */
#include "platform/gui/filterfield.h"

#include "platform/gui/color.h"
#include "platform/gui/keyboard.h"
#include "platform/text/collation.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace tandoril::gui {

namespace {

constexpr char kButtonsProperty[] = "buttons";

// Only blanks at the end go; leading ones belong to the text.
QString rightTrimmed(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QLineEdit* buildEdit(const FilterField& field, QWidget* parent) {
    QLineEdit* edit = nullptr;
    if (field.kind == FilterKind::Code) {
        // A Code field always gets a CodeEdit, on which the cast in buildFieldControl() relies.
        edit = new CodeEdit(field.width, field.validate, parent);
        edit->setText(rightTrimmed(field.defaultValue.toString()));
    } else {
        edit = new QLineEdit(field.defaultValue.toString(), parent);
        if (field.width > 0)
            edit->setMaxLength(field.width);
    }
    // Connected after CodeEdit's own textEdited handler, which thus still sees the letters as
    // typed and therefore compares them without regard to case. The default text is already set
    // and is not raised.
    if (field.picture.contains(QLatin1Char('!')))
        upperCaseAsTyped(*edit);
    return edit;
}

// The name beside a code field. Given less room than its name needs, it shows the name cut with "…" and
// the whole name as its tip.
class NameLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!cut()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        const QRect room = contentsRect();
        // Only the painted string is shortened. text() stays whole for the tip, for cut() and for
        // leave(), which may read the name back.
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(),
                              fontMetrics().elidedText(text(), Qt::ElideRight, room.width()),
                              foregroundRole());
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            if (cut())
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QLabel::event(event);
    }

private:
    bool cut() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }
};

QWidget* buildOptions(const FilterField& field, QWidget* parent) {
    auto* group = new QGroupBox(field.label, parent);
    auto* buttons = new QButtonGroup(group);
    auto* inner = new QVBoxLayout(group);
    for (int i = 0; i < field.choices.size(); ++i) {
        auto* radio = new QRadioButton(field.choices[i], group);
        framedOnFocus(*radio);
        // The ids count from 1, as the default value and fieldValue() do. A default of 2 checks
        // the second choice, a missing one or 0 the first; one beyond the last checks none, and
        // the field then reads -1.
        buttons->addButton(radio, i + 1);
        inner->addWidget(radio);
    }
    if (QAbstractButton* chosen = buttons->button(std::max(1, field.defaultValue.toInt())))
        chosen->setChecked(true);
    // fieldValue() sees only the group box and finds the button group through this property.
    group->setProperty(kButtonsProperty, QVariant::fromValue(static_cast<QObject*>(buttons)));
    return group;
}

} // namespace

CodeEdit::CodeEdit(int width, Check check, QWidget* parent)
    : QLineEdit(parent), m_width(width), m_check(std::move(check)) {
    if (width > 0)
        setMaxLength(width);
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_typed = true;
        // The name beside is the accepted code's: typing another code takes it away until that code is
        // checked, typing the accepted one back shows it again.
        if (m_name != nullptr)
            m_name->setText(m_accepted && rightTrimmed(text()).compare(*m_accepted, Qt::CaseInsensitive) == 0
                                ? m_acceptedName
                                : QString());
    });
}

// A field typed into and emptied again no longer counts as untouched.
bool CodeEdit::untouched() const {
    return !m_typed && !m_accepted && text().trimmed().isEmpty();
}

// Answers whether the field may be left. Text equal to the accepted one is not checked again, and
// a call made while the check runs, as when its window takes the focus, passes at once.
bool CodeEdit::leave() {
    if (m_checking || (m_accepted && *m_accepted == text()))
        return true;
    m_matchedNothing = false;
    if (!m_check) {
        m_accepted = text();
        m_acceptedName = m_name != nullptr ? m_name->text() : QString();
        return true;
    }
    // The check gets the code at full width, so with width 6 "12" arrives with four blanks after
    // it. They are cut off again before the code is shown, or the field would be full and take no
    // more typing.
    QString code = m_width > 0 ? text().leftJustified(m_width, QLatin1Char(' '), true) : text();
    QString name;
    // Cleared first, so that only a choice made during this check replaces its code and name,
    // whether the check accepts or refuses.
    m_picked.reset();
    m_checking = true;
    const bool accepted = m_check(code, name);
    m_checking = false;
    if (m_picked) {
        code = m_picked->code;
        name = m_picked->name;
        m_picked.reset();
    }
    setText(rightTrimmed(code));
    if (m_name != nullptr)
        m_name->setText(rightTrimmed(name));
    if (accepted) {
        // Read back from the field, so that the comparison at the top matches the text as it is
        // shown.
        m_accepted = text();
        m_acceptedName = rightTrimmed(name);
        return true;
    }
    // After a refusal the earlier code counts no more, so even typing it back leads to a new
    // check.
    m_accepted.reset();
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

// Only keeps the choice; leave() shows it once the running check has returned. One handed over
// outside a check is dropped when the next check starts.
void CodeEdit::showPicked(const QString& code, const QString& name) {
    m_picked = Picked{code, name};
}

// Through this, code running inside a check can reach the field without having been given it. Null
// when no check is running.
CodeEdit* CodeEdit::beingChecked() {
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* edit = dynamic_cast<CodeEdit*>(widget); edit != nullptr && edit->isChecking())
            return edit;
    return nullptr;
}

bool CodeEdit::event(QEvent* event) {
    // Handled here because QWidget::event() would use Tab to move the focus before keyPressEvent()
    // sees it. The keys count as handled even when the code is refused, so Enter does not go on to
    // the dialog's default button.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            if (leave())
                focusNextChild();
            return true;
        case Qt::Key_Backtab:
            if (goesBackUncheckedFrom(*this) || leave())
                focusPreviousChild();
            return true;
        default:
            break;
        }
    }
    return QLineEdit::event(event);
}

void CodeEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Tab and Backtab were dealt with in event(), and a popup or another window takes the focus
    // only for a time. Otherwise the check waits for the event loop, so that the focus change is
    // finished before leave() may take the focus back; with the field as context, nothing runs if
    // it is deleted first.
    if (m_checking || untouched() || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::PopupFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        return;
    // The focus went to another control by a click: check there, and come back when refused.
    QTimer::singleShot(0, this, [this] { leave(); });
}

void upperCaseAsTyped(QLineEdit& edit) {
    // The collation's upper case: "ß" and "µ" stay as they are, accents are kept.
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [field = &edit](const QString& text) {
        // setText() puts the cursor at the end, so typing in the middle of a text would jump
        // without this. It does not emit textEdited, so the handler does not call itself.
        const int at = field->cursorPosition();
        field->setText(text::upper(text));
        field->setCursorPosition(at);
    });
}

void applyWindowStyle(QWidget& widget, const WindowStyle& style) {
    widget.setFont(style.font);
    if (style.defaultColors)
        return;
    // Starting from the widget's own palette leaves the other roles as they are.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, windowsColor(style.background));
    palette.setColor(QPalette::WindowText, windowsColor(style.text));
    widget.setPalette(palette);
    // A child widget does not paint its background unless told to.
    widget.setAutoFillBackground(true);
}

FieldControl buildFieldControl(const FilterField& field, QWidget* parent) {
    FieldControl built;
    switch (field.kind) {
    case FilterKind::Text:
        built.control = buildEdit(field, parent);
        break;
    case FilterKind::Code: {
        auto* edit = static_cast<CodeEdit*>(buildEdit(field, parent));
        built.control = edit;
        built.name = new NameLabel(parent);
        built.name->setObjectName(field.id + QStringLiteral("_nombre"));
        // From here on the edit itself fills and clears the label.
        edit->setNameLabel(built.name);
        break;
    }
    case FilterKind::Date:
        built.control = new DateEdit(field.defaultValue.toDate().isValid() ? field.defaultValue.toDate()
                                                                           : QDate::currentDate(),
                                     parent);
        break;
    case FilterKind::Amount: {
        auto* edit = new AmountEdit(field.picture, parent);
        const QVariant& initial = field.defaultValue;
        // The default may be held as a Decimal or as text.
        edit->setValue(initial.metaType() == QMetaType::fromType<text::Decimal>()
                           ? initial.value<text::Decimal>()
                           : text::Decimal::fromString(initial.toString()));
        built.control = edit;
        break;
    }
    case FilterKind::Options:
        built.control = buildOptions(field, parent);
        break;
    case FilterKind::Check: {
        auto* check = new QCheckBox(field.label, parent);
        framedOnFocus(*check);
        check->setChecked(field.defaultValue.toBool());
        built.control = check;
        break;
    }
    case FilterKind::List: {
        auto* list = new QComboBox(parent);
        list->addItems(field.choices);
        // The default counts from 1 and the index from 0: 3 selects index 2, and fieldValue() adds
        // the 1 again. An empty list reads 0.
        list->setCurrentIndex(std::max(0, field.defaultValue.toInt() - 1));
        built.control = list;
        break;
    }
    }
    built.control->setObjectName(field.id);
    if (field.minimumWidth > 0)
        built.control->setMinimumWidth(field.minimumWidth);
    return built;
}

QVariant fieldValue(const QWidget* control) {
    // The special edits are asked for first, as the QLineEdit branch takes any line edit and would
    // answer its plain text.
    if (auto* date = dynamic_cast<const DateEdit*>(control))
        return date->date();
    if (auto* amount = dynamic_cast<const AmountEdit*>(control))
        return amount->value().value_or(text::Decimal()).toString();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* check = qobject_cast<const QCheckBox*>(control))
        return check->isChecked();
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentIndex() + 1;
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return qobject_cast<QButtonGroup*>(group->property(kButtonsProperty).value<QObject*>())->checkedId();
    return {};
}

// Answers whether the field's content may stand. leave() does not ask untouched(), so a code field
// that was never entered is checked here too; kinds without a check of their own pass.
bool checkField(const FilterField& field, const FieldControl& built) {
    if (auto* code = dynamic_cast<CodeEdit*>(built.control);
        code != nullptr && field.kind == FilterKind::Code)
        return code->leave();
    if (auto* read = dynamic_cast<ReadingEdit*>(built.control))
        return read->leave();
    return true;
}

void focusAtFault(QWidget& field) {
    field.setFocus(Qt::OtherFocusReason);
    // With the text selected, typing replaces the faulty entry.
    if (auto* edit = qobject_cast<QLineEdit*>(&field))
        edit->selectAll();
}

} // namespace tandoril::gui
