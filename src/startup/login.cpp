/*
 * Logs a user in and makes the program's shared state and work folder ready for the chosen
 * company. The dialog checks the user code when the focus leaves it, and its Ok hands both fields
 * to INGRESA, which reads the user's row, lets decideLogin judge the password and then runs the
 * preparation steps in a fixed order. The steps pass data through appState(): the user query
 * leaves its row in ODBF, the settings fill XORIGEN and the colours, and prepareWorkFolder sets
 * RUTA, which the later table openings build their paths from. A refusal leaves the dialog open,
 * while a failed preparation closes it.
 */
#include "startup/login.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/f_busca.h"
#include "data/llenax.h"
#include "data/locks.h"
#include "data/worktables.h"
#include "platform/gui/busyguard.h"
#include "platform/gui/color.h"
#include "platform/gui/filterfield.h"
#include "platform/gui/msgbox.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/period.h"
#include "startup/protection.h"
#include "startup/settings.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tandoril {
namespace {

// W_USER is padded or cut to this width. The voucher key counts on it: 5 for the user, 2 for the
// month and 6 for the counter make the 13 characters that period.cpp checks.
constexpr int kUserWidth = 5;
// The users table keeps passwords of up to 50 characters.
constexpr int kPasswordWidth = 50;

// Removes blanks at the end only; leading blanks and other white space stay, so "AB  " gives "AB"
// and " AB" is unchanged.
QString trimRight(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// The wait cursor for the lifetime of the object.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each push needs exactly one pop; a copied object
    // would pop twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A number held in a text column; nullopt for NULL or a text that is not a number.
std::optional<int> numberIn(const sql::Value& value) {
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// The user's colours, list-font height and origins from the full user query's row.
void takeUserSettings(const sql::RecordSet& row) {
    AppState& state = appState();
    // The order must follow the columns: entry i receives varc0(i+1), so varc01 goes to WCOLOR1
    // and varc07 to WCOLOR7. A column without a number leaves the colour in force.
    int* const colours[] = {&state.WCOLOR1, &state.WCOLOR2, &state.WCOLOR3, &state.WCOLOR4,
                            &state.WCOLOR5, &state.WCOLOR6, &state.WCOLOR7};
    for (int i = 0; i < 7; ++i) {
        if (const auto number = numberIn(row.Fields(QStringLiteral("varc0%1").arg(i + 1))))
            *colours[i] = *number;
    }
    // Zero counts as not set and keeps the height in force.
    if (const auto height = numberIn(row.Fields("varL01")); height && *height != 0)
        state.CVARL01 = *height;
    const sql::Value origen = row.Fields("origen");
    const QString origins = origen.textOr(QString());
    // An empty text, or one that starts with a blank, becomes 15 blanks, which restrictOrigins
    // takes as no restriction.
    state.XORIGEN =
        origins.isEmpty() || origins.startsWith(QLatin1Char(' ')) ? QString(15, QLatin1Char(' ')) : origins;
    // Built last, so that it picks up the height just read.
    state.OFONTL = FontSpec{QStringLiteral("Calibri"), state.CVARL01, false};
}

// Makes sure a settings row of zep_af exists; a failed probe or an empty answer means it is missing.
void ensureSettingsRow(const QString& code) {
    sql::RecordSet probe;
    if (data::probeSql(probe, QStringLiteral("SELECT acodigo  FROM  zep_af where acodigo=?"), {code}) &&
        !probe.Eof())
        return;
    // The result is not checked: if the insert fails, settingOr finds no row and gives its
    // fallback.
    data::CSQL(QStringLiteral("insert into zep_af(acodigo) values(?)"), {code});
}

// Reads through CSQL, which replaces the row held in state.ODBF; whatever is needed from the
// user's row must be taken before this is called.
QString settingOr(const QString& code, const QString& fallback) {
    AppState& state = appState();
    if (!data::CSQL(QStringLiteral("SELECT adescri  FROM  zep_af where acodigo=?"), {code}) ||
        state.ODBF.Eof())
        return fallback;
    return state.ODBF.Fields("adescri").textOr(fallback);
}

// Leaves in the origin mirror only the origins the user may post to.
void restrictOrigins() {
    AppState& state = appState();
    // Blank first two characters mean the user has no restriction, so the mirror keeps all its
    // rows.
    if (state.XORIGEN.left(2).trimmed().isEmpty())
        return;
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = QDir(state.RUTA).filePath(QStringLiteral("zep_to"));
    try {
        workspace.close(QStringLiteral("to"));
        QStringList indexes;
        // The index is opened along with the table when there is one, so that the deletions are
        // made with it in use.
        if (workspace.indexExists(path))
            indexes << path;
        xbase::WorkArea& area =
            workspace.use(path, QStringLiteral("to"), xbase::OpenOptions::withIndexes(indexes));
        for (area.goTop(); !area.eof(); area.skip()) {
            if (originAllowed(area.text("tov"), state.XORIGEN))
                continue;
            if (!data::REC_LOCK(0))
                continue;
            area.deleteRow();
            area.unlockRow();
        }
        area.flush();
    } catch (const xbase::Error& e) {
        // A failure here is only reported; the log-in goes on with the mirror as it then stands.
        gui::MsgAlert(
            QStringLiteral("No se pudo limitar la tabla de orígenes %1: %2").arg(path, e.message()));
    }
}

// The voucher key layout: the split columns umtv and cmtv exist when this probe runs. Only its success
// matters, so it reads no line.
void findVoucherKeyLayout() {
    sql::RecordSet probe;
    appState().NMTV = data::probeSql(probe, QStringLiteral("SELECT umtv as wmtv FROM  zep_vou  WHERE  1=0"));
}

// Opens a table of the work folder exclusively under `alias`, closing that alias first.
bool openExclusive(const QString& name, const QString& alias) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString path = QDir(appState().RUTA).filePath(name);
    try {
        workspace.close(alias);
        workspace.use(path, alias, xbase::OpenOptions(xbase::Share::Exclusive)).goTop();
        return true;
    } catch (const xbase::Error& e) {
        gui::MsgStop(QStringLiteral("No se puede abrir la tabla %1: %2").arg(path, e.message()),
                     QStringLiteral("Tandoril"));
        return false;
    }
}

} // namespace

LoginDecision decideLogin(const std::optional<QString>& storedClave, const QString& typed,
                          const QString& adminPasswordHash) {
    const QString password = trimRight(typed);
    // Tested before the user's own password, so a text that matches both gives Administrator.
    if (!adminPasswordHash.isEmpty() && verifyAdminPassword(password, adminPasswordHash))
        return LoginDecision::Administrator;
    if (storedClave && password == trimRight(*storedClave))
        return LoginDecision::User;
    return LoginDecision::Refused;
}

// With "010203" the slices are "01", "02" and "03": origin "02" passes and "04" does not. With
// "0102" the third slice is empty, so "04" passes too.
bool originAllowed(const QString& tov, const QString& xorigen) {
    for (int start = 0; start < 6; start += 2) {
        const QString slice = xorigen.mid(start, 2);
        if (slice.isEmpty() || tov.left(2) == slice)
            return true;
    }
    return false;
}

// The order matters: RUTA is set first because CREATMP builds the tables there, and the company
// list is opened after closeAll, which would otherwise close it again. The callback already sees
// the new RUTA, while the old tables are still open.
bool prepareWorkFolder(const std::function<void()>& beforeTablesClose) {
    AppState& state = appState();
    const QString base = installSettings().baseFolderPath(QDir::currentPath());
    state.RUTA = data::workFolder(base);
    state.TMPRUTA = state.RUTA;
    // Every local table of the previous company is closed; the company list stays open as `emp`.
    if (beforeTablesClose)
        beforeTablesClose();
    xbase::Workspace& workspace = xbase::Workspace::instance();
    workspace.closeAll();
    const CompanyListResult list = prepareCompanyList(QDir::currentPath(), installSettings());
    if (!list.ok) {
        gui::MsgStop(list.message, QStringLiteral("Tandoril"));
        return false;
    }
    return data::CREATMP(state.RUTA);
}

void loadMirrors() {
    // Each loader reports its own failure; the log-in goes on with what the others loaded.
    data::LLENAXCC();
    data::LLENAXPLAN();
    data::LLENAXICG();
    data::LLENAXEPG();
    data::LLENAXTD();
    // The day's rate falls back on the books' rates (TCDIAC reads this mirror).
    data::LLENAXTC();
}

// Up to the password decision a failure returns Refused, and of the shared state only ODBF has
// been touched. After it the user's values are already in appState(), so a failure returns GivenUp
// instead of offering another try.
IngresaResult INGRESA(QDialog* dialog, const QString& user, const QString& password,
                      const std::function<void()>& beforeTablesClose) {
    AppState& state = appState();
    // Held in optionals so that both can be released before the function ends; on an early return
    // their destructors do it.
    std::optional<gui::BusyGuard> guard(std::in_place, dialog);
    std::optional<WaitCursor> wait(std::in_place);

    // Gives back the normal cursor and the dialog before the message is shown.
    const auto refuse = [&](const QString& why) {
        wait.reset();
        guard.reset();
        gui::MsgAlert(why, QStringLiteral("Ingreso"));
        return IngresaResult::Refused;
    };

    // Asks for the settings columns too. When that query fails, for instance because the table
    // lacks them, the shorter one below still allows the log-in, and `full` stays false so that
    // the settings are not read from a row without them.
    bool full =
        data::probeSql(state.ODBF,
                       QStringLiteral("SELECT codigo,nombre,clave,datos,varc01,varc02,varc03,varc04,"
                                      "varc05,varc06,varc07,varL01,origen  FROM  zep_acc1 where codigo=?"),
                       {user});
    if (!full &&
        !data::CSQL(QStringLiteral("SELECT codigo,nombre,clave,datos  FROM  zep_acc1 where codigo=?"),
                    {user}))
        return refuse(
            QStringLiteral("No se pudo leer el usuario %1; no se puede ingresar.").arg(user.trimmed()));
    if (state.ODBF.Eof())
        return refuse(QStringLiteral("El usuario %1 no existe.").arg(user.trimmed()));
    const sql::Value clave = state.ODBF.Fields("clave");
    // A NULL password is passed on as nullopt, so that it is not mistaken for an empty text.
    const LoginDecision decision =
        decideLogin(clave.isNull() ? std::nullopt : std::optional<QString>(clave.toString()), password,
                    installSettings().adminPasswordHash);
    if (decision == LoginDecision::Refused)
        return refuse(QStringLiteral("La clave no es correcta."));

    // Exactly five characters: "ANA" becomes "ANA  ", and a longer code is cut.
    state.W_USER = user.leftJustified(kUserWidth, QLatin1Char(' '), true);
    // Has to come before the settings queries below, which replace the row in ODBF.
    if (full)
        takeUserSettings(state.ODBF);

    ensureSettingsRow(QStringLiteral("PERIODOANTERIOR"));
    ensureSettingsRow(QStringLiteral("WXPGRAF"));
    ensureSettingsRow(QStringLiteral("WXTITLEY"));
    state.XPGRAF = settingOr(QStringLiteral("WXPGRAF"), QStringLiteral("SSNNN122111"));
    state.XTITLEY = settingOr(QStringLiteral("WXTITLEY"), QStringLiteral("TITULO  "));

    // Fifty flags with one value, "S" for the administrator and "N" for a user; a refusal has
    // already returned above.
    state.W_DATOS = QString(50, QLatin1Char(decision == LoginDecision::Administrator ? 'S' : 'N'));

    if (!prepareWorkFolder(beforeTablesClose))
        return IngresaResult::GivenUp;
    loadMirrors();
    restrictOrigins();
    // Sets NMTV, which loadNextVoucherKey uses to choose between the split columns and the whole
    // key, so it must run first.
    findVoucherKeyLayout();
    loadNextVoucherKey();
    if (!openExclusive(QStringLiteral("nopaso"), QStringLiteral("nopaso")))
        return IngresaResult::GivenUp;
    wait.reset();
    guard.reset();
    if (!openExclusive(QStringLiteral("TMPFC"), QStringLiteral("TMPFC")))
        return IngresaResult::GivenUp;
    return IngresaResult::LoggedIn;
}

// Repeats the folder, mirror and table steps of INGRESA for the user already logged in. It does no
// password check, passes no callback and does not look for the key layout or the next voucher key.
// TMPFC is not tried when nopaso fails to open.
bool prepareWorkAgain() {
    if (!prepareWorkFolder())
        return false;
    loadMirrors();
    restrictOrigins();
    return openExclusive(QStringLiteral("nopaso"), QStringLiteral("nopaso")) &&
           openExclusive(QStringLiteral("TMPFC"), QStringLiteral("TMPFC"));
}

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent) {
    const AppState& state = appState();
    setObjectName(QStringLiteral("Login"));
    setWindowTitle(QStringLiteral("Ingreso"));
    setSizeGripEnabled(true);
    setModal(true);
    // These are the colours in force before the log-in; the user's own are read only once the
    // password is accepted.
    setStyleSheet(QStringLiteral("QDialog, QLabel { color: %1; background: %2; }")
                      .arg(gui::windowsColor(state.WCOLOR1).name(), gui::windowsColor(state.WCOLOR2).name()));
    QFont font(state.OFONTL.family);
    // A pixel size must be positive, while the stored height may carry a sign.
    font.setPixelSize(std::abs(state.OFONTL.height));
    setFont(font);

    auto* userLabel = new QLabel(QStringLiteral("USUARIO:"), this);
    userLabel->setObjectName(QStringLiteral("userLabel"));
    m_user = new QLineEdit(QStringLiteral("DEMO "), this);
    m_user->setObjectName(QStringLiteral("user"));
    m_user->setMaxLength(kUserWidth);
    auto* passwordLabel = new QLabel(QStringLiteral("CLAVE  :"), this);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setMaxLength(kPasswordWidth);
    m_password->setEchoMode(QLineEdit::Password);
    m_ok = new QPushButton(QStringLiteral("&Ok"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);

    // Picture "@!": what is typed is upper case.
    for (QLineEdit* field : {m_user, m_password})
        gui::upperCaseAsTyped(*field);
    // Lets eventFilter see the field lose the focus.
    m_user->installEventFilter(this);
    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::ok);

    auto* layout = new QGridLayout(this);
    layout->addWidget(userLabel, 0, 0);
    layout->addWidget(m_user, 0, 1);
    layout->addWidget(passwordLabel, 1, 0);
    layout->addWidget(m_password, 1, 1);
    layout->addWidget(m_ok, 2, 1);
}

