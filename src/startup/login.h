#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace tandoril {

// Who the log-in lets in.
enum class LoginDecision {
    Refused,       // unknown user or wrong password
    User,          // the stored password was typed: no rights
    Administrator, // the administrator password was typed: every right
};

// The log-in rule for an existing user. `storedClave` is the user's `clave` (nullopt: a NULL password, which
// no typed password equals); `adminPasswordHash` the installation's hash (empty: no administrator password,
// that path is off). The administrator password lets any existing user in with every right. Passwords
// compare without trailing blanks.
LoginDecision decideLogin(const std::optional<QString>& storedClave, const QString& typed,
                          const QString& adminPasswordHash);

// Does the voucher origin `tov` pass the user's origins? Each 2-character slice of `xorigen` (1-2, 3-4,
// 5-6) is tested; a slice beyond the end of the text is empty and lets every origin pass.
bool originAllowed(const QString& tov, const QString& xorigen);

enum class IngresaResult {
    Refused,  // the dialog stays open for another try
    LoggedIn, // the user is in and the work folder is ready
    GivenUp,  // the preparation failed (it said why): the opening is given up
};

// The log-in and the work preparation: checks the password, takes the user's settings, makes sure the
// settings rows of zep_af exist and reads the dashboard settings, prepares the work folder with its tables
// and mirrors, restricts the origin mirror, computes the next voucher key and opens the tables that stay
// open. The dialog (may be null) is inert and cannot be closed meanwhile.
// `beforeTablesClose` runs once the password is accepted, before the previous company's tables close.
IngresaResult INGRESA(QDialog* dialog, const QString& user, const QString& password,
                      const std::function<void()>& beforeTablesClose = {});

// The steps of the preparation after the password check, apart so that start-up and tests can see them.
// The work folder and its tables (CREATMP); false when they could not be made.
bool prepareWorkFolder(const std::function<void()>& beforeTablesClose = {});
// The mirrors of the master tables: LLENAXCC, LLENAXPLAN, LLENAXICG, LLENAXEPG, LLENAXTD, and the rates of
// the days (LLENAXTC).
void loadMirrors();

// The work folder of the company in force made again (its tables, the mirrors of its books, the origin
// mirror, and the log and cash flow that stay open), after the opening of another company failed once the
// tables had closed. False when it could not be made (the failing step has said why).
bool prepareWorkAgain();

// The log-in dialog "Ingreso": "USUARIO:" (5 characters, upper case, "DEMO " to start, must be a user of
// zep_acc1), "CLAVE  :" (masked, upper case) and "&Ok". accept() once the log-in has succeeded; reject() when
// closed without it (Esc, the close box) or when the preparation failed.
class LoginDialog final : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);
    // What runs before the previous company's tables close (INGRESA's `beforeTablesClose`).
    void setBeforeTablesClose(std::function<void()> run) { m_beforeTablesClose = std::move(run); }

    QLineEdit* userField() const { return m_user; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* okButton() const { return m_ok; }

    // The field validation of "USUARIO:": is the code a user of the company?
    bool userIsValid();

    void ok();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_working = false;
    bool m_checking = false; // the user check of a focus move is running
    std::function<void()> m_beforeTablesClose;
};

// Runs the log-in dialog modally. True when the user logged in and the work folder is ready.
bool runLogin(QWidget* parent = nullptr, std::function<void()> beforeTablesClose = {});

} // namespace tandoril
