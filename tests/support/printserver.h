#pragma once

// The private CUPS print server of the fixture "cups" (cups.sh), and printers of a test's own on it.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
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
