// From the start of the program's run to the main window shown, on a file company of 100,000 voucher lines,
// with the log-in answered here and the service hosts empty (the update check's box is answered too).
#include "app/tandorial.h"
#include "appstate/appstate.h"
#include "demo/demobooks.h"
#include "platform/gui/msgbox.h"
#include "platform/sql/connection.h"
#include "platform/xbase/workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace tandoril;

class Answers final : public gui::MessagePresenter {
public:
    int present(const gui::MessageRequest& request) override {
        return request.kind == gui::BoxKind::NoYes ? 0 : 1;
    }
};

bool makeInstallation(const QString& folder) {
    QDir(folder).mkpath(QStringLiteral("veramix"));
    QFile conf(QDir(folder).filePath(QStringLiteral("tandoril.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    conf.write("[folders]\nbase=veramix\n");
    conf.close();
    const QString books = QDir(folder).filePath(QStringLiteral("veramix/ZEREZODU.mdb"));
    QFile(books).open(QIODevice::WriteOnly);
    sql::OpenResult opened = sql::open({sql::Kind::File, {}, books, {}, {}});
    if (!opened.connection)
        return false;
    demo::Options options;
    options.lines = 100000;
    return demo::createDemoBooks(*opened.connection, options);
}

void StartToMainWindow(benchmark::State& state) {
    QTemporaryDir install;
    if (!makeInstallation(install.path())) {
        state.SkipWithError("no se pudo preparar la empresa de prueba");
        return;
    }
    QTemporaryDir lock;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(install.path());
    Answers answers;
    gui::ScopedPresenter scoped(answers);
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        // Answers the log-in as a user would, then closes the main window as soon as it shows.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                if (auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("password"))) {
                    password->setText(QStringLiteral("DEMO"));
                    if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok")))
                        ok->click();
                }
                return;
            }
            auto* main = qobject_cast<QWidget*>(appState().OWND0.data());
            if (main != nullptr && main->isVisible() && shownAfter < 0) {
                shownAfter = clock.elapsed();
                main->close();
            }
        });
        poll.start(1);
        clock.start();
        tandoril::MAIN({}, lock.filePath(QStringLiteral("tandoril.lock")));
        poll.stop();
        state.SetIterationTime(double(shownAfter) / 1000.0);
        state.counters["ms_to_main_window"] = double(shownAfter);
        xbase::Workspace::instance().closeAll();
    }
    QDir::setCurrent(previous);
}
BENCHMARK(StartToMainWindow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