bool LoginDialog::userIsValid() {
    return data::F_BUSCA(QStringLiteral("zep_acc1"), QStringLiteral("codigo"), m_user->text(), this);
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
    // The user code keeps the focus until it names a user; only a move the user makes is checked. The
    // check makes the dialog inert, which takes the focus from the control it was moving to: that control
    // gets it back once the check has answered.
    if (watched == m_user && event->type() == QEvent::FocusOut && !m_working && !m_checking) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason) {
            // Qt has already moved the focus when FocusOut arrives, so this is the control the
            // user is going to. The QPointer turns null if that control is destroyed during the
            // check.
            const QPointer<QWidget> target = QApplication::focusWidget();
            // Making the dialog inert can itself move the focus; the flag keeps such a move from
            // starting a second check.
            m_checking = true;
            const bool valid = userIsValid();
            m_checking = false;
            if (!valid)
                QMetaObject::invokeMethod(m_user, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
            else if (target && target != m_user && isAncestorOf(target))
                target->setFocus(reason);
        }
    }
    // The event is passed on in either case; the check never swallows it.
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::ok() {
    if (m_working || gui::isBlocked(this))
        return;
    // While this is set, a second press of Ok returns at once and eventFilter checks no focus
    // move.
    m_working = true;
    const IngresaResult result = INGRESA(this, m_user->text(), m_password->text(), m_beforeTablesClose);
    m_working = false;
    switch (result) {
    case IngresaResult::LoggedIn:
        accept();
        break;
    // The failing step has already told the user why, so the dialog just closes.
    case IngresaResult::GivenUp:
        reject();
        break;
    case IngresaResult::Refused:
        m_password->setFocus();
        // The refused text is selected, so typing replaces it.
        m_password->selectAll();
        break;
    }
}

bool runLogin(QWidget* parent, std::function<void()> beforeTablesClose) {
    LoginDialog dialog(parent);
    // Must be set before exec, because ok() hands it to INGRESA from inside the dialog's event
    // loop.
    dialog.setBeforeTablesClose(std::move(beforeTablesClose));
    // False covers both a dialog the user closed and a preparation that failed.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace tandoril
