/*
 * Runs the modal colour dialog, with the application state as its working copy. buildDialog makes
 * a button and a swatch for each colour; the buttons lead to CAMBCOLOR and the restore button to
 * CAMBCOLOR0, and both write to the state at once. Cancelling therefore does not bring the earlier
 * colours back. A typed height waits in its field until U_COLOR, after "Grabar", moves it to the
 * state and sends everything to the user's row. The functions find the widgets by object name, so
 * the ids must agree between them.
 */
#include "masters/u_color.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "output/brwbtnbar.h"
#include "platform/gui/color.h"
#include "platform/gui/filterfield.h"
#include "platform/gui/msgbox.h"

#include <QColorDialog>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tandoril::masters {

namespace {

// Gives a reference into the application state, so an assignment to the result changes the colour
// itself. Numbers outside the range go to the nearest end: 0 gives WCOLOR1 and 9 gives WCOLOR7.
int& colorField(int number) {
    AppState& state = appState();
    int* const fields[] = {&state.WCOLOR1, &state.WCOLOR2, &state.WCOLOR3, &state.WCOLOR4,
                           &state.WCOLOR5, &state.WCOLOR6, &state.WCOLOR7};
    return *fields[std::clamp(number, 1, 7) - 1];
}

// The swatch of colour n is 4011 + n; its button, by the groups of the dialog.
struct ColorButton {
    const char* group; // the group label's id
    const char* id;
    const char* caption;
};
// The position is the colour number minus 1, the same order as in colorField and
// defaultUserColors: 1 and 2 belong to group 301, 3 and 4 to 302, 5 to 7 to 303.
constexpr ColorButton kButtons[7] = {{"301", "4002", "Letras"}, {"301", "4004", "Fondo"},
                                     {"302", "4005", "Letras"}, {"302", "4006", "Fondo"},
                                     {"303", "4007", "Letras"}, {"303", "4008", "Linea 1"},
                                     {"303", "4009", "Linea 2"}};

QString swatchId(int number) {
    // Colours 1 to 7 give "4012" to "4018"; "4011" is the id of the height field.
    return QString::number(4011 + number);
}

void paintSwatch(QWidget& swatch, int color) {
    QPalette palette = swatch.palette();
    palette.setColor(QPalette::Window, gui::windowsColor(color));
    swatch.setPalette(palette);
    // Without the automatic fill the frame would not paint its palette's window colour.
    swatch.setAutoFillBackground(true);
    swatch.update();
}

QFont listFont() {
    const FontSpec& spec = appState().OFONTL;
    QFont font(spec.family);
    // The stored height may be negative, but Qt needs a pixel size above zero: -16 becomes 16, and
    // 0 becomes 1.
    font.setPixelSize(std::max(1, std::abs(spec.height)));
    font.setBold(spec.bold);
    return font;
}

QLineEdit* heightField(QDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("4011"));
}

// The typed height: a whole number other than 0.
std::optional<int> typedHeight(const QLineEdit& field) {
    bool ok = false;
    const int height = field.text().trimmed().toInt(&ok);
    // An empty field and a lone "-" pass the field's validator but are not numbers, so they end
    // here, as 0 does.
    if (!ok || height == 0)
        return std::nullopt;
    return height;
}

