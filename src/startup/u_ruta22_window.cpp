// The company window: the company list on the maintenance frame, with its own Enter (open the row's
// company), F2 (the default company), search by description, delete question and print.

#include "startup/u_ruta22.h"

#include "appstate/appstate.h"
#include "masters/maintenance.h"
#include "output/brwbtnbar.h"
#include "platform/gui/entrydialog.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/seleemp.h"
#include "startup/settings.h"
#include "startup/u_ruta22_store.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>

namespace tandoril::companylist {

namespace {

// The longest search text, in characters; the description proposed in the search dialog is cut to
// it too.
constexpr int kSearchWidth = 20;

// The window's frame hooks and whether an opening sets the main window, kept with the window.
struct WindowHost {
    CompanyWindowHost host;
    // Handed to the opening as changeMainWindow when a row of this window is opened.
    bool fromMainWindow = true;
};

// The window is its parent, so Qt deletes it together with the window. It has no Q_OBJECT macro,
// which is why hostOf looks for it with dynamic_cast and not qobject_cast.
class HostHolder final : public QObject {
public:
    HostHolder(WindowHost host, QObject* window) : QObject(window), host(std::move(host)) {}
    WindowHost host;
};

// Searches the direct children of the grid's window. The pointer leads into the holder and is good
// only while the window lives; null makes openCurrentCompany refuse.
const WindowHost* hostOf(const gui::GridView& grid) {
    const QWidget* window = grid.window();
    if (window == nullptr)
        return nullptr;
    for (QObject* child : window->children())
        if (const auto* holder = dynamic_cast<const HostHolder*>(child))
            return &holder->host;
    return nullptr;
}

// Built anew at each call: once for the store when the window is defined, and again each time the
// dialog's fields are made.
ClaveProtector protector() {
    return ClaveProtector::forBaseFolder(installSettings().baseFolderPath(QDir::currentPath()));
}

// Ends the search, default and print actions: they may have moved the record or changed the rows,
// and a dialog may have taken the keyboard.
void focusGrid(gui::GridView& grid) {
    grid.refresh();
    grid.table().setFocus();
}

std::vector<gui::GridColumn> columns() {
    // The order matters beyond the display: the password column is reached below by its index, 5,
    // and the definition counts its frozen columns from the left of this list.
    std::vector<gui::GridColumn> result{
        {QStringLiteral("primera"), QStringLiteral("*")},
        {QStringLiteral("des"), QStringLiteral("Empresa")},
        {QStringLiteral("servidor"), QStringLiteral("Servidor / Ruta")},
        {QStringLiteral("datos"), QStringLiteral("Base de Datos")},
        {QStringLiteral("usuario"), QStringLiteral("Usuario")},
        {QString(), QStringLiteral("Clave")},
        {QStringLiteral("rutap2"), QStringLiteral("Empresa año pasado")},
    };
    // Never the password, blank or not.
    result[5].computed(
        [](const xbase::WorkArea&) { return xbase::FieldValue(QString(10, QLatin1Char('*'))); });
    return result;
}

// The ids tie the dialog together: rowFrom, prepareDialog and the definition's codeFieldId and
// addOnly use the same numbers, so an id changed here must change there. The password is expected
// in clear.
std::vector<gui::FilterField> dialogFields(const CompanyEntry& entry) {
    // Gives each field a blank picture and its width; the two fields that take "@!" set the
    // picture again and repeat the same width.
    const auto text = [](const char* id, const char* label, const QString& value, int width) {
        return gui::FilterField(QLatin1String(id), QString::fromUtf8(label), gui::FilterKind::Text, value)
            .withPicture({}, width)
            .withMinimumWidth(300);
    };
    std::vector<gui::FilterField> fields{
        text("121", "Empresa", entry.des, 30).withPicture(QStringLiteral("@!"), 30).withLabelId("201"),
        text("174", "Servidor / Ruta", entry.servidor, 50).withLabelId("202"),
        text("122", "Base de Datos", entry.datos, 20).withLabelId("203"),
        text("4004", "Usuario", entry.usuario, 30).withLabelId("204"),
        text("4006", "Clave", entry.clave, 30).withLabelId("205"),
        text("4005", "Empresa año pasado", entry.rutap2, 50)
            .withPicture(QStringLiteral("@!"), 50)
            .withLabelId("4003"),
    };
    return fields;
}

// The password field hides what is typed; button 128 chooses the folder that replaces the server.
void prepareDialog(QDialog& dialog) {
    if (auto* clave = dialog.findChild<QLineEdit*>(QStringLiteral("4006")))
        clave->setEchoMode(QLineEdit::Password);
    // Without the server field the button would have nothing to fill, and without a layout no
    // place, so the dialog then opens without it.
    auto* servidor = dialog.findChild<QLineEdit*>(QStringLiteral("174"));
    if (servidor == nullptr || dialog.layout() == nullptr)
        return;
    auto* folder = new QPushButton(QStringLiteral("Carpeta..."), &dialog);
    folder->setObjectName(QStringLiteral("128"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
    // then open the folder chooser.
    folder->setAutoDefault(false);
    dialog.layout()->addWidget(folder);
    // The dialog is the context object, so the connection ends with it and the captured dialog and
    // field are not used afterwards.
    QObject::connect(folder, &QPushButton::clicked, &dialog, [&dialog, servidor] {
        const QString chosen = QFileDialog::getExistingDirectory(
            &dialog, QStringLiteral("Seleccione el directorio"), QCoreApplication::applicationDirPath());
        // A cancelled chooser returns an empty string, and the server already typed stays.
        if (!chosen.isEmpty())
            servidor->setText(chosen);
    });
}

// The way back from dialogFields, from ids to field names. All six keys are set, blank ones
// included, and the password is still in clear.
masters::MasterRow rowFrom(const gui::FilterValues& values) {
    return {{QStringLiteral("des"), values.text(QStringLiteral("121")).trimmed()},
            {QStringLiteral("servidor"), values.text(QStringLiteral("174")).trimmed()},
            {QStringLiteral("datos"), values.text(QStringLiteral("122")).trimmed()},
            {QStringLiteral("usuario"), values.text(QStringLiteral("4004")).trimmed()},
            {QStringLiteral("clave"), values.text(QStringLiteral("4006")).trimmed()},
            {QStringLiteral("rutap2"), values.text(QStringLiteral("4005")).trimmed()}};
}

void searchDescription(gui::GridView& grid) {
    xbase::WorkArea* emp = grid.area();
    if (emp == nullptr)
        return;
    gui::EntryDialogDefinition dialog;
    dialog.id = QStringLiteral("Buscar por");
    dialog.title = QStringLiteral("Buscar por");
    dialog.style = output::windowStyle();
    // The current description, selected: what is typed takes its place.
    const QString shown = emp->eof() ? QString() : emp->text("des").trimmed().left(kSearchWidth);
    dialog.fields = {
        gui::FilterField(QStringLiteral("empresa"), QStringLiteral("Empresa"), gui::FilterKind::Text, shown)
            .withPicture(QStringLiteral("@!"), kSearchWidth)};
    dialog.prepare = [](QDialog& built) {
        if (auto* typed = built.findChild<QLineEdit*>(QStringLiteral("empresa")))
            typed->selectAll();
    };
    // A dialog that gives no values skips the seek, but the grid is refreshed and focused either
    // way.
    if (const auto values = gui::runEntryDialog(dialog, grid.window())) {
        const QString typed = values->text(QStringLiteral("empresa"));
        if (!seekDescription(*emp, typed))
            gui::MsgInfo(QStringLiteral("No hay una empresa que empiece con %1").arg(typed.trimmed()),
                         QStringLiteral("Buscar por"));
    }
    focusGrid(grid);
}

// Works on the record the grid's area stands on; without an area it only refreshes the grid.
void makeDefaultRow(gui::GridView& grid) {
    if (xbase::WorkArea* emp = grid.area())
        makeDefault(*emp);
    focusGrid(grid);
}

// RUTA from the application state goes to printList as its folder, or the system's temporary
// folder while RUTA is blank.
void print(gui::GridView& grid) {
    if (xbase::WorkArea* emp = grid.area())
        printList(*emp, appState().RUTA.isEmpty() ? QDir::tempPath() : appState().RUTA);
    focusGrid(grid);
}

// The report windows open beside the company window (the masters' too): they work on the company in force.
std::vector<QPointer<gui::ReportWindow>> companyWindows(const QWidget* except) {
    // Guarded pointers, because a window may be destroyed between this listing and its turn to
    // close, and its entry then reads null. Hidden windows are left out, so they are neither asked
    // about nor closed.
    std::vector<QPointer<gui::ReportWindow>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<gui::ReportWindow*>(widget);
            window != nullptr && window != except && !window->isHidden())
            windows.emplace_back(window);
    return windows;
}

// Joins the functions above to the frame's hooks. The lambdas capture nothing, so the definition
// can outlive this call.
masters::MaintenanceDefinition definition() {
    masters::MaintenanceDefinition def;
    def.module = QStringLiteral("u_ruta");
    def.title = kWindowTitle;
    def.alias = QLatin1String(kAlias);
    def.closes = QStringList(); // the list stays open for the whole run
    def.columns = columns();
    // Counted from the left of columns(): the mark, the description and the server.
    def.frozenColumns = 3;
    def.keyField = QStringLiteral("des");
    def.nameField = QStringLiteral("des");
    // The same width as field 121 of the dialog, where the description is typed.
    def.keyWidth = 30;
    def.insertDeleteKeys = true;
    def.dialogId = QStringLiteral("DatosRuta");
    def.dialogTitle = QStringLiteral("Empresa");
    // The row carries the password protected while the dialog edits it in clear, so it is
    // unprotected on the way in; when that yields no value, the field opens blank. The values
    // follow the member order of CompanyEntry.
    def.dialogFields = [](const masters::MasterRow& current, bool) {
        return dialogFields({current.value("des"), current.value("servidor"), current.value("datos"),
                             current.value("usuario"),
                             protector().unprotect(current.value("clave").trimmed()).value_or(QString()),
                             current.value("rutap2")});
    };
    def.prepareDialog = prepareDialog;
    def.codeFieldId = QStringLiteral("121");
    // The ids dialogFields gives to the server, the database, the user and the password, in that
    // order.
    def.addOnly = {QStringLiteral("174"), QStringLiteral("122"), QStringLiteral("4004"),
                   QStringLiteral("4006")};
    def.rowFrom = [](const gui::FilterValues& values, const masters::MasterRow&, bool) {
        return rowFrom(values);
    };
    def.duplicateMessage = QStringLiteral("Ya hay una empresa con esa descripción");
    def.emptyKeyMessage =
        QStringLiteral("Debe ingresar el nombre de la Empresa para que el registro se valide");
    def.sortByHeadings = false; // the list keeps its own order
    def.deleteText = [](const masters::MasterRow& row) {
        return QStringLiteral("Atención:\r\n Está seguro de querer borrar esta Empresa ?\r\n\r\n") +
               row.value("des");
    };
    // The hook returns nothing, so the result of the opening is dropped here.
    def.onEnter = [](gui::GridView& grid) { openCurrentCompany(grid); };
    def.keys = {{Qt::Key_F2, makeDefaultRow}};
    def.search = searchDescription;
    def.print = print;
    def.store = std::make_shared<CompanyListStore>(protector());
    def.style = output::windowStyle();
    return def;
}

// The grid's own keys, that no button shows, said beside the buttons.
void showKeys(gui::ReportWindow& window) {
    auto* keys = new QLabel(QStringLiteral("Enter o doble clic: abrir la empresa\n"
                                           "F2: marcarla por defecto   Insert: agregar   Supr: borrar"),
                            &window.buttonBar());
    keys->setObjectName(QStringLiteral("teclas"));
    keys->setContentsMargins(16, 0, 8, 0);
    window.buttonBar().addWidget(keys);
}

} // namespace

// Brings back the window already open, if there is one; it keeps the hooks it was opened with and
// the new `host` is not used. Null when the list is not open or the frame gives no window.
gui::ReportWindow* U_RUTA22(CompanyWindowHost host, bool fromMainWindow) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    if (workspace.find(QLatin1String(kAlias)) == nullptr) {
        gui::MsgStop(QStringLiteral("La lista de empresas no está abierta."), QStringLiteral("Tandoril"));
        return nullptr;
    }
    if (gui::ReportWindow* open = masters::frontMaintenanceWindow(kWindowTitle))
        return open;
    masters::MaintenanceDefinition def = definition();
    // Copied here because `host` is moved into the holder further down.
    def.afterExit = host.setMenu;
    gui::ReportWindow* window = masters::openMaintenanceWindow(std::move(def));
    if (window != nullptr) {
        // Without this holder hostOf finds nothing and Enter opens no company.
        new HostHolder({std::move(host), fromMainWindow}, window);
        showKeys(*window);
    }
    return window;
}

// Replaces the company in force with the one on the list's current record. It asks about the other
// windows, runs the opening, whose callback takes the old company's windows down, and then
// restores the screen according to `closed` and the outcome. True only when the outcome is Opened.
bool openCurrentCompany(gui::GridView& grid) {
    const WindowHost* held = hostOf(grid);
    xbase::WorkArea* emp = grid.area();
    if (held == nullptr || emp == nullptr || emp->eof() || emp->isDeleted())
        return false;
    const WindowHost host = *held; // the window goes during the opening
    // May read null after the opening, so each later use tests it.
    QPointer<QWidget> companyWindow = grid.window();
    // The company window is left out because it is running this function: the callback hides it
    // and it is closed at the end.
    const std::vector<QPointer<gui::ReportWindow>> others = companyWindows(companyWindow);
    if (!others.empty() &&
        !gui::MsgYesNo(QStringLiteral("Se cerrarán las ventanas abiertas de la empresa actual.\r\n"
                                      "¿Desea abrir la otra empresa?"),
                       QStringLiteral(" ")))
        return false;

    // Set by the callback, so that after the opening it tells whether the old company's windows
    // were already taken down.
    bool closed = false;
    // The callback stored here captures this function's locals by reference, so it must not be run
    // after the function returns.
    SeleempOptions options;
    options.currentRow = true;
    options.changeMainWindow = host.fromMainWindow;
    options.setMenu = host.host.setMenu;
    // The user is in: the windows and the dashboard of the company in force go before its tables close.
    // The company window, running this opening, hides now and ends once it is over.
    options.beforeTablesClose = [&] {
        closed = true;
        for (const QPointer<gui::ReportWindow>& window : others)
            if (window)
                window->salir();
        if (host.host.closeDashboard)
            host.host.closeDashboard();
        if (companyWindow)
            companyWindow->hide();
    };
    // An outcome other than Opened can come before or after the callback. Before it, nothing needs
    // restoring. After it, WorkLost brings the company window back, and the remaining outcomes
    // rebuild the menu and dashboard even though the result is false.
    const OpeningOutcome outcome = openCompany(options);
    const bool opened = outcome == OpeningOutcome::Opened;
    if (!closed)
        // Nothing of the company in force was touched: it stays, with its windows and dashboard.
        return opened;
    if (outcome == OpeningOutcome::WorkLost) {
        // No window can open on the company in force: the company window stays, to open one again.
        if (companyWindow)
            companyWindow->show();
        return false;
    }
    // Closing the window may take its holder along, so the hooks below are called from the copy in
    // `host`.
    if (auto* window = qobject_cast<gui::ReportWindow*>(companyWindow.data()))
        window->salir();
    if (host.host.setMenu)
        host.host.setMenu();
    if (host.host.openDashboard)
        host.host.openDashboard();
    // Runs last, with the menu and dashboard already in place, and is skipped when the opening
    // failed.
    if (opened && host.host.opened)
        host.host.opened();
    return opened;
}

} // namespace tandoril::companylist
