#include "platform/gui/entrydialog.h"

#include "platform/text/collation.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tandoril::gui {

namespace {

// The room for the name beside a code field, in characters: that of the masters' names.
constexpr int kNameCharacters = 30;

QPushButton* addButton(const QString& caption, const QString& id, QDialog& dialog, QHBoxLayout& row) {
    auto* button = new QPushButton(caption, &dialog);
    button->setObjectName(id);
    row.addWidget(button);
    return button;
}

// A text field's blanks fill it to its width: a field full of them takes nothing more that is typed.
FilterField unpadded(FilterField field) {
    if ((field.kind == FilterKind::Text || field.kind == FilterKind::Code) &&
        field.defaultValue.typeId() == QMetaType::QString)
        field.defaultValue = text::withoutTrailingBlanks(field.defaultValue.toString());
    return field;
}

} // namespace

void showReadOnly(QLineEdit& edit) {
    edit.setReadOnly(true);
    edit.setFrame(false);
    edit.setFocusPolicy(Qt::NoFocus);
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit.setPalette(palette);
}

std::optional<FilterValues> runEntryDialog(const EntryDialogDefinition& definition, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(definition.id);
    dialog.setWindowTitle(definition.title);
    applyWindowStyle(dialog, definition.style);

    auto* layout = new QGridLayout(&dialog);
    std::vector<FieldControl> built;
    int row = 0;
    for (const FilterField& field : definition.fields) {
        auto* label = new QLabel(field.label, &dialog);
        label->setObjectName(field.labelId);
        const FieldControl control = buildFieldControl(unpadded(field), &dialog);
        layout->addWidget(label, row, 0);
        layout->addWidget(control.control, row, 1);
        if (control.name != nullptr) {
            // The name beside a code has room of its own: a name that appears or changes widens nothing.
            control.name->setSizePolicy(QSizePolicy::Ignored, control.name->sizePolicy().verticalPolicy());
            control.name->setMinimumWidth(
                control.name->fontMetrics().horizontalAdvance(QString(kNameCharacters, QLatin1Char('X'))));
            layout->addWidget(control.name, row, 2);
        }
        built.push_back(control);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* accept = addButton(definition.acceptCaption, definition.acceptId, dialog, *buttons);
    QPushButton* cancel = addButton(QStringLiteral("Cancelar"), definition.cancelId, dialog, *buttons);
    layout->addLayout(buttons, row, 0, 1, 3);

    const auto values = [&] {
        FilterValues result;
        for (std::size_t i = 0; i < built.size(); ++i)
            result.set(definition.fields[i].id, fieldValue(built[i].control));
        return result;
    };
    QObject::connect(accept, &QPushButton::clicked, &dialog, [&] {
        for (std::size_t i = 0; i < built.size(); ++i) {
            if (!checkField(definition.fields[i], built[i])) {
                built[i].control->setFocus();
                return;
            }
        }
        if (definition.acceptCheck) {
            if (const std::optional<QString> fault = definition.acceptCheck(values())) {
                if (auto* field = dialog.findChild<QWidget*>(*fault); field != nullptr && !fault->isEmpty())
                    focusAtFault(*field);
                return;
            }
        }
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    if (definition.prepare)
        definition.prepare(dialog);
    // The size it opens with stays while it is used, and its buttons where they are. The names' room
    // counts in the layout's least size only (their hint is ignored), so that size is had as well: below
    // it the layout would squeeze every column, an option's text among them.
    dialog.setFixedSize(dialog.sizeHint().expandedTo(dialog.minimumSizeHint()));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::optional<FilterValues>(values());
}

} // namespace tandoril::gui
