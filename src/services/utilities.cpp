/*
 * Connects the pure helpers for text, dates and number words to the application state, the work
 * folder's tables, SQL and message boxes. Results travel partly as return values and partly
 * through shared fields of appState(): CONVNUM() writes NUMPAL2, LLENABG() writes X_FB, and
 * GUION() writes W_SERIE and W_NUMERO, so a later call replaces what an earlier one left. The
 * combo lists collect pairs of code and name, either from a mirror table or from a query, and hand
 * them to comboList().
 */
#include "services/utilities.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "platform/gui/msgbox.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"
#include "services/convnum_compute.h"
#include "services/utilities_compute.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace tandoril::services {

namespace {

QString workFile(const QString& name) {
    return QDir(appState().TMPRUTA).filePath(name);
}

// The number-word file of the installation folder, found without regard to case.
QString numberWordsPath() {
    // The process's current directory is taken as the installation folder, so changing it at run
    // time changes where the words are looked for.
    const QDir installation(QDir::currentPath());
    const QStringList found = installation.entryList({QString::fromLatin1(kNumberWordsFile)}, QDir::Files);
    // Without a match the expected name is still returned, so that the open in CONVNUM() fails and
    // its message can name the file.
    return installation.filePath(found.isEmpty() ? QString::fromLatin1(kNumberWordsFile) : found.first());
}

// Rows of a mirror of the work folder, read from the top in its first order.
std::vector<std::pair<QString, QString>> mirrorRows(const QString& table, const char* code, const char* name,
                                                    const std::function<bool(xbase::WorkArea&)>& keep) {
    std::vector<std::pair<QString, QString>> rows;
    const QString alias = QStringLiteral("tmp_combo");
    xbase::Workspace& workspace = xbase::Workspace::instance();
    // Declared before the table is opened, so it is destroyed only after the close at the end of
    // the function.
    const xbase::SavedArea saved(workspace);
    try {
        xbase::WorkArea& area = workspace.use(workFile(table), alias);
        for (area.goTop(); !area.eof(); area.skip())
            if (keep(area))
                rows.emplace_back(area.text(code), area.text(name));
    } catch (const xbase::Error& error) {
        // Rows gathered before the error stay in the list, so the caller may get a partial one.
        gui::MsgStop(error.message());
    }
    // Outside the try block, so the alias is closed after a failure as well as after a full scan.
    workspace.close(alias);
    return rows;
}

// A query's two columns, the local copy `table` of the work folder emptied and left open under its name.
std::vector<std::pair<QString, QString>> queriedRows(const QString& statement, const QString& table) {
    std::vector<std::pair<QString, QString>> rows;
    // A failed query returns before the local copy is touched; the combo then holds only its "Sin
    // Datos" entry.
    if (!data::CSQL(statement))
        return rows;
    const sql::RecordSet& set = appState().ODBF;
    for (qsizetype row = 0; row < set.rowCount(); ++row)
        rows.emplace_back(set.value(row, 0).toString(), set.value(row, 1).toString());
    xbase::Workspace& workspace = xbase::Workspace::instance();
    try {
        // The table may still be open under this alias from an earlier call, which would hinder
        // the exclusive open that zap() needs.
        workspace.close(table);
        workspace.use(workFile(table), table, xbase::OpenOptions(xbase::Share::Exclusive)).zap();
    } catch (const xbase::Error& error) {
        // The rows were already copied from the result set, so a local copy that cannot be emptied
        // does not cost the caller its list.
        gui::MsgStop(error.message());
    }
    return rows;
}

// The record-count dialog: only its button closes it.
class CounterDialog final : public QDialog {
public:
    explicit CounterDialog(int count) {
        setObjectName(QStringLiteral("Registros"));
        setWindowTitle(QStringLiteral("Registros"));
        setModal(true);
        auto* label = new QLabel(QString::number(count), this);
        label->setObjectName(QStringLiteral("count"));
        label->setGeometry(16, 16, 200, 24);
        auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
        cancel->setObjectName(QStringLiteral("cancel"));
        cancel->setGeometry(16, 56, 100, 28);
        connect(cancel, &QPushButton::clicked, this, [this] {
            gui::MsgInfo(QStringLiteral("Cancel"));
            // Must be set before accept(), because closeEvent() and reject() refuse to close the
            // dialog while it is false.
            m_closing = true;
            accept();
        });
        // Rows 5 to 15 and columns 5 to 40 of the character grid.
        setFixedSize(35 * 8, 10 * 16);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (m_closing)
            event->accept();
        else
            event->ignore();
    }
    // QDialog turns the Escape key into reject(), which would otherwise end the dialog without the
    // button.
    void reject() override {
        if (m_closing)
            QDialog::reject();
    }

private:
    bool m_closing = false;
};

} // namespace

QString CONVNUM(const text::Decimal& amount) {
    AppState& state = appState();
    // Cleared first, so that a failure on any path below leaves no words from an earlier amount.
    state.NUMPAL2.clear();
    QFile file(numberWordsPath());
    if (!file.open(QIODevice::ReadOnly)) {
        gui::MsgStop(
            QStringLiteral("No se encontró el archivo de palabras de números %1").arg(file.fileName()));
        return {};
    }
    // At most 1 MiB is read, which bounds the memory used whatever the file's size.
    const NumberWords words = NumberWords::fromMemoryFile(file.read(1024 * 1024));
    if (!words.ok()) {
        gui::MsgStop(words.error());
        return {};
    }
    const std::optional<QString> text = amountInWords(amount, words);
    if (!text) {
        gui::MsgStop(QStringLiteral("El importe %1 no se puede escribir en letras").arg(amount.toString(2)));
        return {};
    }
    state.NUMPAL2 = *text;
    return *text;
}

QStringList LLENABCO() {
    return comboList(
        10, mirrorRows(QStringLiteral("zep_plan"), "cuenta", "nombre", [](xbase::WorkArea& area) {
            return area.text("bd") == QLatin1String("3") && area.text("cta") == QLatin1String("B");
        }));
}

void LLENABG() {
    appState().X_FB = comboList(
        4, queriedRows(QStringLiteral("SELECT cuenta,nombre FROM zep_fb"), QStringLiteral("zep_fb")));
}

QStringList LLENATO() {
    // Copied once, and the filter holds it by reference while mirrorRows() runs the scan.
    const QString origins = appState().XORIGEN;
    return comboList(2, mirrorRows(QStringLiteral("zep_to"), "tov", "origen", [&](xbase::WorkArea& area) {
                         return originOfUser(area.text("tov"), origins);
                     }));
}

QStringList LLENAUSER() {
    return comboList(
        5, queriedRows(QStringLiteral("SELECT codigo,nombre FROM zep_acc1"), QStringLiteral("zep_acc1")));
}

QDate FMES(const QString& month) {
    // A year text that is not a number becomes 0, which QDate does not accept, so the result is
    // then an invalid date.
    return services::FMES(month, appState().NOMCIA4.trimmed().toInt());
}

void GUION(const QString& number) {
    const DocumentNumber split = splitDocumentNumber(number);
    appState().W_SERIE = split.serie;
    appState().W_NUMERO = split.numero;
}

void CONTADORX() {
    CounterDialog dialog(appState().WAA);
    dialog.exec();
}

void BORRA3() {}

void BACKUP() {}

} // namespace tandoril::services
