// A person at the keyboard for the start-up benchmark, loaded into the real program with LD_PRELOAD so that
// the program runs unchanged: once the application object exists it looks every millisecond for the
// log-in dialog, types the password of TANDORIL_BENCH_PASSWORD into it and presses OK; when the main
// window is painted for the first time with no dialog open, it writes "tandoril-person: shown <peak MB>" to
// standard output (the peak resident memory of the process so far) and leaves through "Salir". Any other
// dialog ends the process with status 3 and its title on standard error.

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

double peakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

class Person final : public QObject {
public:
    explicit Person(QObject* parent) : QObject(parent) {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, &Person::look);
    }
    void begin() {
        qApp->installEventFilter(this);
        m_timer.start();
    }

protected:
    // The main window's first paint after the log-in is the moment the user sees it: reported then, even
    // when what the program does next (the dashboard's figures) keeps the event loop busy for a while.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_answered && !m_shown && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            auto* main = widget != nullptr ? qobject_cast<QMainWindow*>(widget->window()) : nullptr;
            if (main != nullptr && main->isVisible() && QApplication::activeModalWidget() == nullptr)
                shown(*main);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void look() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            auto* password = modal->findChild<QLineEdit*>(QStringLiteral("password"));
            auto* ok = modal->findChild<QPushButton*>(QStringLiteral("ok"));
            if (password == nullptr || ok == nullptr) {
                std::fprintf(stderr, "tandoril-person: unexpected window \"%s\"\n",
                             qPrintable(modal->windowTitle()));
                std::fflush(stderr);
                std::_Exit(3);
            }
            if (!m_answered) {
                m_answered = true;
                password->setText(qEnvironmentVariable("TANDORIL_BENCH_PASSWORD", QStringLiteral("DEMO")));
                ok->click();
            }
            return;
        }
        if (!m_answered || m_shown)
            return;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* main = qobject_cast<QMainWindow*>(widget);
            if (main != nullptr && main->isVisible() && main->windowHandle() != nullptr &&
                main->windowHandle()->isExposed()) {
                shown(*main);
                return;
            }
        }
    }

    void shown(QMainWindow& main) {
        m_shown = true;
        m_timer.stop();
        std::printf("tandoril-person: shown %.1f\n", peakMemoryMb());
        std::fflush(stdout);
        QTimer::singleShot(0, &main, [&main] {
            if (auto* exit = main.findChild<QAction*>(QStringLiteral("Salir")))
                exit->trigger();
            else
                main.close();
        });
    }

    QTimer m_timer;
    bool m_answered = false;
    bool m_shown = false;
};

// The application object owns the person.
void startPerson() {
    auto* person = new Person(QCoreApplication::instance());
    QMetaObject::invokeMethod(person, &Person::begin, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startPerson)
