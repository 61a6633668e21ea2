#include "platform/gui/filterfield.h"

#include "platform/gui/color.h"
#include "platform/text/collation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tandoril::gui {

namespace {

constexpr char kButtonsProperty[] = "buttons";

QLineEdit* buildEdit(const FilterField& field, QWidget* parent) {
    auto* edit = new QLineEdit(field.defaultValue.toString(), parent);
    if (field.width > 0)
        edit->setMaxLength(field.width);
    if (field.picture.contains(QLatin1Char('!')))
        upperCaseAsTyped(*edit);
    return edit;
}

QWidget* buildOptions(const FilterField& field, QWidget* parent) {
    auto* group = new QGroupBox(field.label, parent);
    auto* buttons = new QButtonGroup(group);
    auto* inner = new QVBoxLayout(group);
    for (int i = 0; i < field.choices.size(); ++i) {
        auto* radio = new QRadioButton(field.choices[i], group);
        buttons->addButton(radio, i + 1);
        inner->addWidget(radio);
    }
    if (QAbstractButton* chosen = buttons->button(std::max(1, field.defaultValue.toInt())))
        chosen->setChecked(true);
    group->setProperty(kButtonsProperty, QVariant::fromValue(static_cast<QObject*>(buttons)));
    return group;
}

} // namespace

void upperCaseAsTyped(QLineEdit& edit) {
    // The collation's upper case: "ß" and "µ" stay as they are, accents are kept.
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [field = &edit](const QString& text) {
        const int at = field->cursorPosition();
        field->setText(text::upper(text));
        field->setCursorPosition(at);
    });
}

void applyWindowStyle(QWidget& widget, const WindowStyle& style) {
    widget.setFont(style.font);
    if (style.defaultColors)
        return;
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, windowsColor(style.background));
    palette.setColor(QPalette::WindowText, windowsColor(style.text));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

FieldControl buildFieldControl(const FilterField& field, QWidget* parent) {
    FieldControl built;
    switch (field.kind) {
    case FilterKind::Text:
        built.control = buildEdit(field, parent);
        break;
    case FilterKind::Code:
        built.control = buildEdit(field, parent);
        built.name = new QLabel(parent);
        built.name->setObjectName(field.id + QStringLiteral("_nombre"));
        break;
    case FilterKind::Date: {
        auto* edit = new QDateEdit(field.defaultValue.toDate().isValid() ? field.defaultValue.toDate()
                                                                         : QDate::currentDate(),
                                   parent);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
        built.control = edit;
        break;
    }
    case FilterKind::Options:
        built.control = buildOptions(field, parent);
        break;
    case FilterKind::Check: {
        auto* check = new QCheckBox(field.label, parent);
        check->setChecked(field.defaultValue.toBool());
        built.control = check;
        break;
    }
    case FilterKind::List: {
        auto* list = new QComboBox(parent);
        list->addItems(field.choices);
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
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* date = qobject_cast<const QDateEdit*>(control))
        return date->date();
    if (auto* check = qobject_cast<const QCheckBox*>(control))
        return check->isChecked();
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentIndex() + 1;
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return qobject_cast<QButtonGroup*>(group->property(kButtonsProperty).value<QObject*>())->checkedId();
    return {};
}

bool checkCodeField(const FilterField& field, const FieldControl& built) {
    auto* edit = qobject_cast<QLineEdit*>(built.control);
    if (edit == nullptr || !field.validate)
        return true;
    QString code = edit->text();
    QString name;
    const bool accepted = field.validate(code, name);
    if (accepted) {
        edit->setText(code);
        if (built.name != nullptr)
            built.name->setText(name);
    }
    return accepted;
}

} // namespace tandoril::gui
