// Start-up as the user sees it: the real `tandoril` program started as a separate process in an
// installation folder prepared as scripts/run prepares one (the installation data, tandoril.conf with the
// base folder inside it, the service hosts empty), offscreen, until its main window is shown and painted
// with the log-in answered (by a person preloaded into it: person.cpp). On the demo books of 100,000 and
// 1,000,000 voucher lines, on a file company and on a private MariaDB server. Each configuration is run
// once before it is measured, so that the figures are of a warm machine, as a user's second start is.
// Run: bench_startup [--runs=N]. Not a test. Goal: within 1 s.

#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/settings.h"
#include "support/books.h"
#include "support/figures.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>

namespace {

using namespace tandoril;
using namespace tandoril::bench;

constexpr qint64 kSizes[] = {100000, 1000000};
constexpr double kGoalMs = 1000;

// Copies the installation data the build keeps next to the program, less its own settings and base folder.
bool copyInstallationData(const QDir& to) {
    const QDir from(QStringLiteral(INSTALLATION_DATA));
    QDirIterator it(from.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = from.relativeFilePath(file);
        if (relative.startsWith(QStringLiteral("veramix/")) || relative == QStringLiteral("tandoril.conf"))
            continue;
        if (!to.mkpath(QFileInfo(relative).path()) || !QFile::copy(file, to.filePath(relative)))
            return false;
    }
    return true;
}

// An installation folder with the company list's first row naming the books: the file company copied to
// the base folder, or the MariaDB database through a short link to the server's socket (the list's
// `servidor` holds 50 characters).
bool prepareInstallation(const QDir& folder, const QString& fileBooks, const QString& socketLink,
                         const QString& database) {
    if (!copyInstallationData(folder) || !folder.mkpath(QStringLiteral("veramix")))
        return false;
    QFile::setPermissions(folder.filePath(QStringLiteral("veramix")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile conf(folder.filePath(QStringLiteral("tandoril.conf")));
    if (!conf.open(QIODevice::WriteOnly) || conf.write("[folders]\nbase=veramix\n") < 0)
        return false;
    conf.close();
    if (!fileBooks.isEmpty())
        return QFile::copy(fileBooks, folder.filePath(QStringLiteral("veramix/ZEREZODU.mdb")));
    InstallSettings settings;
    settings.baseFolder = QStringLiteral("veramix");
    if (!prepareCompanyList(folder.path(), settings).ok)
        return false;
    xbase::WorkArea* list = xbase::Workspace::instance().find(u"emp");
    bool ok = list != nullptr;
    if (ok) {
        list->goTop();
        ok = !list->eof() && list->tryLockRow();
    }
    if (ok) {
        list->setText("des", QStringLiteral("MYSQL DEMO"));
        list->setText("servidor", socketLink);
        list->setText("datos", database);
        list->setText("usuario", QStringLiteral("root"));
        list->unlockRow();
    }
    xbase::Workspace::instance().closeAll();
    return ok;
}

// One start of the program; its time to the main window in ms and its peak memory, or nothing (said on
// stderr) when it did not get there.
std::optional<std::pair<double, double>> startOnce(const QString& folder, const QString& runtime) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PERSON));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime); // the single-instance lock of this bench
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(PROGRAM), {});
    std::optional<std::pair<double, double>> result;
    QByteArray output;
    while (!result && program.waitForReadyRead(120000)) {
        output += program.readAllStandardOutput();
        const qsizetype at = output.indexOf("tandoril-person: shown ");
        if (at >= 0 && output.indexOf('\n', at) > at) {
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            const double peak = output.mid(at + 23, output.indexOf('\n', at) - at - 23).trimmed().toDouble();
            result = std::pair{ms, peak};
        }
    }
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    if (!result)
        std::fprintf(stderr, "bench_startup: the main window was not shown: %s%s\n", output.constData(),
                     program.readAllStandardError().constData());
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int runs = 5;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(5, std::atoi(argv[i] + 7));

    const std::unique_ptr<testing::PrivateServer> server = startPrivateServer();
    QTemporaryDir links, runtime;
    const QString socketLink = links.filePath(QStringLiteral("s"));
    if (!server || !QFile::link(server->socket(), socketLink) || socketLink.size() > 50) {
        std::fprintf(stderr, "bench_startup: the private MariaDB server did not start\n");
        return 1;
    }
    std::deque<Figure> figures;
    for (const qint64 lines : kSizes) {
        demo::Options options;
        options.lines = lines;
        QString error;
        const QString fileBooks = cachedFileBooks(options, &error);
        const QString database = QStringLiteral("start_%1").arg(lines);
        if (fileBooks.isEmpty() || !makeMariaBooks(*server, database, options, &error)) {
            std::fprintf(stderr, "bench_startup: %s\n", qPrintable(error));
            return 1;
        }
        for (const bool file : {false, true}) {
            Figure& figure = figures.emplace_back();
            figure.name = "start-up/" + std::to_string(lines);
            figure.kind = file ? "file" : "MariaDB";
            figure.msGoal = kGoalMs;
            QTemporaryDir installation;
            if (!prepareInstallation(QDir(installation.path()), file ? fileBooks : QString(), socketLink,
                                     database)) {
                std::fprintf(stderr, "bench_startup: the installation folder could not be prepared\n");
                return 1;
            }
            for (int run = 0; run <= runs; ++run) {
                const double load = loadAverage();
                const auto started = startOnce(installation.path(), runtime.path());
                if (!started)
                    return 1;
                if (run == 0)
                    continue; // the warm-up
                figure.time.add(started->first);
                figure.load.add(load);
                figure.addMemory(0, started->second);
                std::printf("%s %s run %d: %.0f ms, peak %.0f MB, load %.1f\n", figure.name.c_str(),
                            figure.kind.c_str(), run, started->first, started->second, load);
                std::fflush(stdout);
            }
        }
    }
    std::printf(
        "\nstart-up: from the process's start to the main window shown and painted, the log-in answered; "
        "peak MB: the program's own peak resident memory then (+MB: the same, from nothing).\n");
    printSummary(stdout, figures);
    return 0;
}