void buildDialog(QDialog& dialog) {
    const AppState& state = appState();
    dialog.setObjectName(QStringLiteral("color"));
    gui::applyWindowStyle(dialog, output::windowStyle());
    dialog.setFont(listFont());
    auto* layout = new QVBoxLayout(&dialog);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const std::pair<const char*, const char*> groups[] = {
        {"301", "Ingreso de datos"}, {"302", "Ventana"}, {"303", "Grilla"}};
    int row = 0;
    for (const auto& [groupId, caption] : groups) {
        auto* label = new QLabel(QString::fromUtf8(caption), &dialog);
        label->setObjectName(QLatin1String(groupId));
        grid->addWidget(label, row++, 0, 1, 2);
        // Each group goes through all seven colours and takes its own; row runs on across the
        // groups, so every button gets a grid line below its group label.
        for (int number = 1; number <= 7; ++number) {
            const ColorButton& button = kButtons[number - 1];
            if (qstrcmp(button.group, groupId) != 0)
                continue;
            auto* swatch = new QFrame(&dialog);
            swatch->setObjectName(swatchId(number));
            swatch->setFixedSize(40, 20);
            swatch->setFrameShape(QFrame::Box);
            paintSwatch(*swatch, colorField(number));
            auto* push = new QPushButton(QString::fromLatin1(button.caption), &dialog);
            push->setObjectName(QLatin1String(button.id));
            // The number and the swatch pointer are captured by value because both change with
            // each pass of the loop.
            QObject::connect(push, &QPushButton::clicked, &dialog,
                             [&dialog, number, swatch] { CAMBCOLOR(dialog, number, *swatch); });
            grid->addWidget(push, row, 0);
            grid->addWidget(swatch, row++, 1);
        }
    }
    auto* heightLabel = new QLabel(QStringLiteral("Tamaño de letra:"), &dialog);
    heightLabel->setObjectName(QStringLiteral("304"));
    auto* height = new QLineEdit(QString::number(state.CVARL01), &dialog);
    height->setObjectName(QStringLiteral("4011"));
    // The minus sign counts among the three characters, so typed values lie between -99 and 999.
    height->setMaxLength(3);
    height->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?\\d{0,3}$")), height));
    grid->addWidget(heightLabel, row, 0);
    grid->addWidget(height, row++, 1);
    auto* restore = new QPushButton(QStringLiteral("Restaurar valores por defecto"), &dialog);
    restore->setObjectName(QStringLiteral("4010"));
    QObject::connect(restore, &QPushButton::clicked, &dialog, [&dialog] { CAMBCOLOR0(dialog); });
    layout->addWidget(restore);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Grabar"), &dialog);
    save->setObjectName(QStringLiteral("111"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), &dialog);
    cancel->setObjectName(QStringLiteral("112"));
    QObject::connect(save, &QPushButton::clicked, &dialog, [&dialog, height] {
        // The dialog is accepted only with a usable height; otherwise it stays open with the focus
        // back in the field.
        if (!typedHeight(*height)) {
            gui::MsgAlert(QStringLiteral("Ingrese un tamaño de letra distinto de cero"));
            height->setFocus();
            return;
        }
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

} // namespace

void CAMBCOLOR(QDialog& dialog, int number, QWidget& swatch) {
    int& color = colorField(number);
    QColorDialog chooser(gui::windowsColor(color), &dialog);
    chooser.setObjectName(QStringLiteral("chooser"));
    // Makes Qt show its own chooser instead of the platform's; the option has to be set before the
    // chooser is shown.
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    if (chooser.exec() == QDialog::Accepted) {
        const QColor chosen = chooser.selectedColor();
        color = colorNumber(chosen.red(), chosen.green(), chosen.blue());
    }
    // Also reached after a cancelled chooser, where it paints the unchanged colour again.
    paintSwatch(swatch, color);
    dialog.update();
}

void CAMBCOLOR0(QDialog& dialog) {
    AppState& state = appState();
    const UserColors defaults = defaultUserColors();
    for (int number = 1; number <= 7; ++number) {
        // The state is set before the swatch is painted, since the painting reads the colour back
        // through colorField.
        colorField(number) = defaults.colors[static_cast<std::size_t>(number - 1)];
        if (auto* swatch = dialog.findChild<QWidget*>(swatchId(number)))
            paintSwatch(*swatch, colorField(number));
    }
    // The height comes before the font, which is built from it. The field is refreshed below
    // because U_COLOR later takes the height from its text.
    state.CVARL01 = defaults.fontHeight;
    state.OFONTL = FontSpec{QStringLiteral("Calibri"), state.CVARL01, false};
    if (QLineEdit* height = heightField(dialog))
        height->setText(QString::number(state.CVARL01));
    dialog.update();
}

bool U_COLOR(QWidget* parent) {
    QDialog dialog(parent);
    buildDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AppState& state = appState();
    // "Grabar" has already checked the text, so the current height is only a fallback.
    state.CVARL01 = typedHeight(*heightField(dialog)).value_or(state.CVARL01);
    UserColors colors;
    // The picked colours are already in the state; they are gathered here only for the update.
    for (int number = 1; number <= 7; ++number)
        colors.colors[static_cast<std::size_t>(number - 1)] = colorField(number);
    colors.fontHeight = state.CVARL01;
    const sql::Statement update = userColorsUpdate(state.W_USER, colors);
    data::CSQL(update.text, update.params);
    // listFont reads OFONTL and not CVARL01, so the font must be rebuilt for a new height to show.
    state.OFONTL = FontSpec{QStringLiteral("Calibri"), state.CVARL01, false};
    return true;
}

} // namespace tandoril::masters
