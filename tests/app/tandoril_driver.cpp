// The program's whole run for the tests, driven as a person drives it: MAIN runs in this process exactly as
// in the `tandoril` executable (the application object lives in main, the application state is a
// function-static object that outlives it), while a timer does what the person does at the keyboard. It
// logs in by typing into the log-in dialog (Tab to "CLAVE  :", the password, Enter) and, once the main
// window is up, presses "Salir". Any other modal window ends the run with status 3 and its text on
// standard error. Arguments: the single-instance lock file and the password; the current folder is the
// installation folder.
#include "app/mainwindow.h"
#include "app/tandorial.h"
#include "appstate/appstate.h"
#include "startup/errorhandler.h"
#include "startup/login.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void giveUp(const QString& why) {
    std::fprintf(stderr, "tandoril_driver: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(3);
}

QString describe(QWidget* window) {
    QString text = window->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(window))
        text += QStringLiteral(": ") + box->text();
    for (QLabel* label : window->findChildren<QLabel*>())
        text += QStringLiteral(" | ") + label->text();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(window->metaObject()->className()), text);
}

class Person final : public QObject {
public:
    explicit Person(QString password) : m_password(std::move(password)) {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &Person::look);
        m_timer.start();
    }

private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* login = qobject_cast<tandoril::LoginDialog*>(modal)) {
            if (!m_typing)
                logIn(*login);
            return;
        }
        if (modal != nullptr)
            giveUp(QStringLiteral("unexpected window: ") + describe(modal));
        auto* window = qobject_cast<tandoril::MainWindow*>(tandoril::appState().OWND0.data());
        if (window != nullptr && window->isVisible() && QApplication::activeWindow() == window) {
            m_timer.stop();
            window->findChild<QAction*>(QLatin1String(tandoril::MainWindow::kExit))->trigger();
        }
    }

    // Waits for the dialog to have the keyboard on "USUARIO:", then types the log-in into its window.
    void logIn(tandoril::LoginDialog& login) {
        if (m_tries > 0)
            giveUp(QStringLiteral("the log-in dialog is still open after the log-in was typed"));
        if (QApplication::focusWidget() != login.userField()) {
            login.activateWindow();
            return;
        }
        m_typing = true;
        ++m_tries;
        QWindow* window = login.windowHandle();
        QTest::keyClick(window, Qt::Key_Tab);
        for (const QChar c : m_password)
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
        m_typing = false;
    }

    QString m_password;
    QTimer m_timer;
    bool m_typing = false;
    int m_tries = 0;
};

} // namespace

int main(int argc, char** argv) {
    tandoril::Application application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        giveUp(QStringLiteral("usage: tandoril_driver LOCKFILE PASSWORD"));
    const Person person(arguments.at(2));
    return tandoril::MAIN({}, arguments.at(1));
}
