/*
 * Carries the company's general data between the application state, an edit dialog and the
 * database row, with CompanyData as the one form they share. The dialog starts from a snapshot of
 * the state, and only an accepted edit is written back, first to the state and then to the
 * database. The picture name kept there also decides which image file is used. The search at the
 * end is separate: it works on the company list, which must already be open under its alias.
 */
#include "startup/companydata.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "platform/gui/color.h"
#include "platform/gui/filterfield.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tandoril {

// The struct is filled by position, so this list must follow the order in which its fields are
// declared. The first print line is trimmed at both ends and then padded or cut to exactly 60
// characters: "ACME" becomes 4 letters and 56 blanks.
CompanyData CompanyData::fromAppState() {
    const AppState& s = appState();
    return {s.NOMCIA,   s.NOMCIA4,  s.NOMCIA30.trimmed().leftJustified(60, QLatin1Char(' '), true),
            s.NOMCIA31, s.NOMCIA32, s.NOMCIA33,
            s.CMONEDAD, s.CMONEDAS, s.CCODTRIB,
            s.CCODIMP,  s.VARC24};
}

void CompanyData::toAppState() const {
    AppState& s = appState();
    s.NOMCIA = name;
    s.NOMCIA4 = year;
    s.NOMCIA30 = line1;
    s.NOMCIA31 = line2;
    s.NOMCIA32 = line3;
    s.NOMCIA33 = line4;
    s.CMONEDAD = currencyName;
    s.CMONEDAS = currencySign;
    s.CCODTRIB = taxCode;
    s.CCODIMP = taxName;
    s.VARC24 = picture;
}

// The year goes into the application state before the update runs, so it stays there even when the
// update fails. The values are bound by position and must keep the order of the question marks.
bool ACTEMP(const CompanyData& d) {
    appState().NOMCIA4 = d.year;
    // zep_var holds a single row: the update has no condition.
    return data::CSQL(QStringLiteral("update zep_var set var1=?, var5=?, var30=?, var31=?, var32=?, var33=?, "
                                     "monedad=?, monedas=?, codtrib=?, codimp=?, var24=?"),
                      {d.name, d.year, d.line1, d.line2, d.line3, d.line4, d.currencyName, d.currencySign,
                       d.taxCode, d.taxName, d.picture});
}

namespace {

// Label and edit belong to the dialog, which deletes them. With `upperWidth` left at 0 the text
// has neither a width set here nor a change of case.
QLineEdit* addField(QDialog& dialog, QFormLayout& form, const char* labelId, const QString& caption,
                    const char* fieldId, const QString& value, int upperWidth = 0) {
    auto* label = new QLabel(caption, &dialog);
    label->setObjectName(QLatin1String(labelId));
    auto* edit = new QLineEdit(value, &dialog);
    edit->setObjectName(QLatin1String(fieldId));
    // The width also cuts the value already in the field: a picture name of 10 characters shows,
    // and is saved, as its first 8.
    if (upperWidth > 0) {
        // A picture of "!": upper case, as wide as the picture.
        edit->setMaxLength(upperWidth);
        gui::upperCaseAsTyped(*edit);
    }
    form.addRow(label, edit);
    return edit;
}

} // namespace

void U_EMP(QWidget* parent) {
    const CompanyData current = CompanyData::fromAppState();
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("DatosEmpresa"));
    dialog.setWindowTitle(QStringLiteral("DATOS GENERALES DE LA EMPRESA"));
    const AppState& state = appState();
    dialog.setStyleSheet(
        QStringLiteral("QDialog, QLabel { color: %1; background: %2; }")
            .arg(gui::windowsColor(state.WCOLOR1).name(), gui::windowsColor(state.WCOLOR2).name()));
    auto* form = new QFormLayout;
    QLineEdit* year = addField(dialog, *form, "201", QStringLiteral("Año de Trabajo"), "178", current.year);
    QLineEdit* name = addField(dialog, *form, "202", QStringLiteral("Logo Pantalla"), "187", current.name);
    QLineEdit* line1 =
        addField(dialog, *form, "203", QStringLiteral("1ra.  Línea de Impresión "), "177", current.line1, 60);
    QLineEdit* line2 =
        addField(dialog, *form, "204", QStringLiteral("2da. Línea de Impresión"), "179", current.line2);
    QLineEdit* line3 =
        addField(dialog, *form, "205", QStringLiteral("3ra.  Línea de Impresión"), "180", current.line3);
    QLineEdit* line4 =
        addField(dialog, *form, "206", QStringLiteral("4ta.  Línea de Impresión"), "181", current.line4);
    QLineEdit* sign = addField(dialog, *form, "207", QStringLiteral("Moneda :"), "185", current.currencySign);
    auto* currencyName = new QLineEdit(current.currencyName, &dialog);
    currencyName->setObjectName(QStringLiteral("184"));
    form->addRow(QString(), currencyName);
    QLineEdit* taxCode = addField(dialog, *form, "208", QStringLiteral("Siglas Código Tributario :"), "188",
                                  current.taxCode, 6);
    QLineEdit* taxName =
        addField(dialog, *form, "209", QStringLiteral("Siglas Código Impuesto :"), "186", current.taxName, 6);
    QLineEdit* picture =
        addField(dialog, *form, "211", QStringLiteral("Fondo de Pantalla :"), "182", current.picture, 8);
    auto* jpg = new QLabel(QStringLiteral(".JPG"), &dialog);
    jpg->setObjectName(QStringLiteral("212"));
    form->addRow(QString(), jpg);

    auto* save = new QPushButton(QStringLiteral("Grabar"), &dialog);
    save->setObjectName(QStringLiteral("111"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), &dialog);
    cancel->setObjectName(QStringLiteral("112"));
    QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Closing the window or pressing Escape counts as a rejection too.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Filled by position in the struct's order, not the form's: the form shows the year before the
    // name and the currency sign before the currency name. All are strings, so a swap would
    // compile and store values in the wrong columns.
    const CompanyData edited{name->text(),    year->text(),    line1->text(),        line2->text(),
                             line3->text(),   line4->text(),   currencyName->text(), sign->text(),
                             taxCode->text(), taxName->text(), picture->text()};
    edited.toAppState();
    ACTEMP(edited);
}

QString U_IMAGEN() {
    const QString picture = appState().VARC24.trimmed() + QStringLiteral(".jpg");
    // A blank name is ruled out first, since it would otherwise look for a file called just
    // ".jpg". The result is a bare file name, valid only relative to the current folder.
    if (!appState().VARC24.trimmed().isEmpty() && QFile::exists(QDir::current().filePath(picture)))
        return picture;
    return QStringLiteral("tandoril.png");
}

bool SEEKPC(const QString& typed) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    // Set before the list is looked up, so the setting changes even when the alias is not open and
    // the result is false.
    workspace.setSoftSeek(true);
    xbase::WorkArea* emp = workspace.select(QLatin1String(companylist::kAlias));
    if (emp == nullptr)
        return false;
    // Padding makes a short text match a whole word: "ABC" becomes "ABC" and 8 blanks, which
    // "ABCD" does not begin with. Longer text is cut, so only its first 11 characters count. The
    // comparison respects case.
    const QString key = typed.leftJustified(11, QLatin1Char(' '), true);
    return emp->locate([&key](const xbase::WorkArea& row) { return row.text("des").startsWith(key); });
}

} // namespace tandoril
