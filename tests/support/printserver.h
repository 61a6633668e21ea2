#pragma once

// The private CUPS print server of the fixture "cups" (cups.sh), a server of a test's own, and printers of
// a test's own on them.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <gtest/gtest.h>

namespace tandoril::testing {

// Points this process's print system at the fixture's server; call it before the first print or printer
// list of the run. False when the fixture has not started one.
inline bool useTestPrintServer() {
    QFile server(qEnvironmentVariable("TANDORIL_BINARY_DIR") + QStringLiteral("/test-cups/server"));
    if (!server.open(QIODevice::ReadOnly))
        return false;
    qputenv("CUPS_SERVER", server.readAll().trimmed());
    return true;
}

// Runs one of CUPS's administration commands on the test server; false (and a failure) when it fails.
inline bool printAdmin(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString()
                      << (finished ? QStringLiteral(" ended with %1: ").arg(process.exitCode())
                                   : QStringLiteral(" did not end: "))
                             .toStdString()
                      << process.readAll().toStdString();
    return ok;
}

// A print server of a test's own (cups.sh), for tests that stop it: while it lives, this process and the
// administration commands use it instead of the fixture's; the fixture's is in use again when it ends.
class PrivatePrintServer {
public:
    PrivatePrintServer() : m_previous(qgetenv("CUPS_SERVER")) {
        m_running = m_dir.isValid() && run(QStringLiteral("start"));
        QFile server(m_dir.filePath(QStringLiteral("cups/server")));
        if (!m_running || !server.open(QIODevice::ReadOnly)) {
            stop();
            return;
        }
        const QByteArray socket = server.readAll().trimmed();
        qputenv("CUPS_SERVER", socket);
        cupsSetServer(socket.constData()); // libcups keeps the server it used first
    }
    ~PrivatePrintServer() {
        stop();
        if (m_previous.isEmpty())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", m_previous);
        cupsSetServer(m_previous.isEmpty() ? nullptr : m_previous.constData());
    }
    PrivatePrintServer(const PrivatePrintServer&) = delete;
    PrivatePrintServer& operator=(const PrivatePrintServer&) = delete;

    bool running() const { return m_running; }
    // Stops the server, as when the print service is stopped: it is gone once this returns.
    void stop() {
        if (m_running)
            run(QStringLiteral("stop"));
        m_running = false;
    }

private:
    bool run(const QString& action) {
        return printAdmin(QStringLiteral("bash"), {qEnvironmentVariable("TANDORIL_SOURCE_DIR") +
                                                       QStringLiteral("/tests/support/cups.sh"),
                                                   action, m_dir.filePath(QStringLiteral("cups"))});
    }

    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_running = false;
};

// A printer of the test's own (its output thrown away), removed when the test ends: accepting jobs,
// refusing them or stopped, with the reason its administrator gave.
class TestPrinter {
public:
    enum class State { Ready, Refusing, Stopped };

    explicit TestPrinter(const QString& name, State state = State::Ready, const QString& reason = QString())
        : m_name(QStringLiteral("%1_%2").arg(name).arg(QCoreApplication::applicationPid())) {
        printAdmin(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), m_name, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("file:///dev/null"), QStringLiteral("-m"), QStringLiteral("raw")});
        const QStringList why = reason.isEmpty() ? QStringList() : QStringList{QStringLiteral("-r"), reason};
        if (state == State::Refusing)
            printAdmin(QStringLiteral("cupsreject"), why + QStringList{m_name});
        if (state == State::Stopped)
            printAdmin(QStringLiteral("cupsdisable"), why + QStringList{m_name});
    }
    ~TestPrinter() { remove(); }
    TestPrinter(const TestPrinter&) = delete;
    TestPrinter& operator=(const TestPrinter&) = delete;

    const QString& name() const { return m_name; }
    // Removes the printer from the print system now (as an administrator would while a dialog is open).
    void remove() {
        if (!m_removed)
            printAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_name});
        m_removed = true;
    }
    // The number of this printer's jobs that the print system holds, finished ones included.
    int jobs() const {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"),
                     {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), m_name});
        lpstat.waitForFinished(30000);
        return static_cast<int>(
            QString::fromUtf8(lpstat.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size());
    }

private:
    QString m_name;
    bool m_removed = false;
};

} // namespace tandoril::testing
